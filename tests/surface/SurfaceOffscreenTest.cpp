// A surface whose picture is drawn off screen: no native window and no host
// display; its scene drawn into its place on the renderer's one texture in the
// graphics thread, staged a frame later, read back the frame after and painted
// by Qt; the renderer's graphics objects and callback kept only while some
// surface can be seen.
#include "SurfaceTest.hpp"

#include "preview/OffscreenRenderer.hpp"
#include "preview/PictureTurns.hpp"
#include "preview/SheetLayout.hpp"
#include "preview/ThumbnailRefresh.hpp"

#include <support/PanelPieces.hpp>

#include <obs.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>

namespace {

constexpr QRgb sceneColor = 0xff2e86de;
using Picture = PreviewSurface::Picture;

class SurfaceOffscreen : public SurfaceTest {
protected:
	// The pictures drawn in the last frame.
	static long pictures() { return static_cast<long>(standin::offscreenPictures(true).size()); }
	static long callbacks() { return standin::outstanding().renderedCallbacks; }
	static std::string onlyPictureDrawn()
	{
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		return drawn.size() == 1 ? drawn.front().sourceName : "(" + std::to_string(drawn.size()) + " pictures)";
	}

	// One frame drawn; adds the pictures it drew to `counts`, by scene name,
	// and returns how many it drew.
	static long frameCounting(std::map<std::string, long> &counts)
	{
		frame();
		return support::countPicturesDrawn(counts);
	}
};

TEST_F(SurfaceOffscreen, PictureArrivesAFrameAfterItIsDrawnWithoutAnyDisplay)
{
	obs_source_t *scene = makeScene("Offscreen", 1920, 1080, sceneColor);
	PreviewSurface *surface = makeOffscreen({320, 180});
	bind(surface, scene);

	EXPECT_FALSE(surface->testAttribute(Qt::WA_NativeWindow));
	EXPECT_EQ(surface->internalWinId(), 0u);
	EXPECT_FALSE(surface->testAttribute(Qt::WA_PaintOnScreen)) << "Qt paints an offscreen picture";

	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Offscreen");
	frame();
	EXPECT_TRUE(letterboxed(surface->grab().toImage().convertToFormat(QImage::Format_ARGB32), QRect(), 0))
		<< "the picture drawn in one frame is staged in the next and read back in the one after";
	frame();
	EXPECT_TRUE(letterboxed(surface->grab().toImage().convertToFormat(QImage::Format_ARGB32), QRect(0, 0, 320, 180),
				sceneColor));

	EXPECT_TRUE(standin::displays().empty());
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);
	const std::vector<std::string> names = standin::profiledNames();
	for (const char *name : {OffscreenRenderer::profileName, OffscreenRenderer::readProfileName})
		EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
			<< "the renderer's work is named in the host's profiler: " << name;
}

// Each way a surface stops being seen stops its drawing: its graphics objects
// go in the next frame and, with no other surface left, the callback after
// it; the way back draws again.
struct Unseen {
	const char *name;
	std::function<void(QWidget *window, PreviewSurface *surface)> leave;
	std::function<void(QWidget *window, PreviewSurface *surface)> back;

	friend void PrintTo(const Unseen &value, std::ostream *out) { *out << value.name; }
};

const Unseen unseen[] = {
	{"WindowHidden", [](QWidget *window, PreviewSurface *) { window->hide(); },
	 [](QWidget *window, PreviewSurface *) { window->show(); }},
	{"SurfaceHidden", [](QWidget *, PreviewSurface *surface) { surface->hide(); },
	 [](QWidget *, PreviewSurface *surface) { surface->show(); }},
	{"SwitchedOff", [](QWidget *, PreviewSurface *surface) { surface->setDisplayEnabled(false); },
	 [](QWidget *, PreviewSurface *surface) { surface->setDisplayEnabled(true); }},
	{"ResizedToNothing", [](QWidget *, PreviewSurface *surface) { surface->resize(0, 180); },
	 [](QWidget *, PreviewSurface *surface) { surface->resize(320, 180); }},
};

class SurfaceOffscreenUnseen : public SurfaceOffscreen, public ::testing::WithParamInterface<Unseen> {};

TEST_P(SurfaceOffscreenUnseen, DrawingStopsAndComesBack)
{
	obs_source_t *scene = makeScene("Seen", 1920, 1080, sceneColor);
	PreviewSurface *surface = makeOffscreen();
	bind(surface, scene);
	frame();
	frame();
	ASSERT_EQ(pictures(), 1);
	ASSERT_EQ(callbacks(), 1);

	GetParam().leave(window.get(), surface);
	EXPECT_EQ(callbacks(), 1) << "the callback stays until it has freed its textures";
	frame();
	EXPECT_EQ(pictures(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
	EXPECT_EQ(callbacks(), 0);
	frame();
	EXPECT_EQ(pictures(), 0) << "nothing is drawn while the surface cannot be seen";

	GetParam().back(window.get(), surface);
	EXPECT_EQ(callbacks(), 1);
	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Seen");
}

INSTANTIATE_TEST_SUITE_P(Ways, SurfaceOffscreenUnseen, ::testing::ValuesIn(unseen),
			 [](const ::testing::TestParamInfo<Unseen> &info) { return std::string(info.param.name); });

// The read-back for a surface deleted after its picture was staged is dropped
// in the graphics thread; a delivery already posted finds no surface. The
// other surface's pictures keep coming.
TEST_F(SurfaceOffscreen, ASurfaceDeletedWithItsPictureOnTheWayLosesIt)
{
	obs_source_t *kept = makeScene("Kept", 1920, 1080, sceneColor);
	obs_source_t *gone = makeScene("Gone", 1920, 1080, 0xffc0392b);
	PreviewSurface *keptSurface = makeOffscreen();
	auto *goneSurface = new PreviewSurface(window.get(), Picture::Offscreen);
	goneSurface->setGeometry(0, 0, 160, 90);
	goneSurface->show();
	bind(keptSurface, kept);
	bind(goneSurface, gone);

	standin::renderFrame(); // both drawn
	standin::renderFrame(); // both staged
	standin::renderFrame(); // both read back, a delivery posted
	delete goneSurface;
	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Kept");
	EXPECT_TRUE(letterboxed(keptSurface->grab().toImage().convertToFormat(QImage::Format_ARGB32),
				QRect(0, 0, 320, 180), sceneColor));
	EXPECT_EQ(standin::clientRefCount(gone), 0);
}

// The graphics thread draws flat out while the UI thread rebinds, hides,
// switches, resizes and deletes surfaces and takes the pictures: every
// reference, showing count, graphics object and callback ends balanced.
TEST_F(SurfaceOffscreen, DrawingWhileTheUiChangesEverythingStaysBalanced)
{
	obs_source_t *scenes[] = {makeScene("A", 1920, 1080, 0xff2e86de), makeScene("B", 1280, 720, 0xff27ae60)};
	std::vector<PreviewSurface *> surfaces;
	for (int i = 0; i < 3; ++i)
		surfaces.push_back(makeOffscreen({160 + 40 * i, 90}));
	{
		FlatOutRenderer renderer;
		// The thread may start late on a busy machine: the changes begin once
		// it draws, and go on until it has drawn a few frames among them.
		QElapsedTimer clock;
		clock.start();
		while (renderer.framesRendered() == 0 && clock.elapsed() < 10000)
			std::this_thread::yield();
		const long before = renderer.framesRendered();
		const auto drawnAmongChanges = [&] { return renderer.framesRendered() - before >= 20; };
		for (int i = 0; i < 6000 || (!drawnAmongChanges() && clock.elapsed() < 20000); ++i) {
			PreviewSurface *surface = surfaces[i % surfaces.size()];
			bind(surface, i % 5 ? scenes[i % 2] : nullptr);
			if (i % 7 == 0)
				surface->setDisplayEnabled(i % 14 != 0);
			if (i % 11 == 0)
				surface->setVisible(!surface->isVisible());
			if (i % 13 == 0)
				surface->resize(surface->width() % 200 + 1, 90);
			if (i % 997 == 0) {
				delete surface;
				surfaces[i % surfaces.size()] = makeOffscreen({120, 90});
			}
			if (i % 50 == 0)
				QCoreApplication::processEvents();
		}
		renderer.stop();
		EXPECT_TRUE(drawnAmongChanges())
			<< renderer.framesRendered() - before << " frames drawn among the changes";
	}
	for (PreviewSurface *surface : surfaces)
		delete surface;
	frame();
	EXPECT_EQ(callbacks(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
}

/* ---- The sheet -------------------------------------------------------------- */

// Surfaces of different sizes share the one texture, each picture in its own
// place: each surface shows its own scene, whole, and nothing of another's.
TEST_F(SurfaceOffscreen, SurfacesOfDifferentSizesShareOneTextureAndEachShowsItsOwnScene)
{
	const struct {
		const char *name;
		QRgb color;
		QSize size;
	} shown[] = {{"Blue", 0xff2e86de, {320, 180}},
		     {"Red", 0xffc0392b, {160, 90}},
		     {"Green", 0xff27ae60, {480, 270}},
		     {"Yellow", 0xfff1c40f, {96, 54}}};
	std::vector<PreviewSurface *> surfaces;
	for (const auto &each : shown) {
		surfaces.push_back(makeOffscreen(each.size));
		bind(surfaces.back(), makeScene(each.name, 1920, 1080, each.color));
	}
	frame();
	frame();
	frame();
	EXPECT_EQ(standin::offscreenRenders().size(), 1u);
	EXPECT_EQ(pictures(), 4);
	for (size_t i = 0; i < surfaces.size(); ++i)
		EXPECT_TRUE(letterboxed(surfaces[i]->grab().toImage().convertToFormat(QImage::Format_ARGB32),
					QRect(QPoint(), shown[i].size), shown[i].color))
			<< shown[i].name;
}

struct SheetCase {
	const char *name;
	std::vector<QSize> pictures;
	QSize current;
	int largest;
	int placed; // pictures given a place
	QSize size; // the sheet's expected size; empty: any that holds them
};

std::vector<QSize> times(int count, QSize size)
{
	return std::vector<QSize>(static_cast<size_t>(count), size);
}

const SheetCase sheetCases[] = {
	{"TwelveTilesOnAFreshSheet", times(12, {240, 135}), {}, 4096, 12, {}},
	{"FewerPicturesKeepTheSheet", times(4, {240, 135}), {623, 810}, 4096, 4, {623, 810}},
	{"AMostlyEmptySheetIsMadeAnew", times(1, {240, 135}), {623, 810}, 4096, 1, {240, 135}},
	{"PicturesThatNoLongerFitGrowIt", times(12, {320, 180}), {623, 810}, 4096, 12, {}},
	{"MixedSizesAndAnEmptyOne", {{320, 180}, {160, 90}, {0, 0}, {640, 360}, {96, 54}}, {}, 4096, 4, {}},
	{"TooWideForTheLargest", {{5000, 100}, {100, 100}}, {}, 4096, 1, {}},
	{"MoreThanTheLargestHolds", times(50, {1000, 1000}), {}, 4096, 16, {}},
	// Near-square rows of three leave the last picture below 4096; rows of five hold all.
	{"AWiderSheetHoldsWhatASquareOneCannot", times(28, {780, 439}), {}, 4096, 28, {}},
	{"NothingToDraw", {}, {320, 180}, 4096, 0, {320, 180}},
};

// Each picture placed gets a place of its own size inside the sheet, no two
// overlap, and the sheet wastes at most as much as it holds.
TEST(SheetLayoutRule, EachPictureHasItsOwnPlaceInsideTheSheet)
{
	for (const SheetCase &c : sheetCases) {
		SCOPED_TRACE(c.name);
		const SheetLayout layout = SheetLayout::arrange(c.pictures, c.current, c.largest);
		ASSERT_EQ(layout.places.size(), c.pictures.size());
		if (!c.size.isEmpty()) {
			EXPECT_EQ(layout.size, c.size);
		}
		EXPECT_LE(layout.size.width(), c.largest);
		EXPECT_LE(layout.size.height(), c.largest);
		int placed = 0;
		qint64 area = 0;
		for (size_t i = 0; i < c.pictures.size(); ++i) {
			const QRect &place = layout.places[i];
			if (place.isEmpty())
				continue;
			++placed;
			area += qint64(place.width()) * place.height();
			EXPECT_EQ(place.size(), c.pictures[i]) << "picture " << i;
			EXPECT_TRUE(QRect(QPoint(), layout.size).contains(place)) << "picture " << i;
			for (size_t j = 0; j < i; ++j)
				EXPECT_FALSE(place.intersects(layout.places[j])) << "pictures " << j << " and " << i;
		}
		EXPECT_EQ(placed, c.placed);
		// Those left out are the last: the first pictures asked for are the first placed.
		for (size_t i = 1; i < c.pictures.size(); ++i)
			if (c.pictures[i] == c.pictures[i - 1]) {
				EXPECT_FALSE(layout.places[i - 1].isEmpty() && !layout.places[i].isEmpty())
					<< "picture " << i << " placed before " << i - 1;
			}
		if (placed > 0 && c.current.isEmpty()) {
			EXPECT_LE(qint64(layout.size.width()) * layout.size.height(), 2 * area) << "a fresh sheet";
		}
	}
}

/* ---- Whose turn ------------------------------------------------------------- */

// A renderer's frames as PictureTurns decides them, `fit` pictures on each
// frame's sheet at the most: the frames at which each picture was drawn.
struct TurnsRun {
	int pictures;
	int period;
	size_t fit;
	uint64_t budgetPixels; // each picture is 100 pixels
	int frames;

	std::vector<std::vector<int>> draws() const
	{
		std::vector<std::vector<int>> drawnAt(static_cast<size_t>(pictures));
		std::vector<int> last(static_cast<size_t>(pictures), -1);
		for (int frame = 0; frame < frames; ++frame) {
			std::vector<PictureTurns::Candidate> candidates;
			for (int i = 0; i < pictures; ++i) {
				PictureTurns::Candidate candidate;
				candidate.pixels = QSize(10, 10);
				candidate.fresh = last[size_t(i)] < 0;
				candidate.waited = static_cast<uint64_t>(frame - last[size_t(i)]);
				candidate.onTurn = (frame + i) % period == 0;
				candidates.push_back(candidate);
			}
			std::vector<size_t> order = PictureTurns::choose(candidates, period, budgetPixels);
			if (order.size() > fit)
				order.resize(fit);
			for (size_t i : order) {
				drawnAt[i].push_back(frame);
				last[i] = frame;
			}
		}
		return drawnAt;
	}
};

struct TurnsCase {
	const char *name;
	TurnsRun run;
	int longestWait;  // frames between two draws of a picture, at the most
	int shortestWait; // and at the least, once every picture has had its first
};

const TurnsCase turnsCases[] = {
	{"EveryFrameAllFit", {6, 1, 100, PictureTurns::unlimited, 30}, 1, 1},
	{"EveryFrameTwoThirdsFit", {6, 1, 4, PictureTurns::unlimited, 30}, 2, 1},
	{"EveryFrameAThirdFits", {7, 1, 3, PictureTurns::unlimited, 30}, 3, 2},
	{"EverySecondFrameAllFit", {5, 2, 100, PictureTurns::unlimited, 30}, 2, 2},
	{"TenPerSecondAllFit", {5, 6, 100, PictureTurns::unlimited, 60}, 6, 6},
	{"EverySecondFrameFewFit", {10, 2, 3, PictureTurns::unlimited, 60}, 4, 3},
	{"BudgetForTwo", {12, 1, 100, 250, 60}, 6, 6},
	{"BudgetForLessThanOne", {5, 1, 100, 40, 30}, 5, 5},
	{"BudgetAndSheetBothShort", {12, 1, 3, 1000, 60}, 4, 4},
};

// However the sheet or the budget cut a frame short, every picture is drawn
// again within a bounded number of frames, the same for each; at a lower rate
// none is drawn more often than the rate.
TEST(PictureTurnsRule, EveryPictureIsDrawnWithinABoundAndNoneMoreOftenThanTheRate)
{
	for (const TurnsCase &c : turnsCases) {
		SCOPED_TRACE(c.name);
		const std::vector<std::vector<int>> drawnAt = c.run.draws();
		for (size_t i = 0; i < drawnAt.size(); ++i) {
			const std::vector<int> &at = drawnAt[i];
			ASSERT_FALSE(at.empty()) << "picture " << i << " never drawn";
			EXPECT_LE(at.front(), c.longestWait) << "picture " << i << "'s first draw";
			const int settled = c.run.period + c.longestWait;
			for (size_t k = 1; k < at.size(); ++k) {
				EXPECT_LE(at[k] - at[k - 1], c.longestWait) << "picture " << i << " at frame " << at[k];
				if (at[k - 1] >= settled) {
					EXPECT_GE(at[k] - at[k - 1], c.shortestWait)
						<< "picture " << i << " at frame " << at[k];
				}
			}
			EXPECT_GE(c.run.frames - 1 - at.back(), 0);
			EXPECT_LT(c.run.frames - 1 - at.back(), c.longestWait) << "picture " << i << " at the end";
		}
	}
}

// New and resized pictures are drawn at once, past the budget and ahead of
// those waiting; the one that waited longest goes next.
TEST(PictureTurnsRule, FreshPicturesFirstThenTheLongestWaiting)
{
	std::vector<PictureTurns::Candidate> candidates(5);
	for (size_t i = 0; i < candidates.size(); ++i) {
		candidates[i].pixels = QSize(10, 10);
		candidates[i].waited = 1 + i % 3;
	}
	candidates[3].fresh = true;
	candidates[4].fresh = true;
	candidates[1].pixels = QSize();
	EXPECT_EQ(PictureTurns::choose(candidates, 1), (std::vector<size_t>{4, 3, 2, 0})) << "the empty one is not due";
	EXPECT_EQ(PictureTurns::choose(candidates, 1, 50), (std::vector<size_t>{4, 3})) << "fresh past the budget";
	EXPECT_EQ(PictureTurns::choose(candidates, 1, 300), (std::vector<size_t>{4, 3, 2}));
	candidates[3].fresh = candidates[4].fresh = false;
	EXPECT_EQ(PictureTurns::choose(candidates, 1, 0), (std::vector<size_t>{2})) << "one at least";
	EXPECT_EQ(PictureTurns::choose(candidates, 3), (std::vector<size_t>{})) << "none on its turn, none overdue";
	candidates[0].waited = 4;
	candidates[4].onTurn = true;
	EXPECT_EQ(PictureTurns::choose(candidates, 3), (std::vector<size_t>{0, 4})) << "overdue, then on its turn";
}

// More pictures than the largest sheet holds: each frame draws those that
// fit, and the ones left out go first in the next, so each surface is drawn
// every second frame and shows its own scene, in its own place.
TEST_F(SurfaceOffscreen, PicturesThatDoNotFitTheSheetGoFirstInTheNextFrame)
{
	// Four of 1400 x 1400 fit a sheet of at most 4096 x 4096: two rows of two.
	const QRgb colors[] = {0xff2e86de, 0xffc0392b, 0xff27ae60, 0xfff1c40f, 0xff8e44ad, 0xffe67e22};
	std::vector<PreviewSurface *> surfaces;
	for (size_t i = 0; i < std::size(colors); ++i) {
		const std::string name = "Large " + std::to_string(i);
		surfaces.push_back(makeOffscreen({1400, 1400}));
		bind(surfaces.back(), makeScene(name.c_str(), 1400, 1400, colors[i]));
	}
	frame();
	std::map<std::string, std::vector<int>> drawnAt;
	for (int f = 0; f < 6; ++f) {
		frame();
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		EXPECT_EQ(drawn.size(), 4u) << "frame " << f;
		for (const standin::DrawRecord &picture : drawn)
			drawnAt[picture.sourceName].push_back(f);
	}
	for (size_t i = 0; i < surfaces.size(); ++i) {
		const std::string name = "Large " + std::to_string(i);
		const std::vector<int> &at = drawnAt[name];
		ASSERT_GE(at.size(), 3u) << name << " drawn in 6 frames";
		for (size_t k = 1; k < at.size(); ++k)
			EXPECT_LE(at[k] - at[k - 1], 2) << name;
		EXPECT_TRUE(letterboxed(surfaces[i]->grab().toImage().convertToFormat(QImage::Format_ARGB32),
					QRect(0, 0, 1400, 1400), colors[i]))
			<< name;
	}
}

/* ---- Thumbnail refresh ------------------------------------------------------ */

struct PeriodCase {
	ThumbnailRefresh refresh;
	uint64_t frameIntervalNs;
	int period;
};

const PeriodCase periodCases[] = {
	{ThumbnailRefresh::Automatic, 16666667, 1},         // every frame, as many as the budget holds
	{ThumbnailRefresh::EveryFrame, 16666667, 1},        // 60 fps
	{ThumbnailRefresh::EveryFrame, 0, 1},               // no video yet
	{ThumbnailRefresh::EverySecondFrame, 33333333, 2},  // 30 fps
	{ThumbnailRefresh::EverySecondFrame, 100000000, 2}, // 10 fps
	{ThumbnailRefresh::TenPerSecond, 16666667, 6},      // 60 fps
	{ThumbnailRefresh::TenPerSecond, 16683350, 6},      // 59.94 fps
	{ThumbnailRefresh::TenPerSecond, 33333333, 3},      // 30 fps
	{ThumbnailRefresh::TenPerSecond, 33366700, 3},      // 29.97 fps
	{ThumbnailRefresh::TenPerSecond, 40000000, 3},      // 25 fps
	{ThumbnailRefresh::TenPerSecond, 41666667, 3},      // 24 fps
	{ThumbnailRefresh::TenPerSecond, 20000000, 5},      // 50 fps
	{ThumbnailRefresh::TenPerSecond, 8333333, 12},      // 120 fps
	{ThumbnailRefresh::TenPerSecond, 100000000, 1},     // 10 fps
	{ThumbnailRefresh::TenPerSecond, 200000000, 1},     // 5 fps
	{ThumbnailRefresh::TenPerSecond, 0, 1},             // no video yet
};

// Ten a second is at most ten a second at any frame rate, and never less than every frame.
TEST(ThumbnailRefreshRule, FramesApartAtTheHostsFrameRates)
{
	for (const PeriodCase &c : periodCases) {
		SCOPED_TRACE(std::string(thumbnailRefreshKey(c.refresh)) + " " + std::to_string(c.frameIntervalNs));
		EXPECT_EQ(refreshPeriod(c.refresh, c.frameIntervalNs), c.period);
	}
}

TEST(ThumbnailRefreshRule, StoredTextsReadBackAndAnythingElseIsAutomatic)
{
	for (ThumbnailRefresh refresh : {ThumbnailRefresh::Automatic, ThumbnailRefresh::EveryFrame,
					 ThumbnailRefresh::EverySecondFrame, ThumbnailRefresh::TenPerSecond})
		EXPECT_EQ(thumbnailRefreshFromKey(thumbnailRefreshKey(refresh)), refresh);
	for (const char *bad :
	     {static_cast<const char *>(nullptr), "", "everyframe", "TenPerSecond ", "Hourly", "2", "automatic"})
		EXPECT_EQ(thumbnailRefreshFromKey(bad), ThumbnailRefresh::Automatic) << (bad ? bad : "null");
}

// At a lower rate each picture is drawn once in its period, and the surfaces
// take turns: no frame draws more than its share. Pictures keep arriving.
TEST_F(SurfaceOffscreen, LowerRatesDrawEachPictureOncePerPeriodSpreadOverTheFrames)
{
	std::vector<PreviewSurface *> surfaces;
	for (int i = 0; i < 5; ++i) {
		surfaces.push_back(makeOffscreen({160, 90}));
		bind(surfaces.back(), makeScene(("Spread " + std::to_string(i)).c_str(), 1920, 1080, sceneColor));
	}
	// The stand-in's frames are 60 a second.
	for (const auto &[refresh, period] :
	     {std::pair{ThumbnailRefresh::EverySecondFrame, 2}, std::pair{ThumbnailRefresh::TenPerSecond, 6},
	      std::pair{ThumbnailRefresh::EveryFrame, 1}}) {
		SCOPED_TRACE(thumbnailRefreshKey(refresh));
		OffscreenRenderer::setRefresh(refresh);
		frame();
		std::map<std::string, long> counts;
		const long share = (static_cast<long>(surfaces.size()) + period - 1) / period;
		for (int i = 0; i < 3 * period; ++i)
			EXPECT_LE(frameCounting(counts), share) << "frame " << i;
		for (size_t s = 0; s < surfaces.size(); ++s)
			EXPECT_EQ(counts["Spread " + std::to_string(s)], 3) << "surface " << s;
		for (PreviewSurface *surface : surfaces)
			EXPECT_TRUE(letterboxed(surface->grab().toImage().convertToFormat(QImage::Format_ARGB32),
						QRect(0, 0, 160, 90), sceneColor));
	}
}

// A slow graphics device, on which each picture takes 600 microseconds at the
// least: at Automatic no frame draws more than the two that fit its budget, a
// tenth of the stand-in's 60 fps frame (1.67 ms), however slow the machine
// adds to that; each frame draws one at least, the one that waited longest, so
// each of the eight surfaces is drawn within eight frames and shows its own
// scene. A surface new in view is drawn at once, past the budget.
TEST_F(SurfaceOffscreen, AutomaticKeepsASlowDeviceWithinItsBudgetAndDrawsEveryPictureInTurn)
{
	OffscreenRenderer::setRefresh(ThumbnailRefresh::Automatic);
	standin::setSourceDrawMicroseconds(600);
	std::vector<PreviewSurface *> surfaces;
	std::vector<QRgb> colors;
	for (int i = 0; i < 8; ++i) {
		colors.push_back(QColor::fromHsv(i * 45, 200, 220).rgb());
		surfaces.push_back(makeOffscreen({160, 90}));
		bind(surfaces.back(), makeScene(("Slow " + std::to_string(i)).c_str(), 1920, 1080, colors.back()));
	}
	frame();
	EXPECT_EQ(pictures(), 8) << "new surfaces are drawn at once";

	std::map<std::string, std::vector<int>> drawnAt;
	for (int f = 0; f < 32; ++f) {
		frame();
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		EXPECT_GE(drawn.size(), 1u) << "frame " << f;
		EXPECT_LE(drawn.size(), 2u) << "frame " << f;
		for (const standin::DrawRecord &picture : drawn)
			drawnAt[picture.sourceName].push_back(f);
	}
	for (size_t i = 0; i < surfaces.size(); ++i) {
		const std::string name = "Slow " + std::to_string(i);
		const std::vector<int> &at = drawnAt[name];
		ASSERT_FALSE(at.empty()) << name;
		EXPECT_LT(at.front(), 8) << name;
		for (size_t k = 1; k < at.size(); ++k)
			EXPECT_LE(at[k] - at[k - 1], 8) << name << " at frame " << at[k];
		EXPECT_LT(31 - at.back(), 8) << name;
		EXPECT_TRUE(letterboxed(surfaces[i]->grab().toImage().convertToFormat(QImage::Format_ARGB32),
					QRect(0, 0, 160, 90), colors[i]))
			<< name;
	}

	PreviewSurface *late = makeOffscreen({160, 90});
	bind(late, makeScene("Late", 1920, 1080, sceneColor));
	frame();
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
	EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const standin::DrawRecord &picture) {
		return picture.sourceName == "Late";
	})) << "a new surface is drawn in its first frame";
}

// A surface new to the renderer, or of a new size, is drawn at once whatever its
// turn: a tile scrolled into view or resized shows no empty or stale picture.
TEST_F(SurfaceOffscreen, NewAndResizedSurfacesAreDrawnAtOnceAtTheLowestRate)
{
	OffscreenRenderer::setRefresh(ThumbnailRefresh::TenPerSecond);
	PreviewSurface *first = makeOffscreen({160, 90});
	bind(first, makeScene("First", 1920, 1080, sceneColor));
	std::map<std::string, long> counts;
	frameCounting(counts);
	frameCounting(counts);
	ASSERT_EQ(counts["First"], 1);

	PreviewSurface *second = makeOffscreen({160, 90});
	bind(second, makeScene("Second", 1920, 1080, sceneColor));
	frameCounting(counts);
	EXPECT_EQ(counts["Second"], 1) << "a new surface";

	second->resize(320, 180);
	frameCounting(counts);
	EXPECT_EQ(counts["Second"], 2) << "a resized surface";
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn.front().viewportWidth, static_cast<int>(320 * second->devicePixelRatio()));
	frameCounting(counts);
	frameCounting(counts);
	EXPECT_TRUE(letterboxed(second->grab().toImage().convertToFormat(QImage::Format_ARGB32), QRect(0, 0, 320, 180),
				sceneColor));
	EXPECT_EQ(counts["First"], 1) << "the other surface waits for its turn";
}

// At teardown whatever the renderer still holds is freed at once.
TEST_F(SurfaceOffscreen, ShutdownFreesEverything)
{
	obs_source_t *scene = makeScene("Held", 1920, 1080, sceneColor);
	PreviewSurface *surface = makeOffscreen();
	bind(surface, scene);
	frame();
	delete surface; // detached; nothing has freed the renderer's texture yet
	ASSERT_GT(standin::outstanding().graphicsObjects, 0);
	OffscreenRenderer::shutdown();
	EXPECT_EQ(callbacks(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
}

} // namespace

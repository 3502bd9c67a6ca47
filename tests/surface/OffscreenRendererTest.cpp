// The offscreen renderer with clients of the test's own, as the grid's
// pictures use it: each client's scene drawn at its size into its place on the
// renderer's one texture in the graphics thread, staged a frame later, read
// back the frame after and handed to the client on the UI thread; no display
// and no native window; the renderer's graphics objects and callbacks kept
// only while a client is attached. Then the rules that place the pictures on
// the texture, choose whose turn it is, and set the rate.
#include "OffscreenTest.hpp"

#include "preview/OffscreenRenderer.hpp"
#include "preview/PictureTurns.hpp"
#include "preview/SheetLayout.hpp"
#include "preview/ThumbnailRefresh.hpp"

#include <obs.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr QRgb sceneColor = 0xff2e86de;

class Renderer : public OffscreenTest {};

TEST_F(Renderer, APictureIsDrawnStagedAndReadBackWithoutAnyDisplay)
{
	obs_source_t *scene = makeScene("Offscreen", 1920, 1080, sceneColor);
	Client client;
	client.attach({320, 180}, scene);
	EXPECT_EQ(callbacks(), 1);
	EXPECT_EQ(standin::outstanding().tickCallbacks, 1);

	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Offscreen");
	frame();
	EXPECT_EQ(client.received, 0)
		<< "the picture drawn in one frame is staged in the next and read back in the one after";
	frame();
	ASSERT_EQ(client.received, 1);
	EXPECT_EQ(client.last.size(), QSize(320, 180));
	EXPECT_TRUE(letterboxed(client.last, QRect(0, 0, 320, 180), sceneColor));

	EXPECT_TRUE(standin::displays().empty());
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);
	const std::vector<std::string> names = standin::profiledNames();
	for (const char *name : {OffscreenRenderer::profileName, OffscreenRenderer::readProfileName})
		EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
			<< "the renderer's work is named in the host's profiler: " << name;
}

// A client that detaches stops being drawn: the renderer's graphics objects go
// in the next frame and, with no other client left, its callbacks after it; a
// picture on the way is dropped. Attached again, it is drawn again at once.
TEST_F(Renderer, ADetachedClientStopsDrawingItsGraphicsGoAndItComesBack)
{
	obs_source_t *scene = makeScene("Seen", 1920, 1080, sceneColor);
	Client client;
	client.attach({320, 180}, scene);
	frame();
	frame();
	ASSERT_EQ(pictures(), 1);
	ASSERT_EQ(callbacks(), 1);

	client.detach();
	EXPECT_EQ(callbacks(), 1) << "the callbacks stay until they have freed their textures";
	frame();
	EXPECT_EQ(pictures(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
	EXPECT_EQ(callbacks(), 0);
	EXPECT_EQ(standin::outstanding().tickCallbacks, 0);
	frame();
	EXPECT_EQ(pictures(), 0) << "nothing is drawn for a detached client";
	EXPECT_EQ(client.received, 0) << "the picture staged before the detach was handed over";

	client.attach({320, 180}, scene);
	EXPECT_EQ(callbacks(), 1);
	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Seen");
	frame();
	frame();
	EXPECT_EQ(client.received, 1);
	EXPECT_TRUE(letterboxed(client.last, QRect(0, 0, 320, 180), sceneColor));
}

// The read-back for a client that detached after its picture was staged is
// dropped in the graphics thread, and a delivery already posted skips it; the
// other client's pictures keep coming.
TEST_F(Renderer, AClientDetachedWithItsPictureOnTheWayNeverGetsIt)
{
	obs_source_t *kept = makeScene("Kept", 1920, 1080, sceneColor);
	obs_source_t *gone = makeScene("Gone", 1920, 1080, 0xffc0392b);
	Client keptClient;
	Client goneClient;
	keptClient.attach({320, 180}, kept);
	goneClient.attach({160, 90}, gone);

	standin::renderFrame(); // both drawn
	standin::renderFrame(); // both staged
	standin::renderFrame(); // both read back, a delivery posted
	goneClient.detach();
	QCoreApplication::processEvents(); // the delivery
	EXPECT_EQ(goneClient.received, 0);
	EXPECT_EQ(keptClient.received, 1);
	EXPECT_TRUE(letterboxed(keptClient.last, QRect(0, 0, 320, 180), sceneColor));
	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Kept");
	frame();
	frame();
	EXPECT_EQ(goneClient.received, 0) << "a picture drawn before the detach came later";
}

// At teardown whatever the renderer still holds is freed at once.
TEST_F(Renderer, ShutdownFreesEverything)
{
	obs_source_t *scene = makeScene("Held", 1920, 1080, sceneColor);
	Client client;
	client.attach({320, 180}, scene);
	frame();
	client.detach(); // nothing has freed the renderer's texture yet
	ASSERT_GT(standin::outstanding().graphicsObjects, 0);
	OffscreenRenderer::shutdown();
	EXPECT_EQ(callbacks(), 0);
	EXPECT_EQ(standin::outstanding().tickCallbacks, 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
}

/* ---- The sheet -------------------------------------------------------------- */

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

} // namespace

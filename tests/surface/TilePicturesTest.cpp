// The grid's pictures by scene (TilePictures), drawn off screen by the
// renderer: a scene in view holds its scene showing and gets a picture of its
// own at its size in device pixels; a scene that leaves the view stops at
// once; the pictures share the renderer's one texture, take turns at the
// thumbnail rate and within the budget. Then the grid's view, which tells
// them which scenes are in view: the ways it stops being seen, and the sizes
// in device pixels it asks for.
#include "OffscreenTest.hpp"

#include "grid/SceneGridView.hpp"
#include "preview/OffscreenRenderer.hpp"
#include "preview/ThumbnailRefresh.hpp"

#include <support/GridTiles.hpp>

#include <obs.h>

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>

namespace {

constexpr QRgb sceneColor = 0xff2e86de;

class GridPictures : public OffscreenTest {
public:
	// For the tables' steps.
	using OffscreenTest::showOnly;
	using OffscreenTest::tilePictures;
	using OffscreenTest::tiles;

protected:
	long arrivalsOf(obs_source_t *scene) const
	{
		return static_cast<long>(std::count(arrivals.begin(), arrivals.end(), uuidOf(scene)));
	}
};

// Each scene holds its scene showing, and a reference, from the moment it is in
// view; its picture comes in the third frame, and the view is told of it.
TEST_F(GridPictures, ASceneInViewIsShowingAtOnceAndItsPictureArrivesInTheThirdFrame)
{
	obs_source_t *scene = makeScene("In view", 1920, 1080, sceneColor);
	showOnly({{scene, {320, 180}}});
	EXPECT_EQ(tiles().drawn(), 1u);
	EXPECT_EQ(standin::showingCount(scene), 1);
	EXPECT_EQ(standin::clientRefCount(scene), 1);

	frame();
	EXPECT_EQ(onlyPictureDrawn(), "In view");
	frame();
	EXPECT_TRUE(pictureOf(scene).isNull());
	EXPECT_TRUE(arrivals.empty());
	frame();
	EXPECT_EQ(arrivalsOf(scene), 1);
	EXPECT_TRUE(letterboxed(pictureOf(scene), QRect(0, 0, 320, 180), sceneColor));
	EXPECT_EQ(standin::showingCount(scene), 1) << "drawing changes no showing count";
	EXPECT_TRUE(standin::displays().empty());
}

// Scenes of different sizes share the one texture, each picture in its own
// place, at exactly the size in device pixels it was asked at: each scene's
// picture is its own, whole, and nothing of another's.
TEST_F(GridPictures, ScenesOfDifferentSizesShareOneTextureAndEachGetsItsOwnPicture)
{
	const struct {
		const char *name;
		QRgb color;
		QSize size;
	} shown[] = {{"Blue", 0xff2e86de, {320, 180}},
		     {"Red", 0xffc0392b, {160, 90}},
		     {"Green", 0xff27ae60, {480, 270}},
		     {"Yellow", 0xfff1c40f, {96, 54}}};
	std::vector<std::pair<obs_source_t *, QSize>> inView;
	for (const auto &each : shown)
		inView.push_back({makeScene(each.name, 1920, 1080, each.color), each.size});
	showOnly(inView);
	framesToPicture();
	EXPECT_EQ(standin::offscreenRenders().size(), 1u);
	EXPECT_EQ(pictures(), 4);
	for (size_t i = 0; i < inView.size(); ++i) {
		SCOPED_TRACE(shown[i].name);
		const QImage picture = pictureOf(inView[i].first);
		EXPECT_EQ(picture.size(), shown[i].size);
		EXPECT_TRUE(letterboxed(picture, QRect(QPoint(), shown[i].size), shown[i].color));
		EXPECT_EQ(standin::showingCount(inView[i].first), 1);
		EXPECT_EQ(arrivalsOf(inView[i].first), 1);
	}
}

// Each way a scene leaves the grid's pictures: it lets its scene go at once
// (no showing count, no reference, no picture), is drawn no more from the next
// frame, and with nothing left the renderer's textures and callbacks go; in
// view again, it is drawn in the next frame.
struct Leaving {
	const char *name;
	std::function<void(GridPictures &test, obs_source_t *other)> leave;
	bool otherStays;

	friend void PrintTo(const Leaving &value, std::ostream *out) { *out << value.name; }
};

class GridPicturesLeaving : public GridPictures, public ::testing::WithParamInterface<Leaving> {};

const Leaving leavings[] = {
	{"ScrolledOutOfView",
	 [](GridPictures &test, obs_source_t *other) {
		 test.showOnly({{other, {160, 90}}});
	 },
	 true},
	{"AllCleared", [](GridPictures &test, obs_source_t *) { test.tiles().clear(); }, false},
	{"PicturesDestroyed", [](GridPictures &test, obs_source_t *) { test.tilePictures.reset(); }, false},
};

TEST_P(GridPicturesLeaving, TheSceneStopsAtOnceAndComesBack)
{
	obs_source_t *scene = makeScene("Leaving", 1920, 1080, sceneColor);
	obs_source_t *other = makeScene("Other", 1920, 1080, 0xffc0392b);
	showOnly({{scene, {320, 180}}, {other, {160, 90}}});
	framesToPicture();
	ASSERT_EQ(pictures(), 2);
	ASSERT_EQ(callbacks(), 1);
	ASSERT_FALSE(pictureOf(scene).isNull());

	GetParam().leave(*this, other);
	EXPECT_EQ(standin::showingCount(scene), 0);
	EXPECT_EQ(standin::clientRefCount(scene), 0);
	EXPECT_EQ(callbacks(), 1) << "the callbacks stay until they have freed their textures";
	const long arrived = arrivalsOf(scene);
	frame();
	EXPECT_EQ(onlyPictureDrawn(), GetParam().otherStays ? "Other" : "(0 pictures)");
	EXPECT_EQ(standin::showingCount(other), GetParam().otherStays ? 1 : 0);
	if (!GetParam().otherStays) {
		EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
		EXPECT_EQ(callbacks(), 0);
	}
	frame();
	frame();
	EXPECT_EQ(arrivalsOf(scene), arrived) << "a picture came for a scene out of view";
	EXPECT_TRUE(pictureOf(scene).isNull());

	showOnly({{scene, {320, 180}}, {other, {160, 90}}});
	EXPECT_EQ(standin::showingCount(scene), 1);
	EXPECT_EQ(callbacks(), 1);
	frame();
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
	EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
				[](const standin::DrawRecord &picture) { return picture.sourceName == "Leaving"; }));
	frame();
	frame();
	EXPECT_TRUE(letterboxed(pictureOf(scene), QRect(0, 0, 320, 180), sceneColor));
}

INSTANTIATE_TEST_SUITE_P(Ways, GridPicturesLeaving, ::testing::ValuesIn(leavings),
			 [](const ::testing::TestParamInfo<Leaving> &info) { return std::string(info.param.name); });

// A scene that leaves the view after its picture was staged never gets it,
// and its scene is let go; the one still in view gets its own.
TEST_F(GridPictures, ASceneThatLeftWithItsPictureOnTheWayNeverGetsIt)
{
	obs_source_t *kept = makeScene("Kept", 1920, 1080, sceneColor);
	obs_source_t *gone = makeScene("Gone", 1920, 1080, 0xffc0392b);
	showOnly({{kept, {320, 180}}, {gone, {160, 90}}});

	standin::renderFrame(); // both drawn
	standin::renderFrame(); // both staged
	standin::renderFrame(); // both read back, a delivery posted
	showOnly({{kept, {320, 180}}});
	QCoreApplication::processEvents(); // the delivery
	EXPECT_EQ(arrivalsOf(kept), 1);
	EXPECT_EQ(arrivalsOf(gone), 0);
	EXPECT_TRUE(pictureOf(gone).isNull());
	EXPECT_TRUE(letterboxed(pictureOf(kept), QRect(0, 0, 320, 180), sceneColor));
	EXPECT_EQ(standin::clientRefCount(gone), 0);
	EXPECT_EQ(standin::showingCount(gone), 0);
	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Kept");
	frame();
	frame();
	EXPECT_EQ(arrivalsOf(gone), 0) << "a picture drawn before it left came later";
}

// The graphics thread draws flat out while the UI thread moves scenes into and
// out of view, changes their sizes, drops the whole set and takes the
// pictures: every reference, showing count, graphics object and callback ends
// balanced.
TEST_F(GridPictures, DrawingWhileTheViewChangesEverythingStaysBalanced)
{
	obs_source_t *scenes[] = {makeScene("A", 1920, 1080, 0xff2e86de), makeScene("B", 1280, 720, 0xff27ae60),
				  makeScene("C", 720, 1280, 0xffc0392b)};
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
			std::vector<std::pair<obs_source_t *, QSize>> inView;
			for (int s = 0; s < 3; ++s)
				if ((i / (s + 1)) % 3 != 0)
					inView.push_back({scenes[s], QSize(120 + 40 * ((i / 7 + s) % 4), 90)});
			showOnly(inView);
			if (i % 997 == 0)
				tilePictures.reset();
			if (i % 50 == 0)
				QCoreApplication::processEvents();
		}
		renderer.stop();
		EXPECT_TRUE(drawnAmongChanges())
			<< renderer.framesRendered() - before << " frames drawn among the changes";
	}
	tilePictures.reset();
	frame();
	EXPECT_EQ(callbacks(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
	for (obs_source_t *scene : scenes) {
		EXPECT_EQ(standin::showingCount(scene), 0) << obs_source_get_name(scene);
		EXPECT_EQ(standin::clientRefCount(scene), 0) << obs_source_get_name(scene);
	}
}

// More pictures than the largest sheet holds: each frame draws those that
// fit, and the ones left out go first in the next, so each scene is drawn
// every second frame and gets its own picture.
TEST_F(GridPictures, PicturesThatDoNotFitTheSheetGoFirstInTheNextFrame)
{
	// Four of 1400 x 1400 fit a sheet of at most 4096 x 4096: two rows of two.
	const QRgb colors[] = {0xff2e86de, 0xffc0392b, 0xff27ae60, 0xfff1c40f, 0xff8e44ad, 0xffe67e22};
	std::vector<std::pair<obs_source_t *, QSize>> inView;
	for (size_t i = 0; i < std::size(colors); ++i)
		inView.push_back(
			{makeScene(("Large " + std::to_string(i)).c_str(), 1400, 1400, colors[i]), {1400, 1400}});
	showOnly(inView);
	frame();
	std::map<std::string, std::vector<int>> drawnAt;
	for (int f = 0; f < 6; ++f) {
		frame();
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		EXPECT_EQ(drawn.size(), 4u) << "frame " << f;
		for (const standin::DrawRecord &picture : drawn)
			drawnAt[picture.sourceName].push_back(f);
	}
	for (size_t i = 0; i < inView.size(); ++i) {
		const std::string name = "Large " + std::to_string(i);
		const std::vector<int> &at = drawnAt[name];
		ASSERT_GE(at.size(), 3u) << name << " drawn in 6 frames";
		for (size_t k = 1; k < at.size(); ++k)
			EXPECT_LE(at[k] - at[k - 1], 2) << name;
		EXPECT_TRUE(letterboxed(pictureOf(inView[i].first), QRect(0, 0, 1400, 1400), colors[i])) << name;
	}
}

/* ---- Thumbnail refresh ------------------------------------------------------ */

// At a lower rate each picture is drawn once in its period, and the scenes
// take turns: no frame draws more than its share. Pictures keep arriving.
TEST_F(GridPictures, LowerRatesDrawEachPictureOncePerPeriodSpreadOverTheFrames)
{
	std::vector<std::pair<obs_source_t *, QSize>> inView;
	for (int i = 0; i < 5; ++i)
		inView.push_back(
			{makeScene(("Spread " + std::to_string(i)).c_str(), 1920, 1080, sceneColor), {160, 90}});
	showOnly(inView);
	// The stand-in's frames are 60 a second.
	for (const auto &[refresh, period] :
	     {std::pair{ThumbnailRefresh::EverySecondFrame, 2}, std::pair{ThumbnailRefresh::TenPerSecond, 6},
	      std::pair{ThumbnailRefresh::EveryFrame, 1}}) {
		SCOPED_TRACE(thumbnailRefreshKey(refresh));
		OffscreenRenderer::setRefresh(refresh);
		frame();
		std::map<std::string, long> counts;
		const long before = static_cast<long>(arrivals.size());
		const long share = (static_cast<long>(inView.size()) + period - 1) / period;
		for (int i = 0; i < 3 * period; ++i)
			EXPECT_LE(frameCounting(counts), share) << "frame " << i;
		for (size_t s = 0; s < inView.size(); ++s)
			EXPECT_EQ(counts["Spread " + std::to_string(s)], 3) << "scene " << s;
		EXPECT_GE(static_cast<long>(arrivals.size()) - before, 2 * static_cast<long>(inView.size()))
			<< "pictures stopped arriving";
		for (const auto &[scene, size] : inView)
			EXPECT_TRUE(letterboxed(pictureOf(scene), QRect(QPoint(), size), sceneColor));
	}
}

// A slow graphics device, on which each picture takes 600 microseconds at the
// least: at Automatic no frame draws more than the two that fit its budget, a
// tenth of the stand-in's 60 fps frame (1.67 ms), however slow the machine
// adds to that; each frame draws one at least, the one that waited longest, so
// each of the eight scenes is drawn within eight frames and gets its own
// picture. A scene new in view is drawn at once, past the budget.
TEST_F(GridPictures, AutomaticKeepsASlowDeviceWithinItsBudgetAndDrawsEveryPictureInTurn)
{
	OffscreenRenderer::setRefresh(ThumbnailRefresh::Automatic);
	standin::setSourceDrawMicroseconds(600);
	std::vector<std::pair<obs_source_t *, QSize>> inView;
	std::vector<QRgb> colors;
	for (int i = 0; i < 8; ++i) {
		colors.push_back(QColor::fromHsv(i * 45, 200, 220).rgb());
		inView.push_back(
			{makeScene(("Slow " + std::to_string(i)).c_str(), 1920, 1080, colors.back()), {160, 90}});
	}
	showOnly(inView);
	frame();
	EXPECT_EQ(pictures(), 8) << "scenes new in view are drawn at once";

	std::map<std::string, std::vector<int>> drawnAt;
	for (int f = 0; f < 32; ++f) {
		frame();
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		EXPECT_GE(drawn.size(), 1u) << "frame " << f;
		EXPECT_LE(drawn.size(), 2u) << "frame " << f;
		for (const standin::DrawRecord &picture : drawn)
			drawnAt[picture.sourceName].push_back(f);
	}
	for (size_t i = 0; i < inView.size(); ++i) {
		const std::string name = "Slow " + std::to_string(i);
		const std::vector<int> &at = drawnAt[name];
		ASSERT_FALSE(at.empty()) << name;
		EXPECT_LT(at.front(), 8) << name;
		for (size_t k = 1; k < at.size(); ++k)
			EXPECT_LE(at[k] - at[k - 1], 8) << name << " at frame " << at[k];
		EXPECT_LT(31 - at.back(), 8) << name;
		EXPECT_TRUE(letterboxed(pictureOf(inView[i].first), QRect(0, 0, 160, 90), colors[i])) << name;
	}

	inView.push_back({makeScene("Late", 1920, 1080, sceneColor), {160, 90}});
	showOnly(inView);
	frame();
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
	EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const standin::DrawRecord &picture) {
		return picture.sourceName == "Late";
	})) << "a scene new in view is drawn in its first frame";
}

// A scene new in view, or at a new size, is drawn at once whatever its turn: a
// tile scrolled into view or resized shows no empty or stale picture. The
// same scene at the same size is left as it is.
TEST_F(GridPictures, NewAndResizedPicturesAreDrawnAtOnceAtTheLowestRate)
{
	OffscreenRenderer::setRefresh(ThumbnailRefresh::TenPerSecond);
	obs_source_t *first = makeScene("First", 1920, 1080, sceneColor);
	showOnly({{first, {160, 90}}});
	std::map<std::string, long> counts;
	frameCounting(counts);
	frameCounting(counts);
	ASSERT_EQ(counts["First"], 1);

	obs_source_t *second = makeScene("Second", 1920, 1080, sceneColor);
	showOnly({{first, {160, 90}}, {second, {160, 90}}});
	frameCounting(counts);
	EXPECT_EQ(counts["Second"], 1) << "a scene new in view";
	EXPECT_EQ(counts["First"], 1) << "an unchanged scene is drawn again out of its turn";

	showOnly({{first, {160, 90}}, {second, {320, 180}}});
	frameCounting(counts);
	EXPECT_EQ(counts["Second"], 2) << "a resized picture";
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
	ASSERT_EQ(drawn.size(), 1u);
	EXPECT_EQ(drawn.front().viewportWidth, 320);
	frameCounting(counts);
	frameCounting(counts);
	EXPECT_TRUE(letterboxed(pictureOf(second), QRect(0, 0, 320, 180), sceneColor));
	EXPECT_EQ(counts["First"], 1) << "the other scene waits for its turn";
	EXPECT_EQ(standin::showingCount(second), 1) << "a resize keeps the one showing count";
}

/* ---- The grid's view -------------------------------------------------------- */

// The grid's view over scenes of the test's own, in a top-level window.
class GridView : public OffscreenTest {
protected:
	void TearDown() override
	{
		window.reset();
		OffscreenTest::TearDown();
	}

	// Shows the view at `size`, over `scenes` in order, allowed to draw.
	void showView(const std::vector<obs_source_t *> &scenes, QSize size)
	{
		window = std::make_unique<QWidget>();
		view = new SceneGridView(window.get());
		std::vector<SceneRow> rows;
		for (obs_source_t *scene : scenes)
			rows.push_back({uuidOf(scene), QString::fromUtf8(obs_source_get_name(scene)), false, false});
		view->scenes().update(rows);
		view->setGeometry(QRect(QPoint(0, 0), size));
		window->resize(size);
		window->show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
		view->setDrawingAllowed(true);
		QCoreApplication::processEvents();
	}

	std::unique_ptr<QWidget> window;
	SceneGridView *view = nullptr;
};

// Each way the view stops being seen stops its pictures: its scenes are let go
// at once, the renderer's textures go in the next frame and its callbacks
// after it; the way back draws again.
struct Unseen {
	const char *name;
	std::function<void(QWidget *window, SceneGridView *view)> leave;
	std::function<void(QWidget *window, SceneGridView *view)> back;

	friend void PrintTo(const Unseen &value, std::ostream *out) { *out << value.name; }
};

const Unseen unseen[] = {
	{"WindowHidden", [](QWidget *window, SceneGridView *) { window->hide(); },
	 [](QWidget *window, SceneGridView *) { window->show(); }},
	{"ViewHidden", [](QWidget *, SceneGridView *view) { view->hide(); },
	 [](QWidget *, SceneGridView *view) { view->show(); }},
	{"NotAllowed", [](QWidget *, SceneGridView *view) { view->setDrawingAllowed(false); },
	 [](QWidget *, SceneGridView *view) { view->setDrawingAllowed(true); }},
	{"ResizedToNothing", [](QWidget *, SceneGridView *view) { view->resize(0, 300); },
	 [](QWidget *, SceneGridView *view) { view->resize(400, 300); }},
};

class GridViewUnseen : public GridView, public ::testing::WithParamInterface<Unseen> {};

TEST_P(GridViewUnseen, DrawingStopsAndComesBack)
{
	obs_source_t *scene = makeScene("Seen", 1920, 1080, sceneColor);
	showView({scene}, {400, 300});
	frame();
	frame();
	ASSERT_EQ(onlyPictureDrawn(), "Seen");
	ASSERT_EQ(callbacks(), 1);
	ASSERT_EQ(standin::showingCount(scene), 1);

	GetParam().leave(window.get(), view);
	QCoreApplication::processEvents();
	EXPECT_EQ(standin::showingCount(scene), 0);
	EXPECT_EQ(callbacks(), 1) << "the callbacks stay until they have freed their textures";
	frame();
	EXPECT_EQ(pictures(), 0);
	EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
	EXPECT_EQ(callbacks(), 0);
	frame();
	EXPECT_EQ(pictures(), 0) << "a picture is drawn while the view cannot be seen";

	GetParam().back(window.get(), view);
	ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
	QCoreApplication::processEvents();
	EXPECT_EQ(standin::showingCount(scene), 1);
	EXPECT_EQ(callbacks(), 1);
	frame();
	EXPECT_EQ(onlyPictureDrawn(), "Seen");
}

INSTANTIATE_TEST_SUITE_P(Ways, GridViewUnseen, ::testing::ValuesIn(unseen),
			 [](const ::testing::TestParamInfo<Unseen> &info) { return std::string(info.param.name); });

// The view asks for each picture at its size in device pixels, and paints it
// in its place. Only meaningful at a ratio of 1.5: ctest runs this suite a
// second time with QT_SCALE_FACTOR=1.5.
class PicturesScaled : public GridView {};

TEST_F(PicturesScaled, TheGridDrawsItsPicturesInDevicePixels)
{
	obs_source_t *scene = makeScene("Scaled", 1920, 1080, sceneColor);
	showView({scene}, {400, 300});
	if (view->devicePixelRatioF() != 1.5)
		GTEST_SKIP() << "needs a device pixel ratio of 1.5 (QT_SCALE_FACTOR=1.5)";
	const support::GridTile tile = support::gridTile(view, QStringLiteral("Scaled"));
	ASSERT_TRUE(tile.valid());
	const QSize pixels = tile.picture.size() * 1.5;
	framesToPicture();

	const std::vector<standin::OffscreenRenderInfo> renders = standin::offscreenRenders();
	ASSERT_EQ(renders.size(), 1u);
	EXPECT_EQ(QSize(int(renders[0].width), int(renders[0].height)), pixels);
	const QImage *picture = view->tilePictures().picture(uuidOf(scene));
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(picture->size(), pixels);
	EXPECT_EQ(support::pictureColour(view, tile), sceneColor);
}

} // namespace

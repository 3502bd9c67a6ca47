// PreviewSurface on the real libobs: the host's own graphics thread draws the
// surface's display, and the pixels are read back from the X server.
#include "RealObs.hpp"
#include "ScreenGrab.hpp"
#include "SolidColorSource.hpp"

#include "preview/PreviewSurface.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr QRgb background = 0xff181818;
constexpr uint32_t green = 0x00ff00;
constexpr uint32_t magenta = 0xff00ff;
// A surface of exactly a sixth of the canvas: the picture fills it.
constexpr QSize sixthOfCanvas(320, 180);

// Frames within which the X server must show what the host drew; the first
// frames after a window is mapped may predate the mapping.
constexpr int settleFrames = 120;

// A real scene of the canvas size with one solid-colour source filling it. The
// scene keeps its creation reference until dropOwnReference.
class ColourScene {
public:
	ColourScene(const std::string &name, uint32_t rgb) : fill((name + " fill").c_str(), rgb)
	{
		obs_scene_t *created = obs_scene_create(name.c_str());
		obs_scene_add(created, fill.source());
		scene = obs_scene_get_source(created);
		weak = obs_source_get_weak_source(scene);
	}
	~ColourScene()
	{
		obs_source_release(scene);
		obs_weak_source_release(weak);
	}

	// A new strong reference, to hand over to a surface.
	obs_source_t *ref() const { return obs_weak_source_get_source(weak); }
	void dropOwnReference()
	{
		obs_source_release(scene);
		scene = nullptr;
	}
	// Whether anyone still holds a strong reference.
	bool alive() const
	{
		obs_source_t *strong = obs_weak_source_get_source(weak);
		obs_source_release(strong);
		return strong != nullptr;
	}
	// A showing reference of the test's own.
	void incShowing() const
	{
		obs_source_t *strong = ref();
		obs_source_inc_showing(strong);
		obs_source_release(strong);
	}
	void decShowing() const
	{
		obs_source_t *strong = ref();
		obs_source_dec_showing(strong);
		obs_source_release(strong);
	}
	bool showing() const
	{
		obs_source_t *strong = ref();
		const bool result = obs_source_showing(strong);
		obs_source_release(strong);
		return result;
	}

	SolidColorSource fill;

private:
	obs_source_t *scene = nullptr;
	obs_weak_source_t *weak = nullptr;
};

// An expected rectangle of the surface: the bars' background or the picture.
struct Band {
	QRect rect;
	bool picture;
};

std::string hex(QRgb value)
{
	std::ostringstream out;
	out << '#' << std::hex << std::setw(6) << std::setfill('0') << (value & 0xffffff);
	return out.str();
}

// Every pixel of each band against its colour; empty when all match.
std::string mismatches(const QImage &image, const std::vector<Band> &bands, QRgb picture)
{
	std::ostringstream out;
	for (const Band &band : bands) {
		const QRgb expected = band.picture ? picture : background;
		int wrong = 0;
		QPoint first;
		QRgb firstValue = 0;
		for (int y = band.rect.top(); y <= band.rect.bottom(); ++y) {
			for (int x = band.rect.left(); x <= band.rect.right(); ++x) {
				const QRgb value = image.valid(x, y) ? image.pixel(x, y) : 0;
				if (value == expected)
					continue;
				if (wrong++ == 0) {
					first = {x, y};
					firstValue = value;
				}
			}
		}
		if (wrong)
			out << (band.picture ? "picture" : "background") << " band (" << band.rect.x() << ", "
			    << band.rect.y() << ", " << band.rect.width() << ", " << band.rect.height()
			    << "): " << wrong << " pixels differ from " << hex(expected) << ", the first at ("
			    << first.x() << ", " << first.y() << ") is " << hex(firstValue) << "\n";
	}
	return out.str();
}

QRgb opaque(uint32_t rgb)
{
	return 0xff000000u | rgb;
}

class RealPreviewSurface : public ::testing::Test {
protected:
	void SetUp() override
	{
		obs = RealObs::current();
		ASSERT_NE(obs, nullptr);
		ASSERT_TRUE(grabber.isOpen()) << "cannot open a second connection to the X server";
		window = std::make_unique<QWidget>();
		window->setWindowTitle("real libobs preview surface");
		window->setGeometry(0, 0, 640, 400);
	}

	void TearDown() override { window.reset(); }

	PreviewSurface *addSurface(QSize size)
	{
		auto *surface = new PreviewSurface(window.get());
		surface->setGeometry(QRect(QPoint(20, 20), size));
		return surface;
	}

	void showWindow()
	{
		window->show();
		ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
		ASSERT_EQ(window->devicePixelRatioF(), 1.0);
	}

	// Frame by frame until the X server shows the expected bands or time runs
	// out; returns what it showed last, saved to a file when it does not match.
	std::string settledMismatches(PreviewSurface *surface, const std::vector<Band> &bands, QRgb picture)
	{
		std::string differences = "no frame was grabbed";
		QImage image;
		for (int frame = 0; frame < settleFrames; ++frame) {
			if (!obs->waitFrames(1))
				return "the graphics thread stalled";
			image = grabber.grab(surface->winId());
			if (image.size() != surface->size())
				return "the X server shows the surface at another size";
			differences = mismatches(image, bands, picture);
			if (differences.empty())
				return differences;
		}
		const QString file = QString("real_libobs_%1.png")
					     .arg(::testing::UnitTest::GetInstance()->current_test_info()->name())
					     .replace('/', '_');
		image.save(file);
		return differences + "(saved as " + file.toStdString() + ")";
	}

	std::string showsPictureOnly(PreviewSurface *surface, uint32_t rgb)
	{
		return settledMismatches(surface, {{surface->rect(), true}}, opaque(rgb));
	}

	// Waits for the graphics thread to draw the source again.
	bool drawsAgain(const SolidColorSource &source)
	{
		const uint64_t before = source.renders();
		for (int frame = 0; frame < settleFrames; ++frame) {
			if (!obs->waitFrames(1))
				return false;
			if (source.renders() > before)
				return true;
		}
		return false;
	}

	// True when the source is not drawn at all for several whole frames.
	bool staysUndrawn(const SolidColorSource &source)
	{
		const uint64_t before = source.renders();
		return obs->waitFrames(5) && source.renders() == before;
	}

	static std::string uniqueName(const char *stem)
	{
		static int next = 0;
		return std::string(stem) + " " + std::to_string(++next);
	}

	RealObs *obs = nullptr;
	ScreenGrab grabber;
	std::unique_ptr<QWidget> window;
};

/* ---- Fit ------------------------------------------------------------------ */

struct FitCase {
	const char *name;
	QSize size;
	std::vector<Band> bands;
};

void PrintTo(const FitCase &fit, std::ostream *out)
{
	*out << fit.name;
}

const std::vector<FitCase> fitCases = {
	{"LetterBoxed300x200",
	 {300, 200},
	 {{{0, 0, 300, 16}, false}, {{0, 16, 300, 168}, true}, {{0, 184, 300, 16}, false}}},
	{"PillarBoxed301x100",
	 {301, 100},
	 {{{0, 0, 62, 100}, false}, {{62, 0, 177, 100}, true}, {{239, 0, 62, 100}, false}}},
};

class RealPreviewSurfaceFit : public RealPreviewSurface, public ::testing::WithParamInterface<FitCase> {};

TEST_P(RealPreviewSurfaceFit, ShowsTheCanvasCentredWithBackgroundBars)
{
	const FitCase &fit = GetParam();
	ColourScene scene(uniqueName("Fit"), green);
	PreviewSurface *surface = addSurface(fit.size);
	surface->setSource(scene.ref(), false);
	showWindow();

	EXPECT_EQ(settledMismatches(surface, fit.bands, opaque(green)), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealPreviewSurfaceFit, ::testing::ValuesIn(fitCases),
			 [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

// A shown surface resized: the host takes the new display size.
TEST_F(RealPreviewSurface, RefitsAfterEachResize)
{
	ColourScene scene(uniqueName("Resize"), green);
	PreviewSurface *surface = addSurface(sixthOfCanvas);
	surface->setSource(scene.ref(), false);
	showWindow();
	ASSERT_EQ(showsPictureOnly(surface, green), "");

	for (const FitCase &fit : fitCases) {
		SCOPED_TRACE(fit.name);
		surface->resize(fit.size);
		EXPECT_EQ(settledMismatches(surface, fit.bands, opaque(green)), "");
	}
}

/* ---- Threads -------------------------------------------------------------- */

TEST_F(RealPreviewSurface, IsDrawnOnTheHostsGraphicsThreadOnly)
{
	ColourScene scene(uniqueName("Thread"), green);
	PreviewSurface *surface = addSurface(sixthOfCanvas);
	surface->setSource(scene.ref(), false);
	showWindow();

	ASSERT_TRUE(drawsAgain(scene.fill));
	ASSERT_TRUE(drawsAgain(scene.fill));
	EXPECT_NE(obs->graphicsThread(), std::this_thread::get_id());
	EXPECT_EQ(scene.fill.rendersOffGraphicsThread(), 0u);
}

/* ---- Visibility ----------------------------------------------------------- */

// Hiding the surface itself, or the window around it.
enum class Hidden { Surface, Window };

void PrintTo(Hidden hidden, std::ostream *out)
{
	*out << (hidden == Hidden::Surface ? "Surface" : "Window");
}

class RealPreviewSurfaceHide : public RealPreviewSurface, public ::testing::WithParamInterface<Hidden> {};

TEST_P(RealPreviewSurfaceHide, StopsDrawingAndShowingWhileHidden)
{
	ColourScene scene(uniqueName("Hide"), green);
	PreviewSurface *surface = addSurface(sixthOfCanvas);
	surface->setSource(scene.ref(), false);
	showWindow();
	ASSERT_EQ(showsPictureOnly(surface, green), "");
	EXPECT_TRUE(scene.showing());
	EXPECT_TRUE(obs_source_showing(scene.fill.source()));

	QWidget *hidden = GetParam() == Hidden::Surface ? static_cast<QWidget *>(surface) : window.get();
	hidden->hide();
	EXPECT_FALSE(scene.showing());
	EXPECT_FALSE(obs_source_showing(scene.fill.source()));
	// A frame already under way may still finish; none after it draws.
	ASSERT_TRUE(obs->waitFrames(1));
	EXPECT_TRUE(staysUndrawn(scene.fill)) << "the hidden surface was still drawn";

	hidden->show();
	if (hidden == window.get()) {
		ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
	}
	EXPECT_TRUE(scene.showing());
	EXPECT_TRUE(obs_source_showing(scene.fill.source()));
	EXPECT_TRUE(drawsAgain(scene.fill));
	EXPECT_EQ(showsPictureOnly(surface, green), "");
}

INSTANTIATE_TEST_SUITE_P(Widgets, RealPreviewSurfaceHide, ::testing::Values(Hidden::Surface, Hidden::Window),
			 [](const ::testing::TestParamInfo<Hidden> &info) {
				 return ::testing::PrintToString(info.param);
			 });

/* ---- Teardown ------------------------------------------------------------- */

TEST_F(RealPreviewSurface, NeverDrawsAfterDestroyDisplayAndHoldsNoReference)
{
	ColourScene scene(uniqueName("Destroy"), green);
	PreviewSurface *surface = addSurface(sixthOfCanvas);
	surface->setSource(scene.ref(), false);
	showWindow();
	ASSERT_TRUE(drawsAgain(scene.fill));

	surface->destroyDisplay();
	// The callback is removed before destroyDisplay returns: not even the frame
	// under way may draw the scene any more.
	const uint64_t rendersAtDestroy = scene.fill.renders();
	EXPECT_FALSE(scene.showing());
	EXPECT_FALSE(obs_source_showing(scene.fill.source()));
	ASSERT_TRUE(obs->waitFrames(5));
	EXPECT_EQ(scene.fill.renders(), rendersAtDestroy);
	// The test's own reference was the last one.
	scene.dropOwnReference();
	EXPECT_FALSE(scene.alive()) << "the surface still holds a reference after destroyDisplay";

	// A scene bound afterwards is never drawn, whatever the widget goes through:
	// the callback is gone and no display is created again.
	ColourScene later(uniqueName("Destroy"), magenta);
	surface->setSource(later.ref(), false);
	surface->hide();
	surface->show();
	surface->resize(400, 240);
	surface->update();
	QApplication::processEvents();
	ASSERT_TRUE(obs->waitFrames(5));
	EXPECT_EQ(later.fill.renders(), 0u) << "the draw callback still ran after destroyDisplay";
}

/* ---- Rebinding ------------------------------------------------------------ */

// Thousands of rebinds between two scenes while the graphics thread draws
// them. The test holds a showing reference of its own on both scenes: had the
// surface ever dropped one it did not take, the test's would be gone.
TEST_F(RealPreviewSurface, RebindsThousandsOfTimesWhileDrawingWithBalancedCounts)
{
	ColourScene first(uniqueName("Rebind"), green);
	ColourScene second(uniqueName("Rebind"), magenta);
	first.incShowing();
	second.incShowing();
	PreviewSurface *surface = addSurface(sixthOfCanvas);
	surface->setSource(first.ref(), false);
	showWindow();
	ASSERT_TRUE(drawsAgain(first.fill));

	// Until both scenes have been drawn many times in between.
	constexpr int minimumRebinds = 5000;
	constexpr uint64_t minimumFrames = 20;
	const uint64_t firstBefore = first.fill.renders();
	const uint64_t secondBefore = second.fill.renders();
	QElapsedTimer elapsed;
	elapsed.start();
	int rebinds = 0;
	while (rebinds < minimumRebinds || first.fill.renders() < firstBefore + minimumFrames ||
	       second.fill.renders() < secondBefore + minimumFrames) {
		const ColourScene &next = rebinds % 2 ? first : second;
		surface->setSource(next.ref(), false);
		++rebinds;
		if (elapsed.hasExpired(60000))
			break;
	}
	RecordProperty("rebinds", rebinds);
	EXPECT_GE(rebinds, minimumRebinds);
	EXPECT_GE(first.fill.renders(), firstBefore + minimumFrames);
	EXPECT_GE(second.fill.renders(), secondBefore + minimumFrames);
	EXPECT_EQ(first.fill.rendersOffGraphicsThread() + second.fill.rendersOffGraphicsThread(), 0u);

	// The last binding is what the host shows.
	surface->setSource(second.ref(), false);
	EXPECT_EQ(showsPictureOnly(surface, magenta), "");

	surface->destroyDisplay();
	EXPECT_TRUE(first.showing()) << "the surface dropped a showing reference it did not hold";
	EXPECT_TRUE(second.showing()) << "the surface dropped a showing reference it did not hold";
	first.decShowing();
	second.decShowing();
	EXPECT_FALSE(first.showing()) << "the surface left a showing reference behind";
	EXPECT_FALSE(second.showing()) << "the surface left a showing reference behind";
	EXPECT_FALSE(obs_source_showing(first.fill.source()));
	EXPECT_FALSE(obs_source_showing(second.fill.source()));

	// Every reference taken along the way was given back.
	first.dropOwnReference();
	second.dropOwnReference();
	EXPECT_FALSE(first.alive()) << "a reference taken while rebinding was never released";
	EXPECT_FALSE(second.alive()) << "a reference taken while rebinding was never released";
}

// Each rebind hands the surface the only reference to a fresh scene, so the
// replaced scene dies wherever its last reference goes: on this thread, or on
// the graphics thread when a frame is still drawing it.
TEST_F(RealPreviewSurface, ReplacedScenesDieWhereverTheirLastReferenceGoes)
{
	SolidColorSource fill("Shared fill", green);
	PreviewSurface *surface = addSurface(sixthOfCanvas);
	showWindow();

	std::vector<obs_weak_source_t *> replaced;
	const uint64_t rendersBefore = fill.renders();
	QElapsedTimer elapsed;
	elapsed.start();
	while (replaced.size() < 1000 || fill.renders() < rendersBefore + 20) {
		obs_scene_t *scene = obs_scene_create(uniqueName("Fresh").c_str());
		obs_scene_add(scene, fill.source());
		replaced.push_back(obs_source_get_weak_source(obs_scene_get_source(scene)));
		surface->setSource(obs_scene_get_source(scene), false);
		if (elapsed.hasExpired(60000))
			break;
	}
	EXPECT_GE(fill.renders(), rendersBefore + 20);
	EXPECT_EQ(showsPictureOnly(surface, green), "");

	surface->destroyDisplay();
	size_t survivors = 0;
	for (obs_weak_source_t *weak : replaced) {
		obs_source_t *strong = obs_weak_source_get_source(weak);
		survivors += strong != nullptr;
		obs_source_release(strong);
		obs_weak_source_release(weak);
	}
	EXPECT_EQ(survivors, 0u);
	EXPECT_FALSE(obs_source_showing(fill.source()));
}

} // namespace

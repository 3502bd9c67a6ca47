// What the surface draws: the picture fitted into the display, centred, with
// bars of the background colour, checked pixel by pixel on the rendered frame.
#include "SurfaceTest.hpp"

#include <obs.h>

#include <ostream>

namespace {

constexpr QRgb sceneColor = 0xff2e86de;
constexpr QRgb programColor = 0xffd35400;

struct Fit {
	const char *name;
	QSize display;
	QSize source;
	QRect viewport;

	friend void PrintTo(const Fit &value, std::ostream *out) { *out << value.name; }
};

const Fit fits[] = {
	{"WideSourceBarsAboveAndBelow", {300, 200}, {1920, 1080}, {0, 16, 300, 168}},
	{"WideSourceBarsLeftAndRight", {301, 100}, {1920, 1080}, {62, 0, 177, 100}},
	{"TallSourceBarsLeftAndRight", {200, 300}, {1080, 1920}, {16, 0, 168, 300}},
	{"ExactFitNoBars", {192, 108}, {1920, 1080}, {0, 0, 192, 108}},
};

class SurfaceFit : public SurfaceTest, public ::testing::WithParamInterface<Fit> {};

TEST_P(SurfaceFit, SceneIsLetterboxedIntoTheDisplay)
{
	const Fit &fit = GetParam();
	obs_source_t *scene = makeScene("Fitted", fit.source.width(), fit.source.height(), sceneColor);
	PreviewSurface *surface = makeSurface(fit.display);
	bind(surface, scene);

	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	EXPECT_TRUE(letterboxed(renderOnce(display), fit.viewport, sceneColor));

	const standin::DrawRecord draw = standin::displayInfo(display).lastDraw;
	EXPECT_EQ(draw.sourceName, "Fitted");
	EXPECT_FALSE(draw.drewMainTexture);
	EXPECT_EQ(QRect(draw.viewportX, draw.viewportY, draw.viewportWidth, draw.viewportHeight), fit.viewport);
	EXPECT_EQ(draw.orthoLeft, 0.0f);
	EXPECT_EQ(draw.orthoRight, float(fit.source.width()));
	EXPECT_EQ(draw.orthoTop, 0.0f);
	EXPECT_EQ(draw.orthoBottom, float(fit.source.height()));
	EXPECT_EQ(draw.orthoNear, -100.0f);
	EXPECT_EQ(draw.orthoFar, 100.0f);
	EXPECT_TRUE(draw.linearSrgbDuring);
	EXPECT_TRUE(draw.balanced);
}

INSTANTIATE_TEST_SUITE_P(Fits, SurfaceFit, ::testing::ValuesIn(fits),
			 [](const ::testing::TestParamInfo<Fit> &info) { return std::string(info.param.name); });

// The program output is fitted to the canvas, whatever the size of the bound source.
TEST_F(SurfaceTest, ProgramIsFittedToTheCanvas)
{
	obs_source_t *bound = makeScene("Bound", 1920, 1080, sceneColor);
	obs_source_t *program = makeScene("Program", 1000, 1000, programColor);
	obs_set_output_source(0, program);
	standin::setVideoSize(1000, 1000);
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, bound, true);

	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	EXPECT_TRUE(letterboxed(renderOnce(display), QRect(50, 0, 200, 200), programColor));
	const standin::DrawRecord draw = standin::displayInfo(display).lastDraw;
	EXPECT_TRUE(draw.drewMainTexture);
	EXPECT_EQ(draw.sourceName, "");
	EXPECT_EQ(draw.orthoRight, 1000.0f);
	EXPECT_EQ(draw.orthoBottom, 1000.0f);
	EXPECT_TRUE(draw.balanced);
}

// Cases in which the display keeps its background colour.
struct Blank {
	const char *name;
	bool bindScene;
	bool program;
	QSize sourceSize;
	bool videoInfoFails;

	friend void PrintTo(const Blank &value, std::ostream *out) { *out << value.name; }
};

const Blank blanks[] = {
	{"NoSource", false, false, {1920, 1080}, false},
	{"NoSourceInProgramMode", false, true, {1920, 1080}, false},
	{"SourceOfWidthZero", true, false, {0, 1080}, false},
	{"SourceOfHeightZero", true, false, {1920, 0}, false},
	{"ProgramWithoutVideoInfo", true, true, {1920, 1080}, true},
};

class SurfaceBlank : public SurfaceTest, public ::testing::WithParamInterface<Blank> {};

TEST_P(SurfaceBlank, NothingIsDrawn)
{
	const Blank &blank = GetParam();
	obs_source_t *scene = makeScene("Blank", blank.sourceSize.width(), blank.sourceSize.height(), sceneColor);
	obs_set_output_source(0, scene);
	standin::setVideoInfoFails(blank.videoInfoFails);
	PreviewSurface *surface = makeSurface({300, 200});
	surface->setSource(blank.bindScene ? standin::clientRef(scene) : nullptr, blank.program);

	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	EXPECT_TRUE(letterboxed(renderOnce(display), QRect(), 0));
	const standin::DisplayInfo info = standin::displayInfo(display);
	EXPECT_GT(info.callbackInvocations, 0);
	EXPECT_FALSE(info.lastDraw.drewMainTexture);
	EXPECT_EQ(info.lastDraw.sourceName, "");
	EXPECT_TRUE(info.lastDraw.balanced);
}

INSTANTIATE_TEST_SUITE_P(Blanks, SurfaceBlank, ::testing::ValuesIn(blanks),
			 [](const ::testing::TestParamInfo<Blank> &info) { return std::string(info.param.name); });

// The display is sized in device pixels. Only meaningful at a ratio of 1.5: ctest
// runs this suite a second time with QT_SCALE_FACTOR=1.5.
class SurfaceScaled : public SurfaceTest {};

TEST_F(SurfaceScaled, DisplaySizeFollowsTheDevicePixelRatio)
{
	PreviewSurface *surface = makeSurface({161, 91});
	if (surface->devicePixelRatioF() != 1.5)
		GTEST_SKIP() << "needs a device pixel ratio of 1.5 (QT_SCALE_FACTOR=1.5)";
	obs_source_t *scene = makeScene("Scaled", 1920, 1080, sceneColor);
	bind(surface, scene);

	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	standin::DisplayInfo info = standin::displayInfo(display);
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(242, 137));
	EXPECT_TRUE(letterboxed(renderOnce(display), QRect(0, 0, 242, 136), sceneColor));

	surface->resize(200, 101);
	info = standin::displayInfo(display);
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(300, 152));
	EXPECT_TRUE(letterboxed(renderOnce(display), QRect(15, 0, 270, 152), sceneColor));
}

} // namespace

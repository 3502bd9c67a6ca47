// What a preview draws: the picture fitted into the single preview's display,
// or into a picture drawn off screen for the grid, centred, with bars of the
// background colour, checked pixel by pixel on the rendered frame or picture.
#include "OffscreenTest.hpp"

#include <obs.h>

#include <ostream>
#include <string>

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

// The limiting side is filled and the other is cut to whole pixels: 300 wide gives 300 * 1080 /
// 1920 = 168.75, so 168, with (200 - 168) / 2 = 16 above. In the second row the height limits: 100
// * 1920 / 1080 = 177.8, cut to 177, and (301 - 177) / 2 = 62 on the left.
const Fit fits[] = {
	{"WideSourceBarsAboveAndBelow", {300, 200}, {1920, 1080}, {0, 16, 300, 168}},
	{"WideSourceBarsLeftAndRight", {301, 100}, {1920, 1080}, {62, 0, 177, 100}},
	{"TallSourceBarsLeftAndRight", {200, 300}, {1080, 1920}, {16, 0, 168, 300}},
	{"ExactFitNoBars", {192, 108}, {1920, 1080}, {0, 0, 192, 108}},
};

// The draw of a fitted scene: its viewport, projection and colour space.
void expectFitted(const standin::DrawRecord &draw, const Fit &fit)
{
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

std::string fitName(const ::testing::TestParamInfo<Fit> &info)
{
	return info.param.name;
}

class SurfaceFit : public SurfaceTest, public ::testing::WithParamInterface<Fit> {};

TEST_P(SurfaceFit, SceneIsLetterboxedIntoThePicture)
{
	const Fit &fit = GetParam();
	obs_source_t *scene = makeScene("Fitted", fit.source.width(), fit.source.height(), sceneColor);
	PreviewSurface *surface = makeSurface(fit.display);
	bind(surface, scene);

	EXPECT_TRUE(letterboxed(renderOnce(onlyDisplay()), fit.viewport, sceneColor));
	expectFitted(lastDraw(), fit);
}

INSTANTIATE_TEST_SUITE_P(Fits, SurfaceFit, ::testing::ValuesIn(fits), fitName);

// A grid's picture of the display's size in pixels.
class PictureFit : public OffscreenTest, public ::testing::WithParamInterface<Fit> {};

TEST_P(PictureFit, SceneIsLetterboxedIntoThePicture)
{
	const Fit &fit = GetParam();
	obs_source_t *scene = makeScene("Fitted", fit.source.width(), fit.source.height(), sceneColor);
	showOnly({{scene, fit.display}});
	framesToPicture();

	EXPECT_TRUE(letterboxed(pictureOf(scene), fit.viewport, sceneColor));
	expectFitted(lastDraw(), fit);
}

INSTANTIATE_TEST_SUITE_P(Fits, PictureFit, ::testing::ValuesIn(fits), fitName);

// The program output is fitted to the canvas, whatever the size of the bound
// source: on the display, and off screen for a client that asks for it.
void expectProgram(const standin::DrawRecord &draw)
{
	EXPECT_TRUE(draw.drewMainTexture);
	EXPECT_EQ(draw.sourceName, "");
	EXPECT_EQ(draw.orthoRight, 1000.0f);
	EXPECT_EQ(draw.orthoBottom, 1000.0f);
	EXPECT_TRUE(draw.balanced);
}

class SurfacePicture : public SurfaceTest {};

TEST_F(SurfacePicture, ProgramIsFittedToTheCanvas)
{
	obs_source_t *bound = makeScene("Bound", 1920, 1080, sceneColor);
	obs_source_t *program = makeScene("Program", 1000, 1000, programColor);
	obs_set_output_source(0, program);
	standin::setVideoSize(1000, 1000);
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, bound, true);

	EXPECT_TRUE(letterboxed(renderOnce(onlyDisplay()), QRect(50, 0, 200, 200), programColor));
	expectProgram(lastDraw());
}

class OffscreenPicture : public OffscreenTest {};

TEST_F(OffscreenPicture, ProgramIsFittedToTheCanvas)
{
	obs_source_t *bound = makeScene("Bound", 1920, 1080, sceneColor);
	obs_source_t *program = makeScene("Program", 1000, 1000, programColor);
	obs_set_output_source(0, program);
	standin::setVideoSize(1000, 1000);
	Client client;
	client.attach({300, 200}, bound, true);
	framesToPicture();

	EXPECT_TRUE(letterboxed(client.last, QRect(50, 0, 200, 200), programColor));
	expectProgram(lastDraw());
}

// Cases in which nothing is drawn: the display, or the picture, keeps its
// background colour.
struct Blank {
	const char *name;
	bool bindScene;
	bool program;
	QSize sourceSize;
	// Matters only in program mode, where the canvas size to fit comes from the host's video info.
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

void expectNothingDrawn(const standin::DrawRecord &draw)
{
	EXPECT_FALSE(draw.drewMainTexture);
	EXPECT_EQ(draw.sourceName, "");
	EXPECT_TRUE(draw.balanced);
}

std::string blankName(const ::testing::TestParamInfo<Blank> &info)
{
	return info.param.name;
}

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
	expectNothingDrawn(lastDraw());
	EXPECT_GT(standin::displayInfo(display).callbackInvocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Blanks, SurfaceBlank, ::testing::ValuesIn(blanks), blankName);

// Off screen, for a client of the renderer: its picture is all background.
class OffscreenBlank : public OffscreenTest, public ::testing::WithParamInterface<Blank> {};

TEST_P(OffscreenBlank, NothingIsDrawn)
{
	const Blank &blank = GetParam();
	obs_source_t *scene = makeScene("Blank", blank.sourceSize.width(), blank.sourceSize.height(), sceneColor);
	obs_set_output_source(0, scene);
	standin::setVideoInfoFails(blank.videoInfoFails);
	Client client;
	client.attach({300, 200}, blank.bindScene ? scene : nullptr, blank.program);
	framesToPicture();

	EXPECT_EQ(client.last.size(), QSize(300, 200));
	EXPECT_TRUE(letterboxed(client.last, QRect(), 0));
	expectNothingDrawn(lastDraw());
}

INSTANTIATE_TEST_SUITE_P(Blanks, OffscreenBlank, ::testing::ValuesIn(blanks), blankName);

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
	// 161 * 1.5 = 241.5 and 91 * 1.5 = 136.5 round up to 242 x 137. The picture is then 242 * 1080
	// / 1920 = 136.1 high, cut to 136, and the one spare row falls below it, since 1 / 2 is 0 in
	// whole pixels.
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(242, 137));
	EXPECT_TRUE(letterboxed(renderOnce(display), QRect(0, 0, 242, 136), sceneColor));

	surface->resize(200, 101);
	// The info is a copy, so it is read again after the resize. 101 * 1.5 = 151.5 gives 152, and
	// 152 * 1920 / 1080 = 270.2 gives 270, with (300 - 270) / 2 = 15 on the left.
	info = standin::displayInfo(display);
	EXPECT_EQ(QSize(int(info.width), int(info.height)), QSize(300, 152));
	EXPECT_TRUE(letterboxed(renderOnce(display), QRect(15, 0, 270, 152), sceneColor));
}

} // namespace

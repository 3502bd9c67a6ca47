// What the surface draws: the picture fitted into the display, centred, with
// bars of the background colour, checked pixel by pixel on the rendered frame.
#include "SurfaceTest.hpp"

#include <obs.h>

#include <ostream>
#include <string>
#include <tuple>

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

using Picture = PreviewSurface::Picture;
const Picture pictures[] = {Picture::HostDisplay, Picture::Offscreen};

std::string pictureName(Picture picture)
{
	return picture == Picture::Offscreen ? "Offscreen" : "OnDisplay";
}

class SurfaceFit : public SurfaceTest, public ::testing::WithParamInterface<std::tuple<Fit, Picture>> {};

TEST_P(SurfaceFit, SceneIsLetterboxedIntoThePicture)
{
	const auto &[fit, picture] = GetParam();
	obs_source_t *scene = makeScene("Fitted", fit.source.width(), fit.source.height(), sceneColor);
	PreviewSurface *surface = makeSurface(fit.display, true, picture);
	bind(surface, scene);

	// The picture is taken first, since lastDraw can only report a draw that has happened.
	EXPECT_TRUE(letterboxed(shownPicture(surface), fit.viewport, sceneColor));
	const standin::DrawRecord draw = lastDraw();
	EXPECT_EQ(draw.sourceName, "Fitted");
	EXPECT_FALSE(draw.drewMainTexture);
	EXPECT_EQ(QRect(draw.viewportX, draw.viewportY, draw.viewportWidth, draw.viewportHeight), fit.viewport);
	// The projection spans the source in its own pixels, 1920 x 1080 in the first row, so the
	// scaling down to 300 x 168 comes from the viewport alone.
	EXPECT_EQ(draw.orthoLeft, 0.0f);
	EXPECT_EQ(draw.orthoRight, float(fit.source.width()));
	EXPECT_EQ(draw.orthoTop, 0.0f);
	EXPECT_EQ(draw.orthoBottom, float(fit.source.height()));
	EXPECT_EQ(draw.orthoNear, -100.0f);
	EXPECT_EQ(draw.orthoFar, 100.0f);
	EXPECT_TRUE(draw.linearSrgbDuring);
	EXPECT_TRUE(draw.balanced);
}

// Four fits times two ways of drawing make eight tests; both ways must give the same viewport.
INSTANTIATE_TEST_SUITE_P(Fits, SurfaceFit, ::testing::Combine(::testing::ValuesIn(fits), ::testing::ValuesIn(pictures)),
			 [](const ::testing::TestParamInfo<std::tuple<Fit, Picture>> &info) {
				 return std::string(std::get<0>(info.param).name) + pictureName(std::get<1>(info.param));
			 });

class SurfacePicture : public SurfaceTest, public ::testing::WithParamInterface<Picture> {};

// The program output is fitted to the canvas, whatever the size of the bound source.
TEST_P(SurfacePicture, ProgramIsFittedToTheCanvas)
{
	obs_source_t *bound = makeScene("Bound", 1920, 1080, sceneColor);
	obs_source_t *program = makeScene("Program", 1000, 1000, programColor);
	// The program scene differs from the bound one in size and colour, so drawing the wrong one
	// would show in the pixels.
	obs_set_output_source(0, program);
	standin::setVideoSize(1000, 1000);
	PreviewSurface *surface = makeSurface({300, 200}, true, GetParam());
	bind(surface, bound, true);

	// A square canvas in 300 x 200 gives 200 x 200 with (300 - 200) / 2 = 50 on each side. Fitted
	// to the bound 1920 x 1080 instead, it would be 300 x 168 at y 16.
	EXPECT_TRUE(letterboxed(shownPicture(surface), QRect(50, 0, 200, 200), programColor));
	const standin::DrawRecord draw = lastDraw();
	EXPECT_TRUE(draw.drewMainTexture);
	EXPECT_EQ(draw.sourceName, "");
	EXPECT_EQ(draw.orthoRight, 1000.0f);
	EXPECT_EQ(draw.orthoBottom, 1000.0f);
	EXPECT_TRUE(draw.balanced);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SurfacePicture, ::testing::ValuesIn(pictures),
			 [](const ::testing::TestParamInfo<Picture> &info) { return pictureName(info.param); });

// Cases in which the display keeps its background colour.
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

class SurfaceBlank : public SurfaceTest, public ::testing::WithParamInterface<std::tuple<Blank, Picture>> {};

TEST_P(SurfaceBlank, NothingIsDrawn)
{
	const auto &[blank, picture] = GetParam();
	obs_source_t *scene = makeScene("Blank", blank.sourceSize.width(), blank.sourceSize.height(), sceneColor);
	obs_set_output_source(0, scene);
	standin::setVideoInfoFails(blank.videoInfoFails);
	PreviewSurface *surface = makeSurface({300, 200}, true, picture);
	surface->setSource(blank.bindScene ? standin::clientRef(scene) : nullptr, blank.program);

	// An empty viewport means that no pixel belongs to the picture, so the colour passed here
	// plays no part.
	EXPECT_TRUE(letterboxed(shownPicture(surface), QRect(), 0));
	const standin::DrawRecord draw = lastDraw();
	EXPECT_FALSE(draw.drewMainTexture);
	EXPECT_EQ(draw.sourceName, "");
	EXPECT_TRUE(draw.balanced);
	// An offscreen surface has no host display. Where there is one, its callback must have run,
	// which tells a frame left blank on purpose from one never drawn.
	if (obs_display_t *display = onlyDisplay()) {
		EXPECT_GT(standin::displayInfo(display).callbackInvocations, 0);
	}
}

INSTANTIATE_TEST_SUITE_P(Blanks, SurfaceBlank, ::testing::Combine(::testing::ValuesIn(blanks), ::testing::ValuesIn(pictures)),
			 [](const ::testing::TestParamInfo<std::tuple<Blank, Picture>> &info) {
				 return std::string(std::get<0>(info.param).name) + pictureName(std::get<1>(info.param));
			 });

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

// Off screen the texture is drawn at the size in device pixels, and Qt paints
// it pixel for pixel.
TEST_F(SurfaceScaled, OffscreenPictureFollowsTheDevicePixelRatio)
{
	PreviewSurface *surface = makeSurface({161, 91}, true, Picture::Offscreen);
	if (surface->devicePixelRatioF() != 1.5)
		GTEST_SKIP() << "needs a device pixel ratio of 1.5 (QT_SCALE_FACTOR=1.5)";
	obs_source_t *scene = makeScene("Scaled", 1920, 1080, sceneColor);
	bind(surface, scene);

	const QImage shown = shownPicture(surface);
	EXPECT_EQ(shown.size(), QSize(242, 137));
	EXPECT_TRUE(letterboxed(shown, QRect(0, 0, 242, 136), sceneColor));
	const std::vector<standin::OffscreenRenderInfo> renders = standin::offscreenRenders();
	// With a single surface the shared texture is exactly as large as its picture, so nothing is
	// scaled between the texture and the widget.
	ASSERT_EQ(renders.size(), 1u);
	EXPECT_EQ(QSize(int(renders[0].width), int(renders[0].height)), QSize(242, 137));
}

} // namespace

// What the software renderer puts into a display's frame: the background, a
// source through the callback's projection and viewport, the program output.

#include "GraphicsFixture.hpp"

namespace {

// The red, green and blue bytes differ, so a swap of channels would show in the comparison.
constexpr uint32_t kSceneColor = 0xff2e86de;

class DisplayRendering : public GraphicsFixture {};

TEST_F(DisplayRendering, ClearsTheFrameToTheBackgroundColour)
{
	// Background colours are read with red in the lowest byte.
	struct Case {
		uint32_t background;
		QRgb pixel;
	};
	// Grey reads the same in either byte order. 0xff0000ff has its 0xff in the lowest byte and
	// must turn out red, and 0x80402010 gives red 0x10, green 0x20 and blue 0x40 under alpha 0x80.
	const Case cases[] = {
		{0xff181818, qRgb(0x18, 0x18, 0x18)},
		{0xff0000ff, qRgb(0xff, 0x00, 0x00)},
		{0xffff0000, qRgb(0x00, 0x00, 0xff)},
		{0x80402010, qRgba(0x10, 0x20, 0x40, 0x80)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.background);
		obs_display_t *display = createDisplay(40, 30, c.background);
		ASSERT_NE(display, nullptr);
		standin::renderFrame();
		const QImage frame = standin::displayFrame(display);
		EXPECT_EQ(frame.size(), QSize(40, 30));
		EXPECT_TRUE(frameShows(frame, QRect(), 0, c.pixel));
		destroyDisplay(display);
	}
}

TEST_F(DisplayRendering, BackgroundColourCanBeChanged)
{
	obs_display_t *display = createDisplay(16, 16);
	obs_display_set_background_color(display, 0xff00ff00);
	standin::renderFrame();
	EXPECT_TRUE(frameShows(standin::displayFrame(display), QRect(), 0, qRgb(0, 0xff, 0)));
}

TEST_F(DisplayRendering, SourceLandsInTheViewportThroughTheProjection)
{
	struct Case {
		const char *name;
		QSize display;
		QSize source;
		// Right and bottom edge of the projection, whose left and top are 0.
		QSizeF ortho;
		QRect viewport;
		QRect expected;
	};
	// The drawn size is source / ortho * viewport size, placed at the viewport's corner: 1920 /
	// 3840 * 200 gives 100 columns. The fits round down, 300 * 1080 / 1920 = 168.75 to 168, which
	// leaves (200 - 168) / 2 = 16 rows above. For the centres, 27 / 100 * 10 = 2.7 reaches past
	// 0.5, 1.5 and 2.5, while 4 / 100 * 10 = 0.4 misses the first one.
	const Case cases[] = {
		// Letter-boxed fits of a 1920 x 1080 scene.
		{"bars above and below", {300, 200}, {1920, 1080}, {1920, 1080}, {0, 16, 300, 168}, {0, 16, 300, 168}},
		{"bars left and right", {301, 100}, {1920, 1080}, {1920, 1080}, {62, 0, 177, 100}, {62, 0, 177, 100}},
		// A projection twice the source's size: the source covers the top-left quarter.
		{"source smaller than projection",
		 {200, 100},
		 {1920, 1080},
		 {3840, 2160},
		 {0, 0, 200, 100},
		 {0, 0, 100, 50}},
		// A source larger than the projection is clipped to the viewport.
		{"clipped to viewport", {200, 100}, {1920, 1080}, {960, 540}, {20, 10, 100, 50}, {20, 10, 100, 50}},
		// Edges between pixels: a pixel is covered when its centre is (2.7 covers 0, 1 and 2).
		{"pixel centres decide", {10, 10}, {27, 27}, {100, 100}, {0, 0, 10, 10}, {0, 0, 3, 3}},
		{"no centre covered", {10, 10}, {4, 4}, {100, 100}, {0, 0, 10, 10}, {}},
		// A viewport reaching past the frame is clipped to the frame.
		{"clipped to frame", {100, 100}, {100, 100}, {100, 100}, {50, 50, 100, 100}, {50, 50, 50, 50}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The callback is removed before the pass ends and the scene is released, so no frame can
		// render a source that is already gone.
		HostScene scene("Scene", c.source.width(), c.source.height(), kSceneColor);
		FitDraw draw;
		draw.source = scene.get();
		draw.orthoRight = static_cast<float>(c.ortho.width());
		draw.orthoBottom = static_cast<float>(c.ortho.height());
		draw.viewport = c.viewport;
		obs_display_t *display = createDisplay(c.display.width(), c.display.height());
		obs_display_add_draw_callback(display, FitDraw::draw, &draw);
		standin::renderFrame();
		EXPECT_TRUE(frameShows(standin::displayFrame(display), c.expected, kSceneColor, 0xff181818));
		obs_display_remove_draw_callback(display, FitDraw::draw, &draw);
		destroyDisplay(display);
	}
}

TEST_F(DisplayRendering, RecordsTheLastDraw)
{
	HostScene scene("Recorded", 1920, 1080, kSceneColor);
	FitDraw draw;
	draw.source = scene.get();
	// The projection keeps FitDraw's default of 1920 x 1080, which is the size of the scene.
	draw.viewport = QRect(0, 16, 300, 168);
	obs_display_t *display = createDisplay(300, 200);
	obs_display_add_draw_callback(display, FitDraw::draw, &draw);
	standin::renderFrame();

	const standin::DisplayInfo info = standin::displayInfo(display);
	const standin::DrawRecord &record = info.lastDraw;
	EXPECT_EQ(QRect(record.viewportX, record.viewportY, record.viewportWidth, record.viewportHeight),
		  QRect(0, 16, 300, 168));
	EXPECT_EQ(record.orthoLeft, 0.0f);
	EXPECT_EQ(record.orthoRight, 1920.0f);
	EXPECT_EQ(record.orthoTop, 0.0f);
	EXPECT_EQ(record.orthoBottom, 1080.0f);
	EXPECT_EQ(record.orthoNear, -100.0f);
	EXPECT_EQ(record.orthoFar, 100.0f);
	EXPECT_EQ(record.sourceName, "Recorded");
	EXPECT_FALSE(record.drewMainTexture);
	// Linear sRGB is back off when the callback ends, so the record has to be taken at the render
	// call.
	EXPECT_TRUE(record.linearSrgbDuring);
	EXPECT_TRUE(record.balanced);
	EXPECT_EQ(info.framesRendered, 1);
	EXPECT_EQ(info.callbackInvocations, 1);
	obs_display_remove_draw_callback(display, FitDraw::draw, &draw);
}

TEST_F(DisplayRendering, UnbalancedDrawsAreRecordedAsSuch)
{
	struct Case {
		const char *name;
		std::function<void()> body;
		bool balanced;
	};
	// In the last case the inner call turns linear sRGB on and returns the state before it, which
	// the outer call puts back.
	const Case cases[] = {
		{"matched pushes and pops",
		 [] {
			 gs_viewport_push();
			 gs_projection_push();
			 gs_projection_pop();
			 gs_viewport_pop();
		 },
		 true},
		{"viewport left pushed", [] { gs_viewport_push(); }, false},
		{"projection left pushed", [] { gs_projection_push(); }, false},
		{"pop without push", [] { gs_viewport_pop(); }, false},
		{"pop then push",
		 [] {
			 // The depth ends where it began, so comparing the depths at the start and the end
			 // would miss this; the draw is unbalanced because nothing was pushed before the pop.
			 gs_projection_pop();
			 gs_projection_push();
		 },
		 false},
		{"linear sRGB left on", [] { gs_set_linear_srgb(true); }, false},
		{"linear sRGB restored", [] { gs_set_linear_srgb(gs_set_linear_srgb(true)); }, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DrawFunction draw{[&](uint32_t, uint32_t) { c.body(); }};
		obs_display_t *display = createDisplay(20, 20);
		obs_display_add_draw_callback(display, DrawFunction::draw, &draw);
		standin::renderFrame();
		EXPECT_EQ(standin::displayInfo(display).lastDraw.balanced, c.balanced);
		obs_display_remove_draw_callback(display, DrawFunction::draw, &draw);
		destroyDisplay(display);
	}
}

TEST_F(DisplayRendering, GraphicsStateIsTheDisplaysAtEveryDraw)
{
	// Every frame starts from the display's own viewport and projection and linear sRGB off.
	std::vector<gs_rect> viewports;
	std::vector<bool> linear;
	DrawFunction draw{[&](uint32_t, uint32_t) {
		gs_rect rect;
		gs_get_viewport(&rect);
		viewports.push_back(rect);
		linear.push_back(gs_get_linear_srgb());
		// Left changed on purpose without a push, so the second frame would see 1, 2, 3, 4 and
		// linear sRGB on if the state carried over.
		gs_set_viewport(1, 2, 3, 4);
		gs_set_linear_srgb(true);
	}};
	obs_display_t *display = createDisplay(64, 48);
	obs_display_add_draw_callback(display, DrawFunction::draw, &draw);
	standin::renderFrame();
	standin::renderFrame();
	ASSERT_EQ(viewports.size(), 2u);
	for (size_t i = 0; i < viewports.size(); ++i) {
		EXPECT_EQ(QRect(viewports[i].x, viewports[i].y, viewports[i].cx, viewports[i].cy), QRect(0, 0, 64, 48));
		EXPECT_FALSE(linear[i]);
	}
	obs_display_remove_draw_callback(display, DrawFunction::draw, &draw);
}

class MainTexture : public GraphicsFixture {
protected:
	void TearDown() override
	{
		// The output source, the canvas size and the failure switch are global and would carry
		// over into the next test.
		obs_set_output_source(0, nullptr);
		standin::setVideoSize(1920, 1080);
		standin::setVideoInfoFails(false);
		GraphicsFixture::TearDown();
	}
};

TEST_F(MainTexture, IsTheCanvasSizedProgramOutput)
{
	struct Case {
		const char *name;
		QSize canvas;
		QSize scene; // empty: no program scene
		QSizeF ortho;
		bool videoInfoFails;
		QRect expected; // in a 320 x 180 display with the viewport on all of it
	};
	// A scene 640 wide on a canvas of 1280 covers 640 / 1280 * 320 = 160 columns. In the cut case
	// the canvas gives 1280 / 2560 * 320 = 160 columns, where the scene's own width would give
	// 1920 / 2560 * 320 = 240.
	const Case cases[] = {
		{"scene fills the canvas", {1280, 720}, {1280, 720}, {1280, 720}, false, {0, 0, 320, 180}},
		{"scene smaller than the canvas", {1280, 720}, {640, 360}, {1280, 720}, false, {0, 0, 160, 90}},
		// Through a projection twice the canvas: the canvas, not the larger scene, sets the extent.
		{"scene larger than the canvas is cut",
		 {1280, 720},
		 {1920, 1080},
		 {2560, 1440},
		 false,
		 {0, 0, 160, 90}},
		{"no program scene", {1920, 1080}, {}, {1920, 1080}, false, {}},
		{"no video", {1920, 1080}, {1920, 1080}, {1920, 1080}, true, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		standin::setVideoSize(c.canvas.width(), c.canvas.height());
		standin::setVideoInfoFails(c.videoInfoFails);
		std::unique_ptr<HostScene> scene;
		// A default QSize is -1 x -1 and so counts as empty, which leaves the output without a
		// source.
		if (!c.scene.isEmpty())
			scene = std::make_unique<HostScene>("Program", c.scene.width(), c.scene.height(), kSceneColor);
		obs_set_output_source(0, scene ? scene->get() : nullptr);

		FitDraw draw;
		draw.mainTexture = true;
		draw.orthoRight = static_cast<float>(c.ortho.width());
		draw.orthoBottom = static_cast<float>(c.ortho.height());
		draw.viewport = QRect(0, 0, 320, 180);
		obs_display_t *display = createDisplay(320, 180);
		obs_display_add_draw_callback(display, FitDraw::draw, &draw);
		standin::renderFrame();
		EXPECT_TRUE(frameShows(standin::displayFrame(display), c.expected, kSceneColor, 0xff181818));
		const standin::DrawRecord record = standin::displayInfo(display).lastDraw;
		// Expected in the two cases without a picture as well: the record notes the call, not what
		// it put into the frame.
		EXPECT_TRUE(record.drewMainTexture);
		EXPECT_EQ(record.sourceName, "");
		obs_display_remove_draw_callback(display, FitDraw::draw, &draw);
		destroyDisplay(display);
		// Taken off the output before the scene is released at the end of the pass.
		obs_set_output_source(0, nullptr);
	}
}

TEST_F(DisplayRendering, GraphicsCallsOutsideADrawAreViolations)
{
	gs_viewport_push();
	gs_ortho(0, 1, 0, 1, -1, 1);
	EXPECT_FALSE(gs_set_linear_srgb(true));
	// One for each of the three calls above; the linear sRGB call also reports off as the previous
	// state.
	EXPECT_EQ(standin::displayViolations(), 3);
}

} // namespace

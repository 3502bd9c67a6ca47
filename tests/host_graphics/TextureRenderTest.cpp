// Texture renders as the host's behave: one draw from begin to end until the
// next reset, the picture kept meanwhile and read back through a stage
// surface; each source drawn into one is recorded with the references the
// client held as it was drawn.

#include "GraphicsFixture.hpp"

#include <graphics/vec4.h>

namespace {

class TextureRender : public GraphicsFixture {
protected:
	void SetUp() override
	{
		GraphicsFixture::SetUp();
		obs_enter_graphics();
		render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	}

	void TearDown() override
	{
		gs_texrender_destroy(render);
		obs_leave_graphics();
		EXPECT_EQ(standin::outstanding().graphicsObjects, 0);
		GraphicsFixture::TearDown();
	}

	// A draw that clears the whole texture to `argb`, if begin lets it.
	bool drawColour(QRgb argb)
	{
		if (!gs_texrender_begin(render, 8, 4))
			return false;
		vec4 colour;
		vec4_set(&colour, qRed(argb) / 255.0f, qGreen(argb) / 255.0f, qBlue(argb) / 255.0f,
			 qAlpha(argb) / 255.0f);
		gs_clear(GS_CLEAR_COLOR, &colour, 0.0f, 0);
		gs_texrender_end(render);
		return true;
	}

	// The texture's top-left pixel, read back through a stage surface.
	QRgb picture() const
	{
		gs_stagesurf_t *stage = gs_stagesurface_create(8, 4, GS_RGBA);
		gs_stage_texture(stage, gs_texrender_get_texture(render));
		uint8_t *data = nullptr;
		uint32_t linesize = 0;
		QRgb pixel = 0;
		if (gs_stagesurface_map(stage, &data, &linesize)) {
			pixel = qRgba(data[0], data[1], data[2], data[3]);
			gs_stagesurface_unmap(stage);
		}
		gs_stagesurface_destroy(stage);
		return pixel;
	}

	long draws() const
	{
		const std::vector<standin::OffscreenRenderInfo> renders = standin::offscreenRenders();
		return renders.size() == 1 ? renders.front().framesDrawn : -1;
	}

	gs_texrender_t *render = nullptr;
};

TEST_F(TextureRender, DrawsOnceUntilReset)
{
	const QRgb red = qRgb(0xc0, 0x39, 0x2b);
	const QRgb green = qRgb(0x27, 0xae, 0x60);
	EXPECT_TRUE(drawColour(red)) << "a new texture render needs no reset";
	EXPECT_EQ(picture(), red);

	EXPECT_FALSE(drawColour(green)) << "drawn since its last reset";
	EXPECT_EQ(picture(), red) << "a refused begin keeps the picture";
	EXPECT_EQ(draws(), 1);

	gs_texrender_reset(render);
	EXPECT_TRUE(drawColour(green)) << "reset";
	EXPECT_EQ(picture(), green);
	EXPECT_FALSE(drawColour(red)) << "drawn again since the reset";

	gs_texrender_reset(render);
	gs_texrender_reset(render);
	EXPECT_TRUE(drawColour(red)) << "reset twice";
	EXPECT_EQ(picture(), red);
	EXPECT_EQ(draws(), 3);
	EXPECT_EQ(standin::displayViolations(), 0) << "a refused begin is no misuse, as in the host";
}

TEST_F(TextureRender, RecordsTheClientsReferencesAsEachSourceIsDrawn)
{
	ASSERT_EQ(standin::outstanding().sourceRefs, 0);
	HostScene once("Once", 1920, 1080, 0xff2e86de);
	HostScene twice("Twice", 1920, 1080, 0xffc0392b);
	obs_source_t *held[] = {obs_source_get_ref(once.get()), obs_source_get_ref(twice.get()),
				obs_source_get_ref(twice.get())};

	ASSERT_TRUE(gs_texrender_begin(render, 8, 4));
	obs_source_video_render(once.get());
	obs_source_video_render(twice.get());
	obs_source_release(held[2]);
	obs_source_video_render(twice.get());
	gs_texrender_end(render);
	for (obs_source_t *source : {held[0], held[1]})
		obs_source_release(source);

	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures();
	ASSERT_EQ(drawn.size(), 3u);
	const struct {
		const char *name;
		long onSource, onOthers;
	} expected[] = {{"Once", 1, 2}, {"Twice", 2, 1}, {"Twice", 1, 1}};
	for (size_t i = 0; i < drawn.size(); ++i) {
		SCOPED_TRACE("picture " + std::to_string(i));
		EXPECT_EQ(drawn[i].sourceName, expected[i].name);
		EXPECT_EQ(drawn[i].clientRefsOnSource, expected[i].onSource);
		EXPECT_EQ(drawn[i].clientRefsOnOthers, expected[i].onOthers);
	}
}

} // namespace

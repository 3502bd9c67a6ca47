// The grid's pictures with a host that renders two video mixes a frame (a
// second canvas or an output of its own), so that the renderer's callback runs
// twice in each frame: the pictures are drawn in one pass a frame, each once,
// on one sheet; and a scene is held by the renderer only while its own picture
// is drawn, never for the rest of the sheet.
#include "OffscreenTest.hpp"

#include "preview/OffscreenRenderer.hpp"
#include "preview/ThumbnailRefresh.hpp"

#include <support/PanelPieces.hpp>

#include <map>
#include <string>

namespace {

struct Shown {
	const char *name;
	QRgb color;
	QSize size;
};

const Shown shown[] = {{"Blue", 0xff2e86de, {320, 180}},
		       {"Red", 0xffc0392b, {160, 90}},
		       {"Green", 0xff27ae60, {240, 135}},
		       {"Yellow", 0xfff1c40f, {96, 54}}};

class OffscreenMix : public OffscreenTest {
protected:
	void SetUp() override
	{
		OffscreenTest::SetUp();
		standin::setVideoMixes(2);
	}

	// One scene for each of `shown`, of its own colour, in view at its size.
	std::vector<obs_source_t *> showAll()
	{
		std::vector<obs_source_t *> scenes;
		std::vector<std::pair<obs_source_t *, QSize>> inView;
		for (const Shown &each : shown) {
			scenes.push_back(makeScene(each.name, 1920, 1080, each.color));
			inView.push_back({scenes.back(), each.size});
		}
		showOnly(inView);
		return scenes;
	}

	// The draws into the renderer's one texture so far.
	static long sheetsDrawn()
	{
		const std::vector<standin::OffscreenRenderInfo> renders = standin::offscreenRenders();
		EXPECT_EQ(renders.size(), 1u) << "the renderer's texture";
		return renders.empty() ? 0 : renders.front().framesDrawn;
	}
};

// Every frame draws one sheet, on which each due picture is drawn once: at
// every frame all of them, at a lower rate each in its turn. Each scene gets
// its own picture.
TEST_F(OffscreenMix, EachPictureIsDrawnOnceAFrameOnOneSheet)
{
	const std::vector<obs_source_t *> scenes = showAll();
	for (const auto &[refresh, period] :
	     {std::pair{ThumbnailRefresh::EveryFrame, 1}, std::pair{ThumbnailRefresh::EverySecondFrame, 2}}) {
		SCOPED_TRACE(thumbnailRefreshKey(refresh));
		OffscreenRenderer::setRefresh(refresh);
		frame();
		std::map<std::string, long> counts;
		for (int i = 0; i < 3 * period; ++i) {
			SCOPED_TRACE("frame " + std::to_string(i));
			const long before = sheetsDrawn();
			std::map<std::string, long> thisFrame;
			frame();
			EXPECT_LE(support::countPicturesDrawn(thisFrame), static_cast<long>(scenes.size()) / period);
			EXPECT_EQ(sheetsDrawn() - before, 1);
			for (const auto &[name, count] : thisFrame) {
				EXPECT_EQ(count, 1) << name;
				counts[name] += count;
			}
		}
		for (const Shown &each : shown)
			EXPECT_EQ(counts[each.name], 3) << each.name;
		frame();
		frame();
		for (size_t i = 0; i < scenes.size(); ++i)
			EXPECT_TRUE(letterboxed(pictureOf(scenes[i]), QRect(QPoint(), shown[i].size), shown[i].color))
				<< shown[i].name;
	}
}

// While each picture is drawn, its scene holds the grid's reference and the
// drawing's own, and every other scene on the sheet only the grid's.
TEST_F(OffscreenMix, ASceneIsHeldOnlyWhileItsOwnPictureIsDrawn)
{
	showAll();
	const long bound = static_cast<long>(std::size(shown));
	ASSERT_EQ(standin::outstanding().sourceRefs, bound) << "the grid holds each scene in view";
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE("frame " + std::to_string(i));
		frame();
		const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
		EXPECT_EQ(static_cast<long>(drawn.size()), bound);
		for (const standin::DrawRecord &picture : drawn) {
			EXPECT_EQ(picture.clientRefsOnSource, 2) << picture.sourceName;
			EXPECT_EQ(picture.clientRefsOnOthers, bound - 1) << picture.sourceName;
		}
		EXPECT_EQ(standin::outstanding().sourceRefs, bound) << "after the sheet";
	}
}

} // namespace

/*
 * Steps the offscreen renderer frame by frame and reads the outcome from the host's draw records,
 * or from the clients and grid pictures that receive the images. Both receiving paths convert to
 * ARGB32, so tests compare one pixel format. showOnly and pictureOf share one lazily made
 * TilePictures.
 */
#include "OffscreenTest.hpp"

#include "preview/OffscreenRenderer.hpp"

#include <support/PanelPieces.hpp>

void OffscreenTest::TearDown()
{
	// Left to the fixture's destructor, the grid's pictures would outlive the base teardown.
	tilePictures.reset();
	StandinTest::TearDown();
}

long OffscreenTest::pictures()
{
	return static_cast<long>(standin::offscreenPictures(true).size());
}

long OffscreenTest::callbacks()
{
	return standin::outstanding().renderedCallbacks;
}

std::string OffscreenTest::onlyPictureDrawn()
{
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
	// Two pictures give "(2 pictures)", so a failed name comparison still shows the count.
	return drawn.size() == 1 ? drawn.front().sourceName : "(" + std::to_string(drawn.size()) + " pictures)";
}

long OffscreenTest::frameCounting(std::map<std::string, long> &counts)
{
	frame();
	return support::countPicturesDrawn(counts);
}

void OffscreenTest::framesToPicture()
{
	// Qualified because the plain name would find this method.
	for (int drawn = 0; drawn < support::framesToPicture; ++drawn)
		frame();
}

standin::DrawRecord OffscreenTest::lastDraw()
{
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures();
	// Several pictures fail the test, yet the first is still returned.
	if (!drawn.empty()) {
		EXPECT_EQ(drawn.size(), 1u) << "pictures drawn off screen for one client";
		return drawn.front();
	}
	const std::vector<standin::OffscreenRenderInfo> renders = standin::offscreenRenders();
	EXPECT_EQ(renders.size(), 1u) << "the renderer's texture";
	return renders.empty() ? standin::DrawRecord() : renders.front().lastDraw;
}

QString OffscreenTest::uuidOf(obs_source_t *scene)
{
	return QString::fromUtf8(obs_source_get_uuid(scene));
}

void OffscreenTest::Client::attach(QSize pixels, obs_source_t *scene, bool program)
{
	// The client's address is its key for detaching, and the callback writes through it, so the
	// destructor detaches first.
	OffscreenRenderer::attach(this, pixels, scene, program, [this](QImage picture) {
		last = picture.convertToFormat(QImage::Format_ARGB32);
		++received;
	});
}

void OffscreenTest::Client::detach()
{
	OffscreenRenderer::detach(this);
}

TilePictures &OffscreenTest::tiles()
{
	if (!tilePictures)
		tilePictures =
			std::make_unique<TilePictures>([this](const QString &uuid) { arrivals.push_back(uuid); });
	return *tilePictures;
}

void OffscreenTest::showOnly(const std::vector<std::pair<obs_source_t *, QSize>> &inView)
{
	std::vector<TilePictures::Wanted> wanted;
	for (const auto &[scene, pixels] : inView)
		wanted.push_back({uuidOf(scene), pixels});
	tiles().show(wanted);
}

QImage OffscreenTest::pictureOf(obs_source_t *scene)
{
	// Null until a picture has come.
	const QImage *picture = tiles().picture(uuidOf(scene));
	return picture ? picture->convertToFormat(QImage::Format_ARGB32) : QImage();
}

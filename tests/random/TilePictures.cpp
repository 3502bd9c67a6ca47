#include "TilePictures.hpp"

#include <standin/ObsStandin.hpp>
#include <support/EventPump.hpp>
#include <support/PanelPieces.hpp>

#include <QImage>
#include <QListView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace {

using Names = std::set<std::string>;

std::string listed(const Names &names)
{
	std::string text;
	for (const std::string &name : names)
		text += (text.empty() ? "\"" : ", \"") + name + '"';
	return text.empty() ? "none" : text;
}

// One frame drawn, and what it posted to this thread delivered; the scenes
// it drew off screen.
Names frame()
{
	standin::renderFrame();
	support::pumpEvents();
	Names drawn;
	for (const standin::DrawRecord &picture : standin::offscreenPictures(true))
		drawn.insert(picture.sourceName.empty() ? "(no scene)" : picture.sourceName);
	return drawn;
}

// Where the scene lies in a picture of `picture`'s size: fitted, centred, with
// bars on two sides, as a preview shows it.
QRect fitted(QSize scene, QSize picture)
{
	if (scene.isEmpty() || picture.isEmpty())
		return QRect();
	const double scale =
		std::min(double(picture.width()) / scene.width(), double(picture.height()) / scene.height());
	const QSize size(int(scene.width() * scale), int(scene.height() * scale));
	return QRect(QPoint((picture.width() - size.width()) / 2, (picture.height() - size.height()) / 2), size);
}

// The scene of `scenes` drawn in `colour`, for a message.
std::string whose(QRgb colour, const std::vector<obs_source_t *> &scenes)
{
	for (obs_source_t *scene : scenes)
		if (standin::sourceColor(scene) == colour)
			return std::string(", the colour of \"") + obs_source_get_name(scene) + '"';
	return std::string();
}

// The first pixel of a grid of points over the scene's place, a pixel in from
// its edges, that is not `colour`; empty if there is none.
std::string strayPixel(const QImage &image, const QRect &place, QRgb colour, const std::vector<obs_source_t *> &scenes)
{
	constexpr int points = 5;
	const QRect inner = place.adjusted(1, 1, -1, -1);
	if (inner.isEmpty())
		return "no room for the scene";
	for (int row = 0; row < points; ++row) {
		for (int column = 0; column < points; ++column) {
			const QPoint at(inner.left() + (inner.width() - 1) * column / (points - 1),
					inner.top() + (inner.height() - 1) * row / (points - 1));
			const QRgb found = image.pixel(at);
			if (found != colour) {
				char text[96];
				std::snprintf(text, sizeof(text), "#%08x at (%d, %d) of %dx%d", found, at.x(), at.y(),
					      image.width(), image.height());
				return text + whose(found, scenes);
			}
		}
	}
	return std::string();
}

} // namespace

TilePictures::Seen TilePictures::check(const std::vector<InView> &inView, const std::vector<obs_source_t *> &scenes,
				       long frameBound)
{
	Seen seen;
	Names expected;
	for (const InView &tile : inView)
		expected.insert(obs_source_get_name(tile.scene));

	// `drawn` holds the tiles drawn within the bound, whose pictures are read.
	Names drawn, strays;
	const auto take = [&](const Names &frameDrawn, bool inBound) {
		++seen.frames;
		for (const std::string &name : frameDrawn) {
			if (!expected.count(name))
				strays.insert(name);
			else if (inBound && drawn.insert(name).second)
				seen.slowestDraw = seen.frames;
		}
	};
	while (seen.frames < frameBound && drawn.size() < expected.size())
		take(frame(), true);
	// The last picture drawn is in the grid this many frames later.
	for (int i = 0; i < support::framesToPicture; ++i)
		take(frame(), false);

	EXPECT_TRUE(strays.empty()) << "drawn off screen, but no tile of theirs is in view: " << listed(strays);
	Names missing;
	std::set_difference(expected.begin(), expected.end(), drawn.begin(), drawn.end(),
			    std::inserter(missing, missing.end()));
	EXPECT_TRUE(missing.empty()) << "in view, but not drawn within " << frameBound
				     << " frames: " << listed(missing);

	for (const InView &tile : inView) {
		const std::string name = obs_source_get_name(tile.scene);
		if (!drawn.count(name))
			continue;
		// The part of the scene's place in the picture that is in view, at least
		// a pixel inside its edges.
		QWidget *viewport = tile.grid->viewport();
		const QSize scene(int(obs_source_get_width(tile.scene)), int(obs_source_get_height(tile.scene)));
		const QRect place = fitted(scene, tile.picture.size()).translated(tile.picture.topLeft());
		const QRect shown = place & viewport->rect();
		if (shown.width() < 3 || shown.height() < 3)
			continue;
		const QImage picture = viewport->grab(shown).toImage().convertToFormat(QImage::Format_ARGB32);
		const QRgb colour = standin::sourceColor(tile.scene);
		const std::string stray = strayPixel(picture, picture.rect(), colour, scenes);
		EXPECT_TRUE(stray.empty()) << "the tile of \"" << name << "\" (#" << std::hex << colour << std::dec
					   << ") paints " << stray;
		++seen.pictures;
	}
	return seen;
}

/*
 * Finds out what a preview surface shows by matching it with the host's records: a native display
 * by window id, an offscreen picture by the scene name in the surface's accessible name.
 */
#include "support/PanelPieces.hpp"

#include <standin/ObsStandin.hpp>

#include <QImage>
#include <QWidget>

namespace support {

obs_display_t *displayOf(const QWidget *surface)
{
	// internalWinId gives 0 when there is no native window; winId would create one and change what
	// is being checked.
	if (!surface || !surface->internalWinId())
		return nullptr;
	const auto window = static_cast<uint32_t>(surface->internalWinId());
	for (const standin::DisplayInfo &info : standin::displays()) {
		if (info.windowId == window)
			return info.display;
	}
	return nullptr;
}

bool drawnOffscreen(const QWidget *surface)
{
	if (!surface)
		return false;
	const std::string scene = surface->accessibleName().toStdString();
	for (const standin::DrawRecord &picture : standin::offscreenPictures()) {
		if (picture.sourceName == scene)
			return true;
	}
	return false;
}

long countPicturesDrawn(std::map<std::string, long> &counts)
{
	const std::vector<standin::DrawRecord> drawn = standin::offscreenPictures(true);
	for (const standin::DrawRecord &picture : drawn)
		++counts[picture.sourceName];
	// Repeats count: two pictures of one scene add 2 to its entry and 2 to the result.
	return static_cast<long>(drawn.size());
}

bool rendering(const QWidget *surface)
{
	obs_display_t *display = displayOf(surface);
	// A display decides alone: when it is disabled, the offscreen records are not consulted.
	if (display)
		return standin::displayInfo(display).enabled;
	return drawnOffscreen(surface);
}

QRgb pictureCentre(QWidget *surface)
{
	const QImage picture = surface ? surface->grab().toImage() : QImage();
	// No surface or an empty picture gives 0, which is transparent black.
	return picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2);
}

} // namespace support

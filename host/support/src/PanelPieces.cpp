#include "support/PanelPieces.hpp"

#include <standin/ObsStandin.hpp>

#include <QWidget>

namespace support {

obs_display_t *displayOf(const QWidget *surface)
{
	if (!surface || !surface->internalWinId())
		return nullptr;
	const auto window = static_cast<uint32_t>(surface->internalWinId());
	for (const standin::DisplayInfo &info : standin::displays()) {
		if (info.windowId == window)
			return info.display;
	}
	return nullptr;
}

bool rendering(const QWidget *surface)
{
	obs_display_t *display = displayOf(surface);
	return display && standin::displayInfo(display).enabled;
}

} // namespace support

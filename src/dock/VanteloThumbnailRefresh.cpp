// How often the grid's thumbnails are drawn: automatically within a budget of
// the graphics thread's time, every frame, every second frame or ten times a
// second, chosen from the panel's context menu beside the tile size and kept as
// the user's preference.
#include "ChoiceMenu.hpp"
#include "Vantelo.hpp"
#include "common/WidgetNames.hpp"

#include "preview/OffscreenRenderer.hpp"

void Vantelo::buildRefreshMenu()
{
	refreshMenu = addChoiceMenu(this, {"ThumbnailRefresh", WidgetName::refreshMenu, WidgetName::refreshAction},
				    thumbnailRefreshRules, static_cast<int>(thumbnailRefresh), [this](int refresh) {
					    chooseThumbnailRefresh(static_cast<ThumbnailRefresh>(refresh));
				    });
}

void Vantelo::setThumbnailRefresh(ThumbnailRefresh refresh)
{
	thumbnailRefresh = refresh;
	checkChoice(refreshMenu, static_cast<int>(refresh));
	OffscreenRenderer::setRefresh(refresh);
}

void Vantelo::chooseThumbnailRefresh(ThumbnailRefresh refresh)
{
	setThumbnailRefresh(refresh);
	storeThumbnailRefresh(refresh);
}

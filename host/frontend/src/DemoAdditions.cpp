#include "DemoAdditions.hpp"

#include <QDockWidget>
#include <QMainWindow>

namespace standin::frontend {

DemoAdditions::DemoAdditions(QMainWindow *window, QDockWidget *scenesDock, HostControlHooks hooks)
	: views(window), controls(window, std::move(hooks))
{
	// Room for a grid of two or three columns beside the live views.
	if (scenesDock)
		window->resizeDocks({scenesDock}, {470}, Qt::Horizontal);
}

void DemoAdditions::follow(bool studioMode, obs_source_t *previewScene)
{
	views.follow(studioMode, previewScene);
	controls.showStudioMode(studioMode);
}

} // namespace standin::frontend

#pragma once

#include <obs.h>

#include <QString>
#include <QStringList>

// What a tile's menu does to its scene, each through the host's own frontend
// calls or the scene's own settings as the host keeps them; none of them
// drives the host's scenes list.
namespace SceneActions {

// In studio mode the scene goes to preview, otherwise to program.
void switchTo(obs_source_t *scene);
// Studio mode: the scene goes to program through the current transition; the preview stays.
void transitionToProgram(obs_source_t *scene);

// The host's monitors, as its own projector menus name them, in the order its
// projector calls number them.
QStringList projectorMonitors();
// A projector of the scene: full screen on `monitor`, or windowed when it is -1.
void openProjector(obs_source_t *scene, int monitor);
void takeScreenshot(obs_source_t *scene);
void openFilters(obs_source_t *scene);

// The host's rules for a new name: the text trimmed, refused when empty or
// when another source has it; the same name changes nothing.
enum class Rename { Renamed, Unchanged, Empty, Taken };
Rename rename(obs_source_t *scene, const QString &typed);

// The scene's own "Show in Multiview" setting (shown unless the user took it out).
bool shownInMultiview(obs_source_t *scene);
void setShownInMultiview(obs_source_t *scene, bool shown);

} // namespace SceneActions

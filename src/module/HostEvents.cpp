#include "HostEvents.hpp"
#include "ModuleState.hpp"
#include "SceneCleanupHold.hpp"
#include "UserPreferences.hpp"

#include "dock/Vantelo.hpp"
#include "panel/ScenePanel.hpp"

#include <obs.h>

#include <QMetaObject>

#include <mutex>

namespace {

// Renames arrive on whatever thread renames a source, while the user-interface
// thread may be deleting the dock: at teardown, or with the host's main window.
// The rename handler never reads the Qt handles; it posts through this gate,
// which closes (under the same lock) as the dock's destruction begins, however
// it is destroyed. A post either completes while the dock is whole, and Qt
// drops it with the dock's other posted events, or finds the gate shut.
std::mutex renameGateMutex;
Vantelo *renameTarget = nullptr;

// User-interface thread only. Empty outside the host's clearing of its scene data.
SceneCleanupHold cleanupHold;

// Runs on the dock's thread, later: the dock may have gone in the meantime.
void queueUpdate(Vantelo *dock)
{
	QMetaObject::invokeMethod(
		dock,
		[] {
			if (dockInstance)
				dockInstance->updateView();
		},
		Qt::QueuedConnection);
}

void queueReadyUpdate(Vantelo *dock)
{
	QMetaObject::invokeMethod(
		dock,
		[] {
			if (!dockInstance)
				return;
			dockInstance->setReady(true);
			dockInstance->updateView();
		},
		Qt::QueuedConnection);
}

void onFinishedLoading()
{
	config_t *config = obs_frontend_get_user_config();
	if (scenePanel && config)
		scenePanel->setLivePreviewActive(config_get_bool(config, preferenceSection, "LivePreview"));

	if (!dockInstance)
		return;
	dockInstance->setReady(true);
	dockInstance->updateView();
}

// The host's notices that it will clear its scene data: a collection change, and its exit.
bool announcesCleanup(enum obs_frontend_event event)
{
	return event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGING || event == OBS_FRONTEND_EVENT_SCRIPTING_SHUTDOWN;
}

// The cleanup itself, or the new collection when no cleanup came.
bool endsCleanup(enum obs_frontend_event event)
{
	return event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP ||
	       event == OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED;
}

void updateDock(enum obs_frontend_event event)
{
	switch (event) {
	case OBS_FRONTEND_EVENT_SCENE_CHANGED:
	case OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED:
	case OBS_FRONTEND_EVENT_TRANSITION_STOPPED:
	case OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED:
	case OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED:
	case OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED:
		queueUpdate(dockInstance);
		break;
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED:
		queueReadyUpdate(dockInstance);
		break;
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP:
		dockInstance->resetToWaiting();
		break;
	case OBS_FRONTEND_EVENT_FINISHED_LOADING:
		onFinishedLoading();
		break;
	default:
		break;
	}
}

void onExit()
{
	{
		std::lock_guard<std::mutex> lock(renameGateMutex);
		shuttingDown = true;
	}
	releaseCleanupHold();
	endHostRegistrations(true);
	teardownPlugin();
}

} // namespace

void setRenameTarget(Vantelo *dock)
{
	{
		std::lock_guard<std::mutex> lock(renameGateMutex);
		renameTarget = dock;
	}
	// QWidget emits destroyed before it deletes its children and drops its posted events.
	if (dock)
		QObject::connect(dock, &QObject::destroyed, [dock] {
			std::lock_guard<std::mutex> lock(renameGateMutex);
			if (renameTarget == dock)
				renameTarget = nullptr;
		});
}

void onFrontendEvent(enum obs_frontend_event event, void *)
{
	if (shuttingDown)
		return;
	if (event == OBS_FRONTEND_EVENT_EXIT) {
		onExit();
		return;
	}
	if (announcesCleanup(event)) {
		cleanupHold.take();
		return;
	}
	if (dockInstance)
		updateDock(event);
	// After the panel has let go of its own references.
	if (endsCleanup(event))
		releaseCleanupHold();
}

void onSourceRename(void *, calldata_t *)
{
	std::lock_guard<std::mutex> lock(renameGateMutex);
	if (!renameTarget || shuttingDown)
		return;
	queueUpdate(renameTarget);
}

void releaseCleanupHold()
{
	cleanupHold.release();
}

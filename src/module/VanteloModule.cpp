#include "VanteloModule.hpp"
#include "common/ModuleText.hpp"
#include "common/SceneLookup.hpp"
#include "common/UserPreferences.hpp"

#include "dock/Vantelo.hpp"
#include "panel/ScenePanel.hpp"
#include "preview/OffscreenRenderer.hpp"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QMenu>
#include <QMetaObject>

namespace {

// Any thread: the dock updates its view on its next turn of the event loop. The
// event carries nothing another thread wrote, and goes with the dock if the
// dock goes first.
void queueUpdate(Vantelo *dock)
{
	QCoreApplication::postEvent(dock, Vantelo::newUpdateRequest());
}

// A new collection is loaded: the dock is ready, and updates, on the next turn.
void queueCollectionLoaded(Vantelo *dock)
{
	QMetaObject::invokeMethod(
		dock,
		[dock] {
			dock->setReady(true);
			dock->updateView();
		},
		Qt::QueuedConnection);
}

void connectSceneModel(QAbstractItemModel *model, Vantelo *dock)
{
	if (!model)
		return;
	QObject::connect(model, &QAbstractItemModel::rowsMoved, dock, &Vantelo::scheduleRefresh);
	QObject::connect(model, &QAbstractItemModel::rowsInserted, dock, &Vantelo::scheduleRefresh);
	QObject::connect(model, &QAbstractItemModel::rowsRemoved, dock, &Vantelo::scheduleRefresh);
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

} // namespace

std::unique_ptr<VanteloModule> VanteloModule::create()
{
	auto *mainWindow = static_cast<QWidget *>(obs_frontend_get_main_window());
	if (!mainWindow)
		return nullptr;

	auto *dock = new Vantelo(mainWindow);
	dock->hide();
	ScenePanel *panel = installScenePanel(mainWindow, dock, moduleText("LivePreviewMode"));
	if (!panel) {
		blog(LOG_WARNING, "[Vantelo] Could not find the Scenes layout and view menu in this OBS version");
		delete dock;
		return nullptr;
	}
	return std::unique_ptr<VanteloModule>(new VanteloModule(dock, panel));
}

VanteloModule::VanteloModule(Vantelo *dock, ScenePanel *panel) : dock(dock), panel(panel)
{
	panel->onLivePreviewChanged = [this](bool on) { onLivePreviewChanged(on); };
	connectSceneModel(panel->sceneModel(), dock);
	dock->setSceneMover([this](const QString &uuid, int to) { moveScene(uuid, to); });
	dock->setPanelEntries([this](QMenu &menu) {
		if (this->panel)
			this->panel->addPanelEntries(menu);
	});
	dock->setMultiviewRefresher([this] { refreshMultiview(); });
	watchRenames();

	obs_frontend_add_event_callback(onFrontendEvent, this);
	obs_frontend_add_save_callback(onSaveOrLoad, this);
	sourceRename.Connect(obs_get_signal_handler(), "source_rename", onSourceRename, this);
}

// Renames first: disconnecting waits for one running on another thread to return.
VanteloModule::~VanteloModule()
{
	if (exiting)
		return;
	sourceRename.Disconnect();
	obs_frontend_remove_event_callback(onFrontendEvent, this);
	obs_frontend_remove_save_callback(onSaveOrLoad, this);
	cleanupHold.release();
	teardown();
}

void VanteloModule::teardown()
{
	// Rendering stops before anything is reparented: the single preview's
	// display and the tiles' pictures go while the dock is still in place.
	if (dock)
		dock->shutdown();
	if (panel) {
		// Deleting the panel switches the Scenes panel back to the host's list;
		// that switch must neither reach the dock nor store the preference.
		panel->onLivePreviewChanged = nullptr;
		delete panel.data();
	}
	if (dock)
		delete dock.data();
	// Every tile has stopped drawing by now; what the renderer still holds goes.
	OffscreenRenderer::shutdown();
}

// A tile dropped in the grid: the host's order follows, and is saved with the collection.
void VanteloModule::moveScene(const QString &uuid, int to)
{
	OBSSourceAutoRelease scene = findLiveScene(uuid);
	if (!scene || !panel || !panel->moveScene(QString::fromUtf8(obs_source_get_name(scene)), to))
		return;
	if (dock)
		dock->scheduleRefresh();
	obs_frontend_save();
}

// A scene's "Show in Multiview" changed: the host's Multiview follows at
// once, and the setting, kept with the scene, is saved with the collection.
void VanteloModule::refreshMultiview()
{
	if (panel)
		panel->refreshMultiview();
	obs_frontend_save();
}

/* ---- Host callbacks -------------------------------------------------------- */

void VanteloModule::onFrontendEvent(enum obs_frontend_event event, void *data)
{
	auto *module = static_cast<VanteloModule *>(data);
	if (!module->exiting)
		module->handleEvent(event);
}

void VanteloModule::onSaveOrLoad(obs_data_t *saveData, bool saving, void *data)
{
	auto *module = static_cast<VanteloModule *>(data);
	if (module->exiting || !module->dock)
		return;
	if (saving)
		module->dock->saveState(saveData);
	else
		module->dock->loadState(saveData);
}

// Any thread. The Qt handles are never read here; the post goes through the gate.
void VanteloModule::onSourceRename(void *data, calldata_t *)
{
	auto *module = static_cast<VanteloModule *>(data);
	std::lock_guard<std::mutex> lock(module->renameGateMutex);
	if (module->renameTarget && !module->exiting)
		queueUpdate(module->renameTarget);
}

// The gate closes as the dock's destruction begins, whoever destroys it (this
// module, or the host's main window with its children). QWidget emits
// destroyed before it deletes its children and drops its posted events, so a
// post either completes while the dock is whole, and Qt drops it with the
// dock's other posted events, or finds the gate shut.
void VanteloModule::watchRenames()
{
	Vantelo *target = dock;
	{
		std::lock_guard<std::mutex> lock(renameGateMutex);
		renameTarget = target;
	}
	QObject::connect(target, &QObject::destroyed, [this, target] {
		std::lock_guard<std::mutex> lock(renameGateMutex);
		if (renameTarget == target)
			renameTarget = nullptr;
	});
}

/* ---- Events ---------------------------------------------------------------- */

void VanteloModule::handleEvent(enum obs_frontend_event event)
{
	if (event == OBS_FRONTEND_EVENT_EXIT) {
		onExit();
		return;
	}
	if (announcesCleanup(event)) {
		cleanupHold.take();
		return;
	}
	if (dock)
		updateDock(event);
	// After the panel has let go of its own references.
	if (endsCleanup(event))
		cleanupHold.release();
}

void VanteloModule::updateDock(enum obs_frontend_event event)
{
	switch (event) {
	case OBS_FRONTEND_EVENT_SCENE_CHANGED:
	case OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED:
	case OBS_FRONTEND_EVENT_TRANSITION_STOPPED:
	case OBS_FRONTEND_EVENT_STUDIO_MODE_ENABLED:
	case OBS_FRONTEND_EVENT_STUDIO_MODE_DISABLED:
	case OBS_FRONTEND_EVENT_PREVIEW_SCENE_CHANGED:
		queueUpdate(dock);
		break;
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CHANGED:
		queueCollectionLoaded(dock);
		break;
	case OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP:
		dock->resetToWaiting();
		break;
	case OBS_FRONTEND_EVENT_FINISHED_LOADING:
		onFinishedLoading();
		break;
	default:
		break;
	}
}

void VanteloModule::onFinishedLoading()
{
	config_t *config = obs_frontend_get_user_config();
	if (panel && config)
		panel->setLivePreviewActive(config_get_bool(config, preferenceSection, "LivePreview"));
	if (!dock)
		return;
	dock->setReady(true);
	dock->updateView();
}

void VanteloModule::onLivePreviewChanged(bool on)
{
	if (dock)
		dock->setActive(on);

	config_t *config = obs_frontend_get_user_config();
	if (!config || config_get_bool(config, preferenceSection, "LivePreview") == on)
		return;
	config_set_bool(config, preferenceSection, "LivePreview", on);
	savePreferences(config, "[Vantelo] Could not save the scene layout preference");
}

void VanteloModule::onExit()
{
	{
		std::lock_guard<std::mutex> lock(renameGateMutex);
		exiting = true;
	}
	sourceRename.Disconnect();
	cleanupHold.release();
	teardown();
}

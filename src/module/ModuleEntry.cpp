#include "HostEvents.hpp"
#include "HostRegistrations.hpp"
#include "ModuleState.hpp"
#include "ModuleText.hpp"
#include "SavedState.hpp"
#include "VanteloVersion.hpp"

#include "dock/Vantelo.hpp"
#include "panel/ScenePanel.hpp"
#include "preview/OffscreenRenderer.hpp"

#include <obs-frontend-api.h>
#include <obs-module.h>

#include <QAbstractItemModel>

#include <memory>

// The interface version this module is built for (33.0.0), whatever version
// the development headers at hand carry.
#define VANTELO_API_VER MAKE_SEMANTIC_VERSION(VANTELO_OBS_MAJOR, VANTELO_OBS_MINOR, VANTELO_OBS_PATCH)

#pragma push_macro("LIBOBS_API_VER")
#undef LIBOBS_API_VER
#define LIBOBS_API_VER VANTELO_API_VER
OBS_DECLARE_MODULE()
#pragma pop_macro("LIBOBS_API_VER")

OBS_MODULE_USE_DEFAULT_LOCALE("vantelo", "en-US")
OBS_MODULE_AUTHOR("Vantelo contributors")

QPointer<Vantelo> dockInstance;
QPointer<ScenePanel> scenePanel;
std::atomic<bool> shuttingDown{false};

static std::unique_ptr<HostRegistrations> hostRegistrations;

const char *obs_module_name(void)
{
	return "Vantelo";
}

const char *obs_module_description(void)
{
	return "Live previews in the OBS Scenes panel";
}

static void connectSceneModel(QAbstractItemModel *model, Vantelo *dock)
{
	if (!model)
		return;
	QObject::connect(model, &QAbstractItemModel::rowsMoved, dock, &Vantelo::scheduleRefresh);
	QObject::connect(model, &QAbstractItemModel::rowsInserted, dock, &Vantelo::scheduleRefresh);
	QObject::connect(model, &QAbstractItemModel::rowsRemoved, dock, &Vantelo::scheduleRefresh);
}

bool obs_module_load(void)
{
	if (obs_get_version() < VANTELO_API_VER)
		return false;

	shuttingDown = false;

	auto *mainWindow = static_cast<QWidget *>(obs_frontend_get_main_window());
	if (!mainWindow)
		return false;

	auto *dock = new Vantelo(mainWindow);
	dockInstance = dock;
	dock->hide();

	scenePanel = installScenePanel(mainWindow, dock, moduleText("LivePreviewMode"));
	if (!scenePanel) {
		blog(LOG_WARNING, "[Vantelo] Could not find the Scenes layout and view menu in this OBS version");
		delete dockInstance.data();
		return false;
	}

	scenePanel->onLivePreviewChanged = onLivePreviewChanged;
	connectSceneModel(scenePanel->sceneModel(), dock);
	setRenameTarget(dock);
	hostRegistrations = std::make_unique<HostRegistrations>();

	blog(LOG_INFO, "[Vantelo] " VANTELO_VERSION " integrated with the Scenes panel");
	return true;
}

void obs_module_unload(void)
{
	if (shuttingDown)
		return;

	endHostRegistrations(false);
	releaseCleanupHold();
	teardownPlugin();
}

void endHostRegistrations(bool hostExiting)
{
	if (hostRegistrations && hostExiting)
		hostRegistrations->leaveFrontendCallbacksAtExit();
	hostRegistrations.reset();
}

void teardownPlugin()
{
	if (scenePanel) {
		// Deleting the panel switches the Scenes panel back to the host's list;
		// that switch must neither reach the dock nor store the preference.
		scenePanel->onLivePreviewChanged = nullptr;
		if (scenePanel)
			delete scenePanel.data();
	}

	if (dockInstance) {
		dockInstance->shutdown();
		if (dockInstance)
			delete dockInstance.data();
	}
	// Every tile has stopped drawing by now; what the renderer still holds goes.
	OffscreenRenderer::shutdown();
}

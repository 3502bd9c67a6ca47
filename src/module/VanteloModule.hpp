#pragma once

#include "SceneCleanupHold.hpp"

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

class ScenePanel;
class Vantelo;

// The module while it is loaded: the dock, the panel that shows it in the
// host's Scenes panel, and every registration with the host (the frontend
// event and save callbacks, the "source_rename" connection), all made by
// create() and all ended by the destructor.
//
// The dock and the panel live on the user-interface thread. Renames arrive on
// whatever thread renames a source; they reach the dock only through a gate
// that closes, under the same lock, as the dock's destruction begins.
class VanteloModule {
public:
	// Null when the host's main window or its Scenes panel cannot be found;
	// nothing is left registered or shown then.
	static std::unique_ptr<VanteloModule> create();
	~VanteloModule();
	VanteloModule(const VanteloModule &) = delete;
	VanteloModule &operator=(const VanteloModule &) = delete;

private:
	VanteloModule(Vantelo *dock, ScenePanel *panel);

	static void onFrontendEvent(enum obs_frontend_event event, void *data);
	static void onSaveOrLoad(obs_data_t *saveData, bool saving, void *data);
	static void onSourceRename(void *data, calldata_t *callData);

	void handleEvent(enum obs_frontend_event event);
	void updateDock(enum obs_frontend_event event);
	void onFinishedLoading();
	void onLivePreviewChanged(bool on);
	void moveScene(const QString &uuid, int to);
	void refreshMultiview();
	void watchRenames();
	// The host is exiting: from here on no callback does anything and the
	// module makes no call to the host. The frontend callbacks stay with the
	// host rather than being removed later.
	void onExit();
	// Stops rendering, hands the Scenes panel back to the host, then deletes the dock.
	void teardown();

	QPointer<Vantelo> dock;
	QPointer<ScenePanel> panel;
	// User-interface thread only. Empty outside the host's clearing of its scene data.
	SceneCleanupHold cleanupHold;
	OBSSignal sourceRename;
	std::mutex renameGateMutex;
	Vantelo *renameTarget = nullptr; // under renameGateMutex; null once the dock's destruction begins
	std::atomic<bool> exiting{false};
};

#include "Vantelo.hpp"
#include "DockMode.hpp"

#include "common/ModuleText.hpp"
#include "common/SceneList.hpp"
#include "common/SceneLookup.hpp"
#include "common/WidgetNames.hpp"
#include "grid/SceneGrid.hpp"
#include "preview/PreviewSurface.hpp"

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QLabel>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void addMode(QComboBox *combo, const char *key, DockMode mode)
{
	combo->addItem(moduleText(key), static_cast<int>(mode));
}

// A stored "mode" is a 64-bit number: only 0 to 3 are modes, and anything else,
// however large, is none (the grid), never a mode by narrowing.
int storedMode(long long stored)
{
	return stored >= FollowProgram && stored <= AllScenes ? static_cast<int>(stored) : AllScenes;
}

} // namespace

Vantelo::Vantelo(QWidget *parent) : QWidget(parent)
{
	setObjectName(QLatin1String(WidgetName::panel));
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(1, 1, 1, 1);
	layout->setSpacing(2);

	// Items go in before any connection, so a new dock is in AllScenes and ran no handler.
	modeCombo = new QComboBox(this);
	modeCombo->setObjectName(QLatin1String(WidgetName::modeBox));
	addMode(modeCombo, "AllScenes", AllScenes);
	addMode(modeCombo, "FollowProgram", FollowProgram);
	addMode(modeCombo, "FollowPreview", FollowPreview);
	addMode(modeCombo, "FixedScene", FixedScene);
	modeCombo->setAccessibleName(moduleText("Mode"));
	modeCombo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

	fixedSceneCombo = new QComboBox(this);
	fixedSceneCombo->setObjectName(QLatin1String(WidgetName::fixedSceneBox));
	fixedSceneCombo->setAccessibleName(moduleText("FixedScene"));
	fixedSceneCombo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

	preview = new PreviewSurface(this);
	preview->setObjectName(QLatin1String(WidgetName::singlePreview));
	preview->setMinimumSize(80, 45);
	// Hidden until a single-preview mode shows it, so a panel that opens on the
	// grid never creates a display for it.
	preview->hide();

	grid = new SceneGrid(this);
	grid->onStatus = [this](const QString &text, bool shown) { updateGridStatus(text, shown); };
	grid->onTileSizeChosen = [this](TileSize size) { chooseTileSize(size); };

	statusLabel = new QLabel(this);
	statusLabel->setObjectName(QLatin1String(WidgetName::status));
	statusLabel->setWordWrap(true);

	layout->addWidget(modeCombo, 0);
	layout->addWidget(fixedSceneCombo, 0);
	layout->addWidget(preview, 1);
	layout->addWidget(grid, 1);
	layout->addWidget(statusLabel, 0);
	// Qt gives the preview's siblings native windows too; like the preview, they
	// must not turn the dock and the host's Scenes panel into native windows.
	for (QWidget *sibling : {static_cast<QWidget *>(modeCombo), static_cast<QWidget *>(fixedSceneCombo),
				 static_cast<QWidget *>(grid), static_cast<QWidget *>(statusLabel)})
		sibling->setAttribute(Qt::WA_DontCreateNativeAncestors);

	buildTileSizeMenu();
	buildRefreshMenu();
	setThumbnailRefresh(readThumbnailRefresh());
	buildSceneChoices();
	// A scene hidden or shown again is saved with the collection at once.
	grid->onHiddenChanged = [] { obs_frontend_save(); };

	connect(modeCombo, &QComboBox::currentIndexChanged, this, &Vantelo::onModeChanged);
	connect(fixedSceneCombo, &QComboBox::currentIndexChanged, this, &Vantelo::onFixedSceneChanged);

	updateView();
}

Vantelo::~Vantelo() = default;

int Vantelo::currentMode() const
{
	return modeCombo->currentData().toInt();
}

void Vantelo::selectMode(int mode)
{
	const int index = modeCombo->findData(mode);
	modeCombo->setCurrentIndex(index >= 0 ? index : 0);
}

/* ---- Mode logic ----------------------------------------------------------- */

void Vantelo::updateView()
{
	if (!active)
		return;

	// While waiting for a collection only the status line, with the waiting text, shows.
	const int mode = currentMode();
	fixedSceneCombo->setVisible(ready && mode == FixedScene);
	preview->setVisible(ready && mode != AllScenes);
	statusLabel->setVisible(!ready || mode != AllScenes);
	grid->setVisible(ready && mode == AllScenes);
	tileSizeMenu->menuAction()->setVisible(mode == AllScenes);
	refreshMenu->menuAction()->setVisible(mode == AllScenes);
	showSceneChoices(mode == AllScenes);

	grid->setReady(ready);
	if (mode != AllScenes)
		grid->clear();
	if (!ready)
		return;

	if (mode == AllScenes) {
		preview->setSource(nullptr, false);
		grid->refresh();
		updateRendering();
		return;
	}

	rebuildFixedSceneList();
	showSingleScene(mode);
}

void Vantelo::rebuildFixedSceneList()
{
	const QSignalBlocker blocker(fixedSceneCombo);
	fixedSceneCombo->clear();
	{
		SceneList scenes;
		for (obs_source_t *scene : scenes)
			fixedSceneCombo->addItem(QString::fromUtf8(obs_source_get_name(scene)),
						 QString::fromUtf8(obs_source_get_uuid(scene)));
	}

	if (fixedSceneUuid.isEmpty() && fixedSceneCombo->count() > 0)
		fixedSceneUuid = fixedSceneCombo->itemData(0).toString();
	fixedSceneCombo->setCurrentIndex(fixedSceneCombo->findData(fixedSceneUuid));
}

// A new reference to the scene a single-preview mode shows, or null. Sets
// `fallback` when FollowPreview has to show the program scene instead.
obs_source_t *Vantelo::chooseScene(int mode, bool &fallback) const
{
	fallback = false;
	switch (mode) {
	case FollowProgram:
		return obs_frontend_get_current_scene();
	case FollowPreview:
		if (obs_frontend_preview_program_mode_active())
			return obs_frontend_get_current_preview_scene();
		fallback = true;
		return obs_frontend_get_current_scene();
	case FixedScene:
		if (fixedSceneUuid.isEmpty())
			return nullptr;
		return obs_get_source_by_uuid(fixedSceneUuid.toUtf8().constData());
	default:
		return nullptr;
	}
}

void Vantelo::showSingleScene(int mode)
{
	bool fallback = false;
	OBSSourceAutoRelease scene = keepLiveScene(chooseScene(mode, fallback));

	preview->setSource(scene ? obs_source_get_ref(scene) : nullptr, mode == FollowProgram);

	const QString name = scene ? QString::fromUtf8(obs_source_get_name(scene)) : moduleText("MissingScene");
	statusLabel->setText(fallback ? moduleText("PreviewFallback").arg(name) : name);
	statusLabel->setToolTip(statusLabel->text());
}

/* ---- User choices: the only places that ask the host to save --------------- */

void Vantelo::onModeChanged()
{
	updateView();
	obs_frontend_save();
}

void Vantelo::onFixedSceneChanged(int index)
{
	if (index < 0)
		return;
	fixedSceneUuid = fixedSceneCombo->itemData(index).toString();
	updateView();
	obs_frontend_save();
}

/* ---- Life cycle ------------------------------------------------------------ */

void Vantelo::setActive(bool on)
{
	active = on;
	if (on) {
		updateView();
		return;
	}
	grid->clear();
	preview->setSource(nullptr, false);
}

void Vantelo::setReady(bool isReady)
{
	ready = isReady;
	grid->setReady(isReady);
}

void Vantelo::resetToWaiting()
{
	ready = false;
	preview->setSource(nullptr, false);

	const QSignalBlocker modeBlocker(modeCombo);
	selectMode(AllScenes);
	fixedSceneUuid.clear();
	grid->setHiddenScenes({});
	grid->clear();

	const QSignalBlocker fixedBlocker(fixedSceneCombo);
	fixedSceneCombo->clear();
	statusLabel->setText(moduleText("Waiting"));
	updateView();
}

void Vantelo::shutdown()
{
	ready = false;
	grid->setReady(false);
	preview->destroyDisplay();
	grid->clear();
}

/* ---- Deferred work, coalesced per turn of the event loop ------------------- */

namespace {
QEvent::Type updateRequestType()
{
	static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
	return type;
}
} // namespace

QEvent *Vantelo::newUpdateRequest()
{
	return new QEvent(updateRequestType());
}

void Vantelo::customEvent(QEvent *event)
{
	if (event->type() == updateRequestType())
		updateView();
	QWidget::customEvent(event);
}

void Vantelo::scheduleRefresh()
{
	if (!ready || !active || refreshPending)
		return;
	refreshPending = true;
	QTimer::singleShot(0, this, [this] {
		refreshPending = false;
		updateView();
	});
}

void Vantelo::scheduleRelayout()
{
	if (relayoutPending)
		return;
	relayoutPending = true;
	QTimer::singleShot(0, this, [this] {
		relayoutPending = false;
		grid->relayout();
		updateRendering();
	});
}

/* ---- Rendering only while the panel can be seen ---------------------------- */

// A dock in a tab that is not the current one is not hidden: Qt moves it out of
// its window. Its widgets stay visible, so their displays would go on rendering.
bool Vantelo::onScreen() const
{
	const QWidget *top = window();
	return isVisible() && QRect(mapTo(top, QPoint(0, 0)), size()).intersects(top->rect());
}

void Vantelo::updateRendering()
{
	const bool seen = onScreen();
	grid->setDrawingAllowed(active && ready && seen && currentMode() == AllScenes);
	preview->setDisplayEnabled(seen);
}

void Vantelo::updateGridStatus(const QString &text, bool shown)
{
	if (currentMode() != AllScenes || !ready)
		return;
	if (!text.isEmpty())
		statusLabel->setText(text);
	statusLabel->setVisible(shown);
}

void Vantelo::setSceneMover(std::function<void(const QString &uuid, int to)> mover)
{
	grid->onMoveScene = std::move(mover);
}

void Vantelo::setPanelEntries(std::function<void(QMenu &)> addEntries)
{
	grid->addPanelEntries = std::move(addEntries);
}

void Vantelo::setMultiviewRefresher(std::function<void()> refresher)
{
	grid->onMultiviewChanged = std::move(refresher);
}

// The moves that take the panel out of its window, or back, are the moves of
// its ancestors (the host's dock above all), which the panel itself never sees.
void Vantelo::watchAncestors()
{
	for (const QPointer<QWidget> &ancestor : std::as_const(ancestors))
		if (ancestor)
			ancestor->removeEventFilter(this);
	ancestors.clear();
	for (QWidget *above = parentWidget(); above && !above->isWindow(); above = above->parentWidget()) {
		above->installEventFilter(this);
		ancestors.append(above);
	}
}

/* ---- Saved state ----------------------------------------------------------- */

namespace {

// The scenes hidden in the panel, as objects of one "uuid" each; only scenes
// of the collection are kept, in its order. Without any, nothing is written,
// so the saved state is what it was before scenes could be hidden.
void saveHiddenScenes(obs_data_t *state, const QSet<QString> &hidden)
{
	if (hidden.isEmpty())
		return;
	OBSDataArrayAutoRelease array = obs_data_array_create();
	SceneList scenes;
	for (obs_source_t *scene : scenes) {
		const char *uuid = obs_source_get_uuid(scene);
		if (!hidden.contains(QString::fromUtf8(uuid)))
			continue;
		OBSDataAutoRelease item = obs_data_create();
		obs_data_set_string(item, "uuid", uuid);
		obs_data_array_push_back(array, item);
	}
	if (obs_data_array_count(array) > 0)
		obs_data_set_array(state, "hidden_scenes", array);
}

QSet<QString> loadHiddenScenes(obs_data_t *state)
{
	QSet<QString> hidden;
	OBSDataArrayAutoRelease array = state ? obs_data_get_array(state, "hidden_scenes") : nullptr;
	const size_t count = array ? obs_data_array_count(array) : 0;
	for (size_t i = 0; i < count; i++) {
		OBSDataAutoRelease item = obs_data_array_item(array, i);
		const char *uuid = item ? obs_data_get_string(item, "uuid") : nullptr;
		if (uuid && *uuid)
			hidden.insert(QString::fromUtf8(uuid));
	}
	return hidden;
}

} // namespace

void Vantelo::saveState(obs_data_t *saveData) const
{
	OBSDataAutoRelease state = obs_data_create();
	obs_data_set_int(state, "schema", 2);
	obs_data_set_int(state, "mode", currentMode());
	obs_data_set_string(state, "fixed_scene_uuid", fixedSceneUuid.toUtf8().constData());
	saveHiddenScenes(state, grid->hiddenScenes());
	obs_data_set_obj(saveData, "vantelo", state);
}

void Vantelo::loadState(obs_data_t *saveData)
{
	OBSDataAutoRelease state = obs_data_get_obj(saveData, "vantelo");
	const QSignalBlocker blocker(modeCombo);

	int mode = AllScenes;
	if (state && obs_data_get_int(state, "schema") >= 2)
		mode = storedMode(obs_data_get_int(state, "mode"));
	selectMode(mode);

	fixedSceneUuid = state ? QString::fromUtf8(obs_data_get_string(state, "fixed_scene_uuid")) : QString();
	grid->setHiddenScenes(loadHiddenScenes(state));
	ready = true;
	updateView();
}

/* ---- Qt hooks ---------------------------------------------------------------- */

bool Vantelo::eventFilter(QObject *watched, QEvent *event)
{
	if (event->type() == QEvent::Move) {
		// An ancestor moved: the panel may have left its window, or come back.
		const auto *moved = qobject_cast<QWidget *>(watched);
		if (moved && moved->isAncestorOf(this))
			scheduleRelayout();
	}
	return QWidget::eventFilter(watched, event);
}

void Vantelo::showEvent(QShowEvent *event)
{
	QWidget::showEvent(event);
	// The host may have put the panel somewhere else since it was last shown.
	watchAncestors();
	scheduleRelayout();
}

QSize Vantelo::sizeHint() const
{
	return QSize(210, 135);
}

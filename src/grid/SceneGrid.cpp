#include "SceneGrid.hpp"
#include "ClickMark.hpp"
#include "SceneActions.hpp"
#include "SceneGridView.hpp"
#include "TileMenu.hpp"

#include "common/ModuleText.hpp"
#include "common/SceneList.hpp"
#include "common/SceneLookup.hpp"
#include "common/WidgetNames.hpp"

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString uuidOf(obs_source_t *source)
{
	return source ? QString::fromUtf8(obs_source_get_uuid(source)) : QString();
}

// Whether `text` is what QString::fromUtf8 makes of `utf8`, told without
// making it for ASCII; false for any other byte, which is then converted.
bool sameAscii(const QString &text, const char *utf8)
{
	const QLatin1StringView bytes(utf8);
	if (bytes.size() != text.size() || text != bytes)
		return false;
	unsigned char any = 0;
	for (const char byte : bytes)
		any |= static_cast<unsigned char>(byte);
	return any < 0x80;
}

// The text of `utf8`, the one already held when it is the same.
QString textOf(const char *utf8, const QString *held)
{
	return held && utf8 && sameAscii(*held, utf8) ? *held : QString::fromUtf8(utf8);
}

} // namespace

SceneGrid::SceneGrid(QWidget *parent) : QWidget(parent)
{
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(2);

	mark = new ClickMark(this);

	// Hidden until the user types into the grid.
	field = new QLineEdit(this);
	field->setObjectName(QLatin1String(WidgetName::filter));
	field->setAccessibleName(moduleText("FilterScenes"));
	field->setPlaceholderText(moduleText("FilterScenes"));
	field->setClearButtonEnabled(true);
	field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
	field->hide();
	field->installEventFilter(this);

	grid = new SceneGridView(this);
	grid->setObjectName(QLatin1String(WidgetName::grid));
	grid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
	layout->addWidget(mark, 0);
	layout->addWidget(field, 0);
	layout->addWidget(grid, 1);
	for (QWidget *part :
	     {static_cast<QWidget *>(mark), static_cast<QWidget *>(field), static_cast<QWidget *>(grid)})
		part->setAttribute(Qt::WA_DontCreateNativeAncestors);
	grid->setTileSize(readTileSize());

	lockNotice.setSingleShot(true);
	lockNotice.setInterval(4000);
	connect(&lockNotice, &QTimer::timeout, this, [this] { updateStatus(); });

	grid->onClick = [this](const QString &uuid) { clickScene(uuid); };
	grid->onActivate = [this](const QString &uuid) { pressScene(uuid); };
	grid->onDoubleActivate = [this](const QString &uuid) { doubleActivateScene(uuid); };
	grid->onMenu = [this](const QString &uuid, const QPoint &at) { showTileMenu(uuid, at); };
	// After the editor has closed: a refusal's message box must not run inside its commit.
	grid->tileDelegate().onRenamed = [this](const QString &uuid, const QString &typed) {
		QTimer::singleShot(0, this, [this, uuid, typed] { renameScene(uuid, typed); });
	};
	grid->onKey = [this](QKeyEvent *event) { return handleGridKey(event); };
	grid->onZoom = [this](int steps) {
		if (onTileSizeChosen)
			onTileSizeChosen(stepTileSize(grid->tileSize(), steps));
	};
	grid->canDrag = [this] { return ready && !filterOpen() && onMoveScene && grid->scenes().rowCount() > 1; };
	grid->onMove = [this](const QString &uuid, int to) {
		if (onMoveScene)
			onMoveScene(uuid, to);
	};
	connect(field, &QLineEdit::textChanged, this, [this] { applyFilter(); });
}

SceneGrid::~SceneGrid() = default;

void SceneGrid::refresh()
{
	OBSSourceAutoRelease programScene = obs_frontend_get_current_scene();
	const bool studioMode = obs_frontend_preview_program_mode_active();
	OBSSourceAutoRelease previewScene = studioMode ? obs_frontend_get_current_preview_scene() : nullptr;

	// A refresh that finds the scenes as they were shares the texts it holds
	// rather than making them again.
	std::vector<SceneRow> rows;
	hiddenCount = 0;
	{
		SceneList scenes;
		const std::vector<SceneRow> &held = grid->scenes().scenes();
		rows.reserve(scenes.size());
		for (obs_source_t *scene : scenes) {
			const SceneRow *before = rows.size() < held.size() ? &held[rows.size()] : nullptr;
			rows.push_back({textOf(obs_source_get_uuid(scene), before ? &before->uuid : nullptr),
					textOf(obs_source_get_name(scene), before ? &before->name : nullptr),
					scene == programScene, scene == previewScene, false});
			rows.back().hidden = hiddenNow(scene, rows.back().uuid);
			hiddenCount += rows.back().hidden ? 1 : 0;
		}
	}

	const QString keyboardScene = grid->uuidAt(grid->currentIndex());
	grid->scenes().update(std::move(rows));
	// Where Tab enters the grid: the scene a click would have made current.
	placeKeyboard(grid->hasFocus() ? keyboardScene : uuidOf(studioMode ? previewScene : programScene));

	studioSeen = studioMode;
	updateHint();
	updateFrame();
	updateStatus();
}

// The keyboard stays on its tile, or the tile of `scene`; if that tile is not
// in the grid, on the first match, or in the field when nothing matches.
void SceneGrid::placeKeyboard(const QString &scene)
{
	QModelIndex target = grid->shownIndex(scene);
	if (!target.isValid())
		target = grid->shown().index(0, 0);
	if (!target.isValid() && grid->hasFocus() && filterOpen())
		field->setFocus(Qt::OtherFocusReason);
	if (target != grid->currentIndex())
		grid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

void SceneGrid::clear()
{
	closeFilter();
	grid->clearPictures();
	grid->scenes().clear();
}

void SceneGrid::setDrawingAllowed(bool allowed)
{
	grid->setDrawingAllowed(ready && allowed);
}

void SceneGrid::relayout()
{
	grid->relayout();
}

void SceneGrid::setTileSize(TileSize size)
{
	grid->setTileSize(size);
}

TileSize SceneGrid::tileSize() const
{
	return grid->tileSize();
}

// Hidden by the user, or kept out of the host's Multiview while only its scenes are wanted.
bool SceneGrid::hiddenNow(obs_source_t *scene, const QString &uuid) const
{
	return hidden.contains(uuid) || (onlyMultiview && !SceneActions::shownInMultiview(scene));
}

void SceneGrid::updateStatus()
{
	if (!onStatus)
		return;
	lockNotice.stop();
	const int count = grid->scenes().rowCount();
	const int shown = grid->shown().rowCount();
	if (count == 0)
		onStatus(moduleText("NoScenes"), true);
	else if (filterOpen() && shown == 0)
		onStatus(moduleText("FilterNoMatch").arg(field->text()), true);
	else if (filterOpen())
		onStatus(moduleText("FilterCount").arg(QString::number(shown), QString::number(count)), true);
	else if (hiddenCount > 0)
		onStatus(moduleText("HiddenCount").arg(QString::number(count), QString::number(hiddenCount)), true);
	else
		onStatus(QString(), false);
}

/* ---- Hidden scenes and the click choice -------------------------------------- */

void SceneGrid::setHiddenScenes(QSet<QString> uuids)
{
	hidden = std::move(uuids);
}

void SceneGrid::setSceneHidden(const QString &uuid, bool isHidden)
{
	if (isHidden == hidden.contains(uuid))
		return;
	if (isHidden)
		hidden.insert(uuid);
	else
		hidden.remove(uuid);
	refresh();
	if (onHiddenChanged)
		onHiddenChanged();
}

void SceneGrid::setShowHidden(bool show)
{
	grid->shown().setShowHidden(show);
	// A grid not yet filled (the panel being made) has no status to tell.
	if (grid->scenes().rowCount() == 0)
		return;
	placeKeyboard(grid->uuidAt(grid->currentIndex()));
	updateStatus();
}

bool SceneGrid::showsHidden() const
{
	return grid->shown().showsHidden();
}

void SceneGrid::setOnlyMultiviewScenes(bool only)
{
	onlyMultiview = only;
}

void SceneGrid::setClickAction(ClickAction action)
{
	clicks = action;
	mark->setAction(action);
	grid->setAccessibleDescription(mark->text());
	updateHint();
}

// What a click does, on the grid's tooltip; the mark's words when a click does not switch.
void SceneGrid::updateHint()
{
	if (clicks != ClickAction::Switch) {
		grid->setToolTip(mark->text());
		return;
	}
	const QString hint = moduleText(studioSeen ? "GridHintStudio" : "GridHintProgram");
	grid->setToolTip(hint.arg(static_cast<qulonglong>(grid->scenes().rowCount())));
}

/* ---- Switching scenes -------------------------------------------------------- */

bool SceneGrid::activateScene(const QString &uuid)
{
	if (!ready)
		return false;
	OBSSourceAutoRelease scene = findLiveScene(uuid);
	if (!scene)
		return false;
	// Studio mode as it is now, not as the last refresh saw it.
	SceneActions::switchTo(scene);
	return true;
}

// With double-clicks switching, a click only moves the keyboard's frame.
void SceneGrid::clickScene(const QString &uuid)
{
	switch (clicks) {
	case ClickAction::Switch:
		activateScene(uuid);
		break;
	case ClickAction::DoubleClick:
		grid->frameScene(uuid);
		break;
	case ClickAction::Locked:
		tellLocked();
		break;
	}
}

// A key or a screen reader's press is meant: it switches unless switching is locked.
void SceneGrid::pressScene(const QString &uuid)
{
	if (clicks == ClickAction::Locked)
		tellLocked();
	else
		activateScene(uuid);
}

// For a while, or until the next change the status line shows.
void SceneGrid::tellLocked()
{
	if (!onStatus)
		return;
	onStatus(moduleText("LockedNotice"), true);
	lockNotice.start();
}

// In studio mode, with the host's "Transition on double click" on, as the
// host's own scene list does: the scene goes to preview, then the transition
// takes it to program. The setting is read now, so a change applies at once.
// Otherwise a double-click is just a click.
void SceneGrid::doubleActivateScene(const QString &uuid)
{
	if (clicks == ClickAction::Locked) {
		tellLocked();
		return;
	}
	if (!activateScene(uuid) || !obs_frontend_preview_program_mode_active())
		return;
	config_t *config = obs_frontend_get_user_config();
	if (config && config_get_bool(config, "BasicWindow", "TransitionOnDoubleClick"))
		obs_frontend_preview_program_trigger_transition();
}

/* ---- Type to filter ------------------------------------------------------------ */
// With the keyboard in the grid, a printable key or Ctrl+F opens a field above
// the grid, and the grid shows only the scenes whose name holds its text.
// Enter acts on the first match; Esc, or Backspace on an empty field, closes
// it. The filter is a moment's tool: it is never saved.

bool SceneGrid::filterOpen() const
{
	return !field->isHidden();
}

// Esc in the grid while the filter is open closes it, as Esc in the field does:
// a click on the grid takes the keyboard out of the field, and the open filter
// would otherwise outlast every Esc there.
bool SceneGrid::handleGridKey(QKeyEvent *event)
{
	if (filterOpen() && event->key() == Qt::Key_Escape && !SceneGridView::withShortcutModifier(event)) {
		leaveFilter();
		return true;
	}
	return openFilterByKey(event);
}

// Space acts on the tile and Alt and Ctrl keys are the host's shortcuts, so
// only plain text opens the field.
bool SceneGrid::openFilterByKey(QKeyEvent *event)
{
	if (event->matches(QKeySequence::Find)) {
		openFilter(QString());
		return true;
	}
	if (SceneGridView::withShortcutModifier(event))
		return false;
	const QString text = event->text();
	if (text.isEmpty() || !text.front().isPrint() || text.front().isSpace())
		return false;
	openFilter(text);
	return true;
}

// Typed text goes on after what the field already holds; Ctrl+F selects it all.
void SceneGrid::openFilter(const QString &typed)
{
	// No drag while the filter is open: one under way ends.
	grid->cancelDrag();
	field->show();
	field->setFocus(Qt::ShortcutFocusReason);
	if (!typed.isEmpty()) {
		field->end(false);
		field->insert(typed); // the grid follows through textChanged
		return;
	}
	field->selectAll();
	// The text is unchanged, but the field may have just opened: the status line shows the count.
	applyFilter();
}

// A closed field is empty: every refresh of a single-preview mode comes here
// and finds nothing to do.
void SceneGrid::closeFilter()
{
	if (!filterOpen())
		return;
	{
		const QSignalBlocker blocker(field);
		field->clear();
		field->hide();
	}
	grid->shown().setFilterText(QString());
	updateFrame();
	updateStatus();
}

// Esc, or Backspace on an empty field: every tile comes back and the keyboard
// goes into the grid on the tile it framed, in view among all the tiles.
void SceneGrid::leaveFilter()
{
	const QString framed = framedScene();
	const bool hadKeyboard = field->hasFocus();
	// Before the field hides, or Qt would hand the keyboard to the next control.
	if (hadKeyboard)
		grid->setFocus(Qt::OtherFocusReason);
	closeFilter();
	if (hadKeyboard && !framed.isEmpty())
		focusScene(framed);
}

void SceneGrid::focusScene(const QString &uuid)
{
	const QModelIndex index = grid->shownIndex(uuid);
	if (!index.isValid())
		return;
	grid->setFocus(Qt::OtherFocusReason);
	grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
	grid->scrollTo(index);
}

bool SceneGrid::handleFilterKey(QKeyEvent *event)
{
	if (SceneGridView::withShortcutModifier(event))
		return false;
	switch (event->key()) {
	case Qt::Key_Escape:
		leaveFilter();
		return true;
	case Qt::Key_Backspace:
		if (!field->text().isEmpty())
			return false;
		leaveFilter();
		return true;
	case Qt::Key_Return:
	case Qt::Key_Enter:
		if (!framedScene().isEmpty())
			pressScene(framedScene());
		return true;
	case Qt::Key_Down:
	case Qt::Key_PageDown:
		// Into the grid, on the framed tile, where the arrows move on.
		if (!framedScene().isEmpty())
			focusScene(framedScene());
		return true;
	default:
		return false;
	}
}

void SceneGrid::applyFilter()
{
	const QString keyboardScene = grid->uuidAt(grid->currentIndex());
	grid->shown().setFilterText(filterOpen() ? field->text() : QString());
	placeKeyboard(keyboardScene);
	updateFrame();
	updateStatus();
}

// The first match, while the keyboard is in the field.
QString SceneGrid::framedScene() const
{
	return grid->uuidAt(grid->tileDelegate().framedIndex());
}

// While the keyboard is in the field, the first match carries the keyboard's frame.
void SceneGrid::updateFrame()
{
	const QModelIndex framed =
		field->hasFocus() && grid->shown().rowCount() > 0 ? grid->shown().index(0, 0) : QModelIndex();
	if (framed == grid->tileDelegate().framedIndex())
		return;
	grid->tileDelegate().setFramed(framed);
	grid->viewport()->update();
}

bool SceneGrid::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == field) {
		if (event->type() == QEvent::KeyPress && handleFilterKey(static_cast<QKeyEvent *>(event)))
			return true;
		if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
			updateFrame();
	}
	return QWidget::eventFilter(watched, event);
}

/* ---- A tile's own menu ------------------------------------------------------------ */

void SceneGrid::showTileMenu(const QString &uuid, const QPoint &at)
{
	if (!ready)
		return;
	TileMenu::State state;
	state.studioMode = obs_frontend_preview_program_mode_active();
	state.locked = clicks == ClickAction::Locked;
	state.hidden = hidden.contains(uuid);
	// No parent: a menu on the stack must not be deleted with the grid while it runs.
	TileMenu menu(uuid, state, nullptr);
	if (menu.isEmpty())
		return;
	// After the menu has closed, which gives the keyboard back: the editor keeps it.
	menu.onRename = [this](const QString &scene) {
		QTimer::singleShot(0, this, [this, scene] { grid->renameScene(scene); });
	};
	menu.onHide = [this](const QString &scene, bool isHidden) { setSceneHidden(scene, isHidden); };
	menu.onMultiviewChanged = [this](const QString &) {
		if (onlyMultiview)
			refresh();
		if (onMultiviewChanged)
			onMultiviewChanged();
	};
	if (addPanelEntries) {
		menu.addSeparator();
		addPanelEntries(menu);
	}
	menu.exec(at);
}

// The host's rules and its messages: the old name stays when the new one is
// refused. A new name reaches the grid as the host's rename, as any other.
void SceneGrid::renameScene(const QString &uuid, const QString &typed)
{
	OBSSourceAutoRelease scene = findLiveScene(uuid);
	if (!scene)
		return;
	switch (SceneActions::rename(scene, typed)) {
	case SceneActions::Rename::Empty:
		QMessageBox::warning(this, moduleText("NoNameTitle"), moduleText("NoNameText"));
		break;
	case SceneActions::Rename::Taken:
		QMessageBox::warning(this, moduleText("NameTakenTitle"), moduleText("NameTakenText"));
		break;
	case SceneActions::Rename::Renamed:
	case SceneActions::Rename::Unchanged:
		break;
	}
}

#include "SceneGrid.hpp"
#include "SceneGridView.hpp"

#include "common/ModuleText.hpp"
#include "common/SceneList.hpp"
#include "common/SceneLookup.hpp"
#include "common/WidgetNames.hpp"

#include <obs-frontend-api.h>
#include <obs.hpp>
#include <util/config-file.h>

#include <QKeyEvent>
#include <QLineEdit>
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
	layout->addWidget(field, 0);
	layout->addWidget(grid, 1);
	for (QWidget *part : {static_cast<QWidget *>(field), static_cast<QWidget *>(grid)})
		part->setAttribute(Qt::WA_DontCreateNativeAncestors);
	grid->setTileSize(readTileSize());

	grid->onActivate = [this](const QString &uuid) { activateScene(uuid); };
	grid->onDoubleActivate = [this](const QString &uuid) { doubleActivateScene(uuid); };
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
	{
		SceneList scenes;
		const std::vector<SceneRow> &held = grid->scenes().scenes();
		rows.reserve(scenes.size());
		for (obs_source_t *scene : scenes) {
			const SceneRow *before = rows.size() < held.size() ? &held[rows.size()] : nullptr;
			rows.push_back({textOf(obs_source_get_uuid(scene), before ? &before->uuid : nullptr),
					textOf(obs_source_get_name(scene), before ? &before->name : nullptr),
					scene == programScene, scene == previewScene});
		}
	}

	const QString keyboardScene = grid->uuidAt(grid->currentIndex());
	grid->scenes().update(std::move(rows));
	// Where Tab enters the grid: the scene a click would have made current.
	placeKeyboard(grid->hasFocus() ? keyboardScene : uuidOf(studioMode ? previewScene : programScene));

	const QString hint = moduleText(studioMode ? "GridHintStudio" : "GridHintProgram");
	grid->setToolTip(hint.arg(static_cast<qulonglong>(grid->scenes().rowCount())));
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

void SceneGrid::updateStatus()
{
	if (!onStatus)
		return;
	const int count = grid->scenes().rowCount();
	const int shown = grid->shown().rowCount();
	if (count == 0)
		onStatus(moduleText("NoScenes"), true);
	else if (filterOpen() && shown == 0)
		onStatus(moduleText("FilterNoMatch").arg(field->text()), true);
	else if (filterOpen())
		onStatus(moduleText("FilterCount").arg(QString::number(shown), QString::number(count)), true);
	else
		onStatus(QString(), false);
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
	if (obs_frontend_preview_program_mode_active())
		obs_frontend_set_current_preview_scene(scene);
	else
		obs_frontend_set_current_scene(scene);
	return true;
}

// In studio mode, with the host's "Transition on double click" on, as the
// host's own scene list does: the scene goes to preview, then the transition
// takes it to program. The setting is read now, so a change applies at once.
// Otherwise a double-click is just a click.
void SceneGrid::doubleActivateScene(const QString &uuid)
{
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
			activateScene(framedScene());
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

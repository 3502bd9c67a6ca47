/*
 * Builds a main window with a dock of scenes and turns what the user does there into calls on the
 * hooks, by scene UUID or row number. Duplicating, removing and moving from the toolbar or menu go
 * out as requests that leave the rows alone; the list follows when the host calls insertRow,
 * removeRow or moveRow. Selecting and renaming have already changed the list when their hook runs.
 * The host's own edits run with hostChange set, which the selection, rename and row handlers test.
 * Widgets are held in QPointers, which turn null when Qt destroys them, hence the null checks.
 */
#include "HostWindow.hpp"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace standin::frontend {

namespace {

// The UUID sits in the item's Qt::UserRole data, where insertRow puts it. A null item, or one
// inserted without that data, gives an empty string.
std::string uuidOf(const QListWidgetItem *item)
{
	return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// Runs `change` with hostChange set, so that the list's signals do not reach the hooks.
template <typename Change> void asHost(bool &hostChange, const Change &change)
{
	// Putting back the earlier value, not false, keeps the flag set when one host edit runs inside
	// another.
	bool previous = hostChange;
	hostChange = true;
	change();
	hostChange = previous;
}

} // namespace

HostWindow::HostWindow(HostWindowHooks hooks_) : hooks(std::move(hooks_))
{
	build();
}

// The handlers capture this, and their context objects go with the window, so the connections end
// here while the hooks still exist. If the window is already gone, data() is null and the delete
// does nothing.
HostWindow::~HostWindow()
{
	delete mainWindow.data();
}

void HostWindow::build()
{
	mainWindow = new QMainWindow();
	mainWindow->setObjectName("hostMainWindow");
	mainWindow->setWindowTitle("Vantelo host");
	mainWindow->resize(1280, 800);

	auto *preview = new QLabel("Program", mainWindow);
	preview->setObjectName("preview");
	preview->setAlignment(Qt::AlignCenter);
	mainWindow->setCentralWidget(preview);

	scenesDock = new QDockWidget("Scenes", mainWindow);
	scenesDock->setObjectName("scenesDock");
	auto *contents = new QWidget(scenesDock);
	contents->setObjectName("scenesContents");
	auto *layout = new QVBoxLayout(contents);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);

	sceneList = new SceneTree(contents);
	sceneList->setObjectName("scenes");
	// Clicks and keys in the list open no editor by themselves; editing starts through editItem,
	// from F2 or the context menu.
	sceneList->setEditTriggers(QAbstractItemView::NoEditTriggers);
	layout->addWidget(sceneList);

	auto *toolbar = new QToolBar(contents);
	toolbar->setObjectName("scenesToolbar");
	QAction *removeCurrent = toolbar->addAction("Remove");
	QAction *upCurrent = toolbar->addAction("Move Up");
	QAction *downCurrent = toolbar->addAction("Move Down");
	layout->addWidget(toolbar);

	scenesDock->setWidget(contents);
	mainWindow->addDockWidget(Qt::LeftDockWidgetArea, scenesDock);

	QObject::connect(removeCurrent, &QAction::triggered, mainWindow, [this]() {
		if (sceneList && sceneList->currentItem() && hooks.remove)
			hooks.remove(uuidOf(sceneList->currentItem()));
	});
	// No current row gives -1 and stops at the first test. With 3 rows and row 2 current, a step
	// of 1 gives 3, which is not below the count, so no move is requested.
	auto moveCurrent = [this](int step) {
		int row = sceneList ? sceneList->currentRow() : -1;
		if (row >= 0 && row + step >= 0 && row + step < sceneList->count() && hooks.move)
			hooks.move(row, row + step);
	};
	QObject::connect(upCurrent, &QAction::triggered, mainWindow, [moveCurrent]() { moveCurrent(-1); });
	QObject::connect(downCurrent, &QAction::triggered, mainWindow, [moveCurrent]() { moveCurrent(1); });

	buildViewModeMenu();
	buildRenameAction();
	connectList();
}

// The list and grid entries share one exclusive group and switch the list's view mode.
void HostWindow::buildViewModeMenu()
{
	QMenu *scenesMenu = mainWindow->menuBar()->addMenu("&Scenes");
	scenesMenu->setObjectName("scenesMenu");
	modeMenu = scenesMenu->addMenu("Scene List Mode");
	modeMenu->setObjectName("sceneListModeMenu");

	auto *group = new QActionGroup(mainWindow);
	group->setObjectName("sceneListModeGroup");
	group->setExclusive(true);

	listMode = new QAction("List", mainWindow);
	listMode->setObjectName("actionSceneListMode");
	gridMode = new QAction("Grid", mainWindow);
	gridMode->setObjectName("actionSceneGridMode");
	for (QAction *action : {listMode.data(), gridMode.data()}) {
		action->setCheckable(true);
		group->addAction(action);
		modeMenu->addAction(action);
	}
	// Checked before the toggled handlers are connected, so this does not run setMode.
	listMode->setChecked(true);

	auto setMode = [this](QListView::ViewMode mode) {
		if (!sceneList)
			return;
		sceneList->setViewMode(mode);
		// Icon mode comes with free movement by default; Static keeps items from being dragged
		// about.
		sceneList->setMovement(QListView::Static);
		sceneList->setResizeMode(QListView::Adjust);
	};
	// Checking one entry of the exclusive group unchecks the other, so both emit toggled; testing
	// on lets just the newly checked one set the mode.
	QObject::connect(listMode, &QAction::toggled, mainWindow, [setMode](bool on) {
		if (on)
			setMode(QListView::ListMode);
	});
	QObject::connect(gridMode, &QAction::toggled, mainWindow, [setMode](bool on) {
		if (on)
			setMode(QListView::IconMode);
	});
}

// F2 while the focus is anywhere in the Scenes dock starts renaming the current scene.
void HostWindow::buildRenameAction()
{
	rename = new QAction("Rename", scenesDock);
	rename->setObjectName("actionRenameScene");
	rename->setShortcut(QKeySequence(Qt::Key_F2));
	rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
	// The shortcut's scope is the widget that holds the action, so adding it to the dock is what
	// makes F2 work throughout it.
	scenesDock->addAction(rename);
	QObject::connect(rename, &QAction::triggered, scenesDock, [this]() {
		if (sceneList && sceneList->currentItem())
			sceneList->editItem(sceneList->currentItem());
	});
}

void HostWindow::connectList()
{
	sceneList->setContextMenuPolicy(Qt::CustomContextMenu);
	QObject::connect(sceneList, &QWidget::customContextMenuRequested, sceneList,
			 [this](const QPoint &pos) { showContextMenu(pos); });
	QObject::connect(sceneList, &QListWidget::currentItemChanged, sceneList,
			 [this](QListWidgetItem *current, QListWidgetItem *) {
				 if (!hostChange && current && hooks.selected)
					 hooks.selected(uuidOf(current));
			 });
	// itemChanged reports other item data as well as text, so the hook can arrive with an
	// unchanged name.
	QObject::connect(sceneList, &QListWidget::itemChanged, sceneList, [this](QListWidgetItem *changed) {
		if (!hostChange && changed && hooks.renamed)
			hooks.renamed(uuidOf(changed), changed->text().toStdString());
	});
	QObject::connect(sceneList, &SceneTree::scenesReordered, sceneList, [this]() {
		if (hooks.scenesReordered)
			hooks.scenesReordered();
	});
	// The model's signals are the list model's own: blocking the list's signals
	// leaves them on, so a take and insert made with the list's signals blocked
	// still reaches the host's order.
	auto rearranged = [this]() {
		if (!hostChange && hooks.rowsRearranged)
			hooks.rowsRearranged();
	};
	// Row removal is not connected: a take followed by an insert is reported once, at the insert,
	// when the row is back.
	QAbstractItemModel *model = sceneList->model();
	QObject::connect(model, &QAbstractItemModel::rowsInserted, sceneList, rearranged);
	QObject::connect(model, &QAbstractItemModel::rowsMoved, sceneList, rearranged);
	QObject::connect(model, &QAbstractItemModel::layoutChanged, sceneList, rearranged);
}

// The scene context menu: built and run modally inside the request, parented to
// the main window, untitled, with a titled "Order" submenu.
void HostWindow::showContextMenu(const QPoint &pos)
{
	if (!sceneList || !mainWindow)
		return;
	++contextMenus;
	QListWidgetItem *clicked = sceneList->itemAt(pos);
	// Copied before the menu opens, because its event loop can run code that deletes the item and
	// leaves clicked dangling.
	const std::string uuid = uuidOf(clicked);
	const int row = clicked ? sceneList->row(clicked) : -1;

	QPointer<QMenu> menu = new QMenu(mainWindow);
	menu->setObjectName("sceneContextMenu");
	QAction *duplicate = menu->addAction("Duplicate");
	QAction *renameEntry = menu->addAction("Rename");
	QAction *remove = menu->addAction("Remove");
	menu->addSeparator();
	QMenu *order = menu->addMenu("Order");
	QAction *up = order->addAction("Move Up");
	QAction *down = order->addAction("Move Down");
	QAction *top = order->addAction("Move to Top");
	QAction *bottom = order->addAction("Move to Bottom");
	for (QAction *entry : {duplicate, renameEntry, remove, order->menuAction()})
		entry->setEnabled(clicked != nullptr);

	// Blocks until the menu closes, and gives null when it is dismissed without a choice.
	QAction *chosen = menu->exec(sceneList->viewport()->mapToGlobal(pos));
	if (!menu)
		return; // the window went away while the menu was open
	if (chosen && row >= 0)
		runContextEntry(chosen, {duplicate, renameEntry, remove, up, down, top, bottom}, uuid, row);
	// The main window is the parent, so without this the closed menus would pile up until the
	// window goes.
	delete menu.data();
}

// Moves that would change nothing are dropped: with 4 rows, last is 3, so Move Down on row 3 does
// nothing, while Move to Bottom on row 1 requests move(1, 3). Rename looks the item up again by
// UUID, as it may have gone while the menu was open.
void HostWindow::runContextEntry(QAction *chosen, const ContextEntries &entries, const std::string &uuid, int row)
{
	// Bound by position, so the names here and the braces in showContextMenu must keep the field
	// order of ContextEntries.
	const auto &[duplicate, renameEntry, remove, up, down, top, bottom] = entries;
	const int last = sceneList ? sceneList->count() - 1 : -1;
	if (chosen == duplicate && hooks.duplicate)
		hooks.duplicate(uuid);
	else if (chosen == renameEntry && sceneList && item(uuid))
		sceneList->editItem(item(uuid));
	else if (chosen == remove && hooks.remove)
		hooks.remove(uuid);
	else if (hooks.move && chosen == up && row > 0)
		hooks.move(row, row - 1);
	else if (hooks.move && chosen == down && row < last)
		hooks.move(row, row + 1);
	else if (hooks.move && chosen == top && row > 0)
		hooks.move(row, 0);
	else if (hooks.move && chosen == bottom && row < last)
		hooks.move(row, last);
}

// Returns the first match, or null. An empty UUID matches a row that carries none.
QListWidgetItem *HostWindow::item(const std::string &uuid) const
{
	if (!sceneList)
		return nullptr;
	for (int row = 0; row < sceneList->count(); ++row) {
		if (uuidOf(sceneList->item(row)) == uuid)
			return sceneList->item(row);
	}
	return nullptr;
}

int HostWindow::rowCount() const
{
	return sceneList ? sceneList->count() : 0;
}

std::vector<std::string> HostWindow::rowUuids() const
{
	std::vector<std::string> uuids;
	uuids.reserve(static_cast<size_t>(rowCount()));
	for (int row = 0; sceneList && row < sceneList->count(); ++row)
		uuids.push_back(uuidOf(sceneList->item(row)));
	return uuids;
}

void HostWindow::insertRow(int row, const std::string &name, const std::string &uuid)
{
	if (!sceneList)
		return;
	asHost(hostChange, [&]() {
		// The item is filled in before it joins the list, so rowsInserted finds its UUID in place.
		// The list then owns it.
		auto *entry = new QListWidgetItem(QString::fromStdString(name));
		entry->setData(Qt::UserRole, QString::fromStdString(uuid));
		// List items are not editable by default, and editItem needs this flag.
		entry->setFlags(entry->flags() | Qt::ItemIsEditable);
		sceneList->insertItem(row, entry);
	});
}

void HostWindow::removeRow(int row)
{
	if (!sceneList)
		return;
	// takeItem hands the item to the caller, so it must be deleted here. Removing the current row
	// can make another current, which the flag keeps from the selected hook.
	asHost(hostChange, [&]() { delete sceneList->takeItem(row); });
}

// Here to is the row's final place. With A B C D, moving 0 to 2 passes 3 to the model and gives B
// C A D; moving 2 to 0 passes 0 and gives C A B D.
void HostWindow::moveRow(int from, int to)
{
	if (!sceneList || from == to)
		return;
	// The model's destination is the row before which the moved row lands, counted before the move.
	asHost(hostChange,
	       [&]() { sceneList->model()->moveRow(QModelIndex(), from, QModelIndex(), to > from ? to + 1 : to); });
}

void HostWindow::setRowName(const std::string &uuid, const std::string &name)
{
	QListWidgetItem *entry = item(uuid);
	if (entry)
		asHost(hostChange, [&]() { entry->setText(QString::fromStdString(name)); });
}

void HostWindow::setCurrent(const std::string &uuid)
{
	if (!sceneList)
		return;
	// The empty case is tested apart because item() would match a row without a UUID. An unknown
	// UUID also leaves no current row.
	asHost(hostChange, [&]() { sceneList->setCurrentItem(uuid.empty() ? nullptr : item(uuid)); });
}

void HostWindow::clearRows()
{
	if (sceneList)
		asHost(hostChange, [&]() { sceneList->clear(); });
}

} // namespace standin::frontend

/*
 * Looks up the plug-in's widgets and the host's menu actions by object name. A probe is a
 * snapshot: its pointers turn null when a widget is destroyed, but a widget made later is seen
 * only by a new find. Without a window or a panel the remaining members stay null, which found()
 * reports.
 */
#include "PanelProbe.hpp"

#include <support/PanelPieces.hpp>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>

PanelProbe PanelProbe::find(QMainWindow *window)
{
	PanelProbe probe;
	probe.window = window;
	if (!window)
		return probe;
	probe.sceneList = window->findChild<QListWidget *>(QStringLiteral("scenes"));
	probe.panel = support::panelPiece<QWidget>(window, WidgetName::panel);
	if (!probe.panel)
		return probe;
	probe.modeCombo = support::panelPiece<QComboBox>(probe.panel, WidgetName::modeBox);
	probe.fixedCombo = support::panelPiece<QComboBox>(probe.panel, WidgetName::fixedSceneBox);
	probe.preview = support::panelPiece<QWidget>(probe.panel, WidgetName::singlePreview);
	probe.grid = support::gridView(probe.panel);
	probe.statusLabel = support::panelPiece<QLabel>(probe.panel, WidgetName::status);
	return probe;
}

std::vector<support::GridTile> PanelProbe::tiles() const
{
	return support::gridTiles(grid);
}

support::GridTile PanelProbe::tile(const QString &name) const
{
	return support::gridTile(grid, name);
}

QAction *PanelProbe::action(const char *objectName) const
{
	if (!window)
		return nullptr;
	const QString name = QString::fromLatin1(objectName);
	// The plug-in's entry belongs to its own object; the view-mode menu holds it.
	if (auto *menu = window->findChild<QMenu *>(QStringLiteral("sceneListModeMenu"))) {
		// The menu is searched first because the plug-in's entry is no child of the window, so the
		// search below would miss it. That search serves the actions the window itself owns.
		for (QAction *entry : menu->actions()) {
			if (entry->objectName() == name)
				return entry;
		}
	}
	return window->findChild<QAction *>(name);
}

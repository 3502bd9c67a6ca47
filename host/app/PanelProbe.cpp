/*
 * Finds the plug-in's widgets in the host's main window by object name and reads the tiles from
 * them. find() takes one snapshot of the panel and its parts, and tiles() searches below that
 * panel again on each call. A missing window or panel leaves the remaining members null, so
 * callers test found() or the member they need.
 */
#include "PanelProbe.hpp"

#include <support/PanelPieces.hpp>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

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
	probe.scrollArea = support::panelPiece<QScrollArea>(probe.panel, WidgetName::grid);
	probe.statusLabel = support::panelPiece<QLabel>(probe.panel, WidgetName::status);
	return probe;
}

std::vector<TileParts> PanelProbe::tiles() const
{
	std::vector<TileParts> result;
	if (!panel)
		return result;
	for (QFrame *frame : panel->findChildren<QFrame *>(QLatin1String(WidgetName::tile))) {
		TileParts parts;
		parts.tile = frame;
		parts.surface = support::panelPiece<QWidget>(frame, WidgetName::tilePreview);
		parts.mark = support::panelPiece<QLabel>(frame, WidgetName::tileState);
		parts.name = support::panelPiece<QPushButton>(frame, WidgetName::tileName);
		// The button's text may be shortened, so the tooltip supplies the name that tile()
		// compares.
		parts.fullName = frame->toolTip();
		result.push_back(parts);
	}
	// findChildren() follows the object tree, not the screen. Sorted by y and then x, tiles at
	// (200,0), (0,150) and (0,0) come out as (0,0), (200,0), (0,150).
	std::sort(result.begin(), result.end(), [](const TileParts &a, const TileParts &b) {
		const QPoint pa = a.tile->pos(), pb = b.tile->pos();
		return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
	});
	return result;
}

TileParts PanelProbe::tile(const QString &name) const
{
	for (const TileParts &parts : tiles()) {
		if (parts.fullName == name)
			return parts;
	}
	// No match gives a TileParts with null pointers, which callers detect by its tile member.
	return {};
}

QAction *PanelProbe::action(const char *objectName) const
{
	if (!window)
		return nullptr;
	const QString name = QString::fromLatin1(objectName);
	// The plug-in's entry belongs to its own object; the view-mode menu holds it.
	if (auto *menu = window->findChild<QMenu *>(QStringLiteral("sceneListModeMenu"))) {
		for (QAction *entry : menu->actions()) {
			if (entry->objectName() == name)
				return entry;
		}
	}
	// Entries that are not in the menu, or a window without that menu, fall back to a search of
	// the window's own children.
	return window->findChild<QAction *>(name);
}

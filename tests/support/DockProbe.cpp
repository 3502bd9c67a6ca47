/*
 * Finds the panel's widgets in one pass and keeps them in QPointers, which turn null once Qt
 * deletes a widget, so complete() can later go from true to false. The tile queries hand the
 * stored grid to the support helpers anew on each call and keep no tiles.
 */
#include "DockProbe.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

DockProbe DockProbe::find(QWidget *root, const QString &modeName, const QString &fixedName)
{
	DockProbe probe;
	probe.dock = root->objectName() == QLatin1String(WidgetName::panel)
			     ? root
			     : support::panelPiece<QWidget>(root, WidgetName::panel);
	if (!probe.dock)
		return probe;
	// The selectors count as found only with the names a screen reader gives them.
	auto *mode = support::panelPiece<QComboBox>(probe.dock, WidgetName::modeBox);
	// The mode box decides whether the panel matches: if it is missing or named otherwise, `dock`
	// is emptied and the members not yet looked up stay null.
	if (!mode || mode->accessibleName() != modeName) {
		probe.dock = nullptr;
		return probe;
	}
	probe.modeCombo = mode;
	auto *fixed = support::panelPiece<QComboBox>(probe.dock, WidgetName::fixedSceneBox);
	// A mismatch here leaves only `fixedCombo` null; the dock is kept, and complete() then returns
	// false.
	if (fixed && fixed->accessibleName() == fixedName)
		probe.fixedCombo = fixed;
	probe.preview = support::panelPiece<QWidget>(probe.dock, WidgetName::singlePreview);
	probe.grid = support::gridView(probe.dock);
	probe.statusLabel = support::panelPiece<QLabel>(probe.dock, WidgetName::status);
	probe.filterField = support::panelPiece<QLineEdit>(probe.dock, WidgetName::filter);
	return probe;
}

bool DockProbe::complete() const
{
	return dock && modeCombo && fixedCombo && preview && grid && statusLabel && filterField;
}

std::vector<GridTile> DockProbe::tiles() const
{
	return support::gridTiles(grid);
}

std::vector<std::string> DockProbe::names() const
{
	std::vector<std::string> names;
	for (const GridTile &tile : tiles())
		names.push_back(tile.name.toStdString());
	return names;
}

GridTile DockProbe::tile(const QString &sceneName) const
{
	return support::gridTile(grid, sceneName);
}

bool DockProbe::intersectsView(const GridTile &tile) const
{
	// Partial overlap is enough: in a viewport 400 pixels high, a tile spanning y 390 to 490
	// counts.
	return grid && grid->viewport()->rect().intersects(tile.tile);
}

QWidget *DockProbe::viewport() const
{
	return grid ? grid->viewport() : nullptr;
}

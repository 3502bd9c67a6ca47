#pragma once

#include <support/GridTiles.hpp>
#include <support/PanelPieces.hpp>
#include <support/UserActions.hpp>

#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QWidget;

using support::GridTile;

// The panel's display modes: the mode box's item data and the saved "mode".
enum Mode { FollowProgram = 0, FollowPreview = 1, FixedScene = 2, AllScenes = 3 };

// The live-preview panel's widgets, found by their object names; the two
// selectors only when they carry the accessible names a user hears.
struct DockProbe {
	QPointer<QWidget> dock;
	QPointer<QComboBox> modeCombo;
	QPointer<QComboBox> fixedCombo;
	QPointer<QWidget> preview;
	QPointer<QListView> grid;
	QPointer<QLabel> statusLabel;
	QPointer<QLineEdit> filterField;

	// The panel somewhere below `root`, whose two selectors carry these accessible names.
	static DockProbe find(QWidget *root, const QString &modeName, const QString &fixedName);
	bool complete() const;

	// Every tile in the grid, in reading order (row by row).
	std::vector<GridTile> tiles() const;
	// The names of the tiles, in order.
	std::vector<std::string> names() const;
	// The tile of the scene of this name, or an invalid one.
	GridTile tile(const QString &sceneName) const;
	bool intersectsView(const GridTile &tile) const;
	QWidget *viewport() const;
};

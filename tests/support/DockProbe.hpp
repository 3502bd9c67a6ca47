#pragma once

#include <support/PanelPieces.hpp>
#include <support/UserActions.hpp>

#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

// The panel's display modes: the mode box's item data and the saved "mode".
enum Mode { FollowProgram = 0, FollowPreview = 1, FixedScene = 2, AllScenes = 3 };

// The live-preview panel's widgets, found by their object names; the two
// selectors only when they carry the accessible names a user hears.
struct DockProbe {
	QPointer<QWidget> dock;
	QPointer<QComboBox> modeCombo;
	QPointer<QComboBox> fixedCombo;
	QPointer<QWidget> preview;
	QPointer<QScrollArea> scrollArea;
	QPointer<QLabel> statusLabel;
	QPointer<QLineEdit> filterField;

	// The panel somewhere below `root`, whose two selectors carry these accessible names.
	static DockProbe find(QWidget *root, const QString &modeName, const QString &fixedName);
	bool complete() const;

	// Every tile in the grid, in reading order (row by row).
	std::vector<QFrame *> tiles() const;
	// The tile whose tooltip (the full scene name) is `sceneName`, or null.
	QFrame *tile(const QString &sceneName) const;
	QGridLayout *grid() const;
	// A tile's geometry in the coordinates of the scroll area's viewport.
	QRect inViewport(QFrame *tile) const;
	bool intersectsView(QFrame *tile) const;
};

// A tile's parts.
QWidget *tileSurface(QFrame *tile);
QLabel *tileState(QFrame *tile);
QPushButton *tileName(QFrame *tile);

#pragma once

// The plug-in's widgets as the host sees them from outside: by the object names
// the plug-in gives them, never through its classes. The grid's tiles are rows
// of its item view (support::GridTile).

#include <support/GridTiles.hpp>

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QWidget;

struct PanelProbe {
	QPointer<QMainWindow> window;
	QPointer<QListWidget> sceneList;
	QPointer<QWidget> panel;
	QPointer<QComboBox> modeCombo;
	QPointer<QComboBox> fixedCombo;
	QPointer<QWidget> preview;
	QPointer<QListView> grid;
	QPointer<QLabel> statusLabel;

	static PanelProbe find(QMainWindow *window);
	bool found() const { return panel && modeCombo && fixedCombo && grid && statusLabel; }

	// Every tile in reading order (row by row), or the one of the scene named `name` (invalid if none).
	std::vector<support::GridTile> tiles() const;
	support::GridTile tile(const QString &name) const;

	// An action of the main window by object name: "actionSceneListMode",
	// "actionSceneGridMode", the plug-in's "vanteloLivePreviewMode", ...
	QAction *action(const char *objectName) const;
};

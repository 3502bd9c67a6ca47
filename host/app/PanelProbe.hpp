#pragma once

// The plug-in's widgets as the host sees them from outside: by the object names
// the plug-in gives them, never through its classes.

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <vector>

class QAction;
class QFrame;
class QPushButton;
class QWidget;

struct TileParts {
	QFrame *tile = nullptr;
	QWidget *surface = nullptr;  // the live preview
	QLabel *mark = nullptr;      // PROGRAM / PREVIEW / the neutral text
	QPushButton *name = nullptr; // the elided name
	QString fullName;            // the tooltip
};

struct PanelProbe {
	QPointer<QMainWindow> window;
	QPointer<QListWidget> sceneList;
	QPointer<QWidget> panel;
	QPointer<QComboBox> modeCombo;
	QPointer<QComboBox> fixedCombo;
	QPointer<QWidget> preview;
	QPointer<QScrollArea> scrollArea;
	QPointer<QLabel> statusLabel;

	static PanelProbe find(QMainWindow *window);
	bool found() const { return panel && modeCombo && fixedCombo && scrollArea && statusLabel; }

	// Every tile in reading order (row by row), or the one whose full name is `name`.
	std::vector<TileParts> tiles() const;
	TileParts tile(const QString &name) const;

	// An action of the main window by object name: "actionSceneListMode",
	// "actionSceneGridMode", the plug-in's "vanteloLivePreviewMode", ...
	QAction *action(const char *objectName) const;
};

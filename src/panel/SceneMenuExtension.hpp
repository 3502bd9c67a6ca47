#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Appends the live-preview action to the host's scene context menu while the
// host builds and runs it. Watches every event of the application for as long
// as it exists, so it lives only for the duration of one menu request.
class SceneMenuExtension : public QObject {
public:
	SceneMenuExtension(QWidget *mainWindow, QAction *action);
	~SceneMenuExtension() override;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QPointer<QWidget> mainWindow;
	QPointer<QAction> action;
	bool added = false;
};

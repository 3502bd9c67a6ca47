#pragma once

#include <obs.h>

#include <QFrame>
#include <QString>

#include <functional>

class PreviewSurface;
class QLabel;
class QPushButton;

// One cell of the scene grid: a live thumbnail, a state line and the elided
// scene name. Clicks are reported through the callable given at construction.
class SceneTile : public QFrame {
public:
	SceneTile(const QString &uuid, const std::function<void(const QString &)> &onActivate, QWidget *parent);
	~SceneTile() override;

	// A double-click on the preview or the name, instead of the click that
	// its second press would make; unset, a double-click is two clicks.
	std::function<void(const QString &)> onDoubleClicked;

	// Borrows `scene`; the preview takes its own reference.
	void setScene(obs_source_t *scene, bool isProgram, bool isPreview);
	void elideName();
	// Fixes the tile's width and its preview's height; the tile's height
	// follows from its rows, and follows them again when the name grows.
	void fitSize(int tileWidth, int previewHeight);

	const QString &sceneUuid() const { return uuid; }
	PreviewSurface *previewSurface() const { return surface; }
	QLabel *stateLine() const { return stateLabel; }
	QPushButton *nameControl() const { return nameButton; }

protected:
	void resizeEvent(QResizeEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void fitNameHeight();
	void fitHeight();
	int nameRoom() const;
	bool filterDoubleClick(QEvent *event);

	QString uuid;
	PreviewSurface *surface = nullptr;
	QLabel *stateLabel = nullptr;
	QPushButton *nameButton = nullptr;
	QString name;
	bool swallowRelease = false; // the release that ends a double-click is no click
	int previewHeight = 0;       // 0 until the grid has sized the tile
};

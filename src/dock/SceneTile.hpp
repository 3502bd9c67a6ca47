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

	// The tile's inner sizes, which the grid plans its columns with.
	static constexpr int border = 2; // the frame in the state's colour
	static constexpr int margin = 5; // between the frame and the rows
	static constexpr int rowGap = 3; // between the preview, the state line and the name
	static constexpr int minWidth = 76;
	static constexpr int minPreviewWidth = 64;
	static constexpr int minPreviewHeight = 36;
	// Left and right of the preview; above, between and below the three rows.
	static constexpr int sideRoom = 2 * (border + margin);
	static constexpr int rowsRoom = sideRoom + 2 * rowGap;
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
	const QString &sceneName() const { return name; }
	// The keyboard's frame on a tile that does not have the keyboard itself: the
	// tile that Enter acts on while the keyboard types into the grid's filter.
	void setFramed(bool on);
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
	bool framed = false;
};

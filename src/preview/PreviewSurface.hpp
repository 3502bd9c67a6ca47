#pragma once

#include <obs.hpp>

#include <QImage>
#include <QPointer>
#include <QWindow>
#include <QWidget>

#include <functional>
#include <mutex>

// A widget that shows one scene, or the program output, live and letter-boxed.
// Its picture comes either from a host display on its own native window, as
// the host's own previews, or, for the many small pictures of a grid, from
// the offscreen renderer, which draws it in the graphics thread and hands it
// over as an image that Qt paints. The scene's showing count follows whether
// the surface can actually be seen.
class PreviewSurface : public QWidget {
public:
	enum class Picture { HostDisplay, Offscreen };
	explicit PreviewSurface(QWidget *parent = nullptr, Picture picture = Picture::HostDisplay);
	~PreviewSurface() override;

	// Called on a left-button release inside the widget.
	std::function<void()> onClicked;

	// Takes over `source` (a strong reference, may be null). With renderProgram
	// the host's program output is drawn while the source stays bound.
	void setSource(obs_source_t *source, bool renderProgram);
	void setDisplayEnabled(bool enabled);
	void updateShowing();
	void createDisplay();
	void destroyDisplay();

	QPaintEngine *paintEngine() const override;


protected:
	bool event(QEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	static void drawCallback(void *data, uint32_t cx, uint32_t cy);
	// Any thread: a new reference to the bound source, null if none, and
	// whether the program output is drawn instead.
	OBSSourceAutoRelease drawnSource(bool &program);
	// The offscreen renderer's newest picture, in device pixels.
	void showPicture(QImage picture);
	QSize displaySize(const QSize &widgetSize) const;
	void resizeDisplay();
	void dropDisplay();
	static bool keepsDisplayWhileHidden();
	void watchWindow();
	bool eventFilter(QObject *watched, QEvent *event) override;
	// Attaches to the offscreen renderer while the surface can be seen.
	void updateOffscreen();

	const bool offscreen;
	QImage picture;       // the last offscreen picture
	bool exposed = false; // between a show and a hide event: a minimized window's widgets stay visible

	QPointer<QWindow> watchedWindow; // the native window whose surface the display draws into
	OBSDisplay display;
	std::mutex sourceMutex;
	OBSSourceAutoRelease source;
	bool renderProgram = false;
	bool showing = false;
	bool closing = false;
	bool displayEnabled = true;
};

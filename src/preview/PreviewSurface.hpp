#pragma once

#include <obs.hpp>

#include <QPointer>
#include <QWindow>
#include <QWidget>

#include <functional>
#include <mutex>

// A widget that shows one scene, or the program output, live and letter-boxed,
// through a host display on its own native window, as the host's own previews.
// The scene's showing count follows whether the surface can actually be seen.
class PreviewSurface : public QWidget {
public:
	explicit PreviewSurface(QWidget *parent = nullptr);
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
	QSize displaySize(const QSize &widgetSize) const;
	void resizeDisplay();
	void dropDisplay();
	static bool keepsDisplayWhileHidden();
	void watchWindow();
	bool eventFilter(QObject *watched, QEvent *event) override;

	QPointer<QWindow> watchedWindow; // the native window whose surface the display draws into
	OBSDisplay display;
	std::mutex sourceMutex;
	OBSSourceAutoRelease source;
	bool renderProgram = false;
	bool showing = false;
	bool closing = false;
	bool displayEnabled = true;
};

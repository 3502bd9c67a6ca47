#pragma once

#include <obs.hpp>

#include <QWidget>

#include <functional>
#include <mutex>

// A native-window widget that owns a host display and draws one scene, or the
// program output, into it, letter-boxed. The scene's showing count follows
// whether the surface can actually be seen.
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
	QSize displaySize(const QSize &widgetSize) const;
	void resizeDisplay();

	OBSDisplay display;
	std::mutex sourceMutex;
	OBSSourceAutoRelease source;
	bool renderProgram = false;
	bool showing = false;
	bool closing = false;
	bool displayEnabled = true;
};

#pragma once

// Puts the frames that the graphics thread renders on screen: about 30 times a
// second, on the user-interface thread, every enabled display's newest frame is
// painted into the native window the display was created on (the window's own
// backing store, flushed to the window system). In the real host the graphics
// thread presents its swap chains itself; the stand-in renders into memory, so
// this is the step that makes its displays visible.

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

class QBackingStore;
class QWindow;

namespace standin::frontend {

class FramePresenter : public QObject {
public:
	FramePresenter();
	~FramePresenter() override;

	void start(int framesPerSecond = 30);
	void stop();
	// Presents every display's newest frame now; returns how many were painted.
	int presentNow();
	// Frames painted into windows so far, of all displays together.
	long framesPresented() const { return presented; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	struct Target {
		QWindow *window = nullptr;
		std::unique_ptr<QBackingStore> store;
		long lastFrame = -1;
	};
	Target *targetFor(uint32_t windowId);
	void forget(uint32_t windowId);

	QTimer timer;
	QHash<uint32_t, std::shared_ptr<Target>> targets;
	long presented = 0;
};

} // namespace standin::frontend

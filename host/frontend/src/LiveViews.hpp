#pragma once

// The demo host's central area: the program view, and in studio mode the
// preview view beside it, each a live picture with a caption; and the presenter
// that puts every display's frames on screen.

#include "FramePresenter.hpp"

#include <obs.h>

#include <QPointer>
#include <QWidget>

class QMainWindow;

namespace standin::frontend {

class ProgramView;

class LiveViews {
public:
	// Replaces the main window's central widget.
	explicit LiveViews(QMainWindow *window);
	~LiveViews();
	LiveViews(const LiveViews &) = delete;
	LiveViews &operator=(const LiveViews &) = delete;

	// What the views show: the preview view only in studio mode, with its scene.
	void follow(bool studioMode, obs_source_t *previewScene);
	FramePresenter &presenter() { return frames; }
	// The host's own views, not the plug-in's.
	bool isHostView(const QWidget *widget) const;

private:
	QPointer<QWidget> previewPane;
	QPointer<ProgramView> previewView;
	QPointer<ProgramView> programView;
	FramePresenter frames;
};

} // namespace standin::frontend

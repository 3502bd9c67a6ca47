/*
 * Builds the main window's central widget from two captioned panes of equal stretch, preview on
 * the left and program on the right, with the preview pane hidden until follow is told studio mode
 * is on. The Qt parent chain owns the widgets, so the QPointer members turn null when the window
 * deletes them.
 */
#include "LiveViews.hpp"

#include "ProgramView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace standin::frontend {

namespace {

// A view under its caption, in a pane of its own.
QWidget *pane(const QString &caption, const char *objectName, ProgramView *view, QWidget *parent)
{
	auto *box = new QWidget(parent);
	box->setObjectName(objectName);
	auto *layout = new QVBoxLayout(box);
	layout->setContentsMargins(4, 4, 4, 4);
	auto *label = new QLabel(caption, box);
	label->setAlignment(Qt::AlignCenter);
	layout->addWidget(label, 0);
	// The view was made without a parent; from here the box owns it and deletes it.
	view->setParent(box);
	layout->addWidget(view, 1);
	return box;
}

} // namespace

LiveViews::LiveViews(QMainWindow *window)
{
	auto *central = new QWidget(window);
	central->setObjectName("preview");
	auto *layout = new QHBoxLayout(central);
	layout->setContentsMargins(0, 0, 0, 0);

	previewView = new ProgramView(ProgramView::Shows::Preview, nullptr);
	previewView->setObjectName("previewView");
	programView = new ProgramView(ProgramView::Shows::Program, nullptr);
	programView->setObjectName("programView");
	previewPane = pane("Preview", "previewPane", previewView, central);
	layout->addWidget(previewPane, 1);
	layout->addWidget(pane("Program", "programPane", programView, central), 1);
	previewPane->hide();
	window->setCentralWidget(central);
	frames.start(30);
}

LiveViews::~LiveViews()
{
	frames.stop();
}

void LiveViews::follow(bool studioMode, obs_source_t *previewScene)
{
	// Outside studio mode the null scene makes the hidden view give up its reference, so it does
	// not keep the scene alive.
	if (previewView)
		previewView->setScene(studioMode ? previewScene : nullptr);
	if (previewPane)
		previewPane->setVisible(studioMode);
}

bool LiveViews::isHostView(const QWidget *widget) const
{
	// Null is ruled out first because it would equal a view pointer that has been cleared.
	return widget && (widget == previewView || widget == programView);
}

} // namespace standin::frontend

#pragma once

// The host's own picture of its output: a native window with a display that
// draws the program output, or in studio mode the preview scene, fitted into
// the window with bars. The host's displays are its own, not the plug-in's.

#include <obs.h>

#include <QWidget>

#include <mutex>

namespace standin::frontend {

class ProgramView : public QWidget {
public:
	enum class Shows { Program, Preview };
	ProgramView(Shows shows, QWidget *parent);
	~ProgramView() override;

	// The preview scene to draw (borrowed; the view takes a host reference).
	void setScene(obs_source_t *scene);
	obs_display_t *display() const { return view; }

	QPaintEngine *paintEngine() const override { return nullptr; }

protected:
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;

private:
	static void draw(void *data, uint32_t cx, uint32_t cy);
	void create();
	void destroy();

	const Shows shows;
	obs_display_t *view = nullptr;
	std::mutex sceneMutex;
	obs_source_t *scene = nullptr; // host reference
};

} // namespace standin::frontend

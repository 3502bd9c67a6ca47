#pragma once

#include "SurfaceTest.hpp"

#include "grid/TilePictures.hpp"

#include <QImage>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The pictures drawn off screen, as the grid's tiles get them: the offscreen
// renderer with clients of the test's own, and the grid's pictures by scene
// (TilePictures), frame by frame on this thread.
class OffscreenTest : public StandinTest {
protected:
	void TearDown() override;

	// The pictures drawn in the last frame.
	static long pictures();
	static long callbacks();
	// The name of the one picture drawn in the last frame, or how many there were.
	static std::string onlyPictureDrawn();
	// One frame drawn; adds the pictures it drew to `counts`, by scene name,
	// and returns how many it drew.
	static long frameCounting(std::map<std::string, long> &counts);
	// Enough frames for a picture drawn in the first to reach the UI thread.
	static void framesToPicture();
	// What the one picture of the last draw did, or, with none drawn, what the
	// renderer's texture saw around it.
	static standin::DrawRecord lastDraw();
	static QString uuidOf(obs_source_t *scene);

	// A client of the renderer: what it attaches with, and each picture it is given.
	struct Client {
		~Client() { detach(); }
		void attach(QSize pixels, obs_source_t *scene, bool program = false);
		void detach();
		QImage last; // the newest picture, in ARGB32
		long received = 0;
	};

	// The grid's pictures, made on first use; every scene whose picture came
	// is added to `arrivals`, in order.
	TilePictures &tiles();
	// Exactly these scenes in view, at these sizes in device pixels.
	void showOnly(const std::vector<std::pair<obs_source_t *, QSize>> &inView);
	// The scene's newest picture from the grid's pictures, in ARGB32, or a null image.
	QImage pictureOf(obs_source_t *scene);

	std::unique_ptr<TilePictures> tilePictures;
	std::vector<QString> arrivals;
};

#pragma once

#include <obs.hpp>

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The live pictures of the tiles in view, drawn off screen by the renderer,
// keyed by scene. A scene in view holds a reference and a showing count, as
// on screen, and gets each new picture; a scene out of view draws nothing and
// keeps no picture.
class TilePictures {
public:
	// `arrived` is told, on the UI thread, of each scene whose picture is new.
	explicit TilePictures(std::function<void(const QString &uuid)> arrived);
	~TilePictures();
	TilePictures(const TilePictures &) = delete;
	TilePictures &operator=(const TilePictures &) = delete;

	struct Wanted {
		QString uuid;
		QSize pixels;
	};
	// The scenes in view now, each at its picture's size in device pixels;
	// every other scene stops drawing and lets its reference go.
	void show(const std::vector<Wanted> &wanted);
	void clear() { show({}); }

	// The newest picture of the scene, or null before the first one.
	const QImage *picture(const QString &uuid) const;
	size_t drawn() const { return entries.size(); }

private:
	struct Entry;
	void start(const Wanted &wanted);
	static void stop(Entry &entry);

	std::function<void(const QString &)> arrived;
	QHash<QString, std::shared_ptr<Entry>> entries;
};

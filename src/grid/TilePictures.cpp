/*
 * Keeps one renderer attachment for each scene in view. show() drops the entries no longer wanted,
 * then starts or resizes the rest; the renderer's callback stores each new picture in its entry
 * before telling the owner, and picture() hands out the last one stored. The showing count taken
 * in start() is given back in stop().
 */
#include "TilePictures.hpp"

#include "common/SceneLookup.hpp"
#include "preview/OffscreenRenderer.hpp"

#include <QSet>

// The entry's address is its key with the renderer.
struct TilePictures::Entry {
	OBSSource scene;
	QSize pixels;
	QImage picture;
};

TilePictures::TilePictures(std::function<void(const QString &)> arrived) : arrived(std::move(arrived)) {}

TilePictures::~TilePictures()
{
	clear();
}

void TilePictures::stop(Entry &entry)
{
	OffscreenRenderer::detach(&entry);
	obs_source_dec_showing(entry.scene);
}

void TilePictures::show(const std::vector<Wanted> &wanted)
{
	QSet<QString> kept;
	kept.reserve(static_cast<qsizetype>(wanted.size()));
	for (const Wanted &one : wanted)
		kept.insert(one.uuid);
	for (auto it = entries.begin(); it != entries.end();) {
		if (kept.contains(it.key())) {
			++it;
			continue;
		}
		// Detaching comes before the erase, which can free the entry that the renderer's callback
		// points to.
		stop(*it.value());
		it = entries.erase(it);
	}
	for (const Wanted &one : wanted)
		start(one);
}

// A scene already drawn at this size is left as it is.
void TilePictures::start(const Wanted &wanted)
{
	// An unknown uuid gets a null entry here, so a failed lookup removes it again; stop() would
	// otherwise dereference null later.
	std::shared_ptr<Entry> &entry = entries[wanted.uuid];
	if (!entry) {
		OBSSourceAutoRelease scene = findLiveScene(wanted.uuid);
		if (!scene) {
			entries.remove(wanted.uuid);
			return;
		}
		entry = std::make_shared<Entry>();
		entry->scene = scene.Get();
		obs_source_inc_showing(entry->scene);
	} else if (entry->pixels == wanted.pixels) {
		return;
	}
	// A new size attaches again under the same key, without a second showing count.
	entry->pixels = wanted.pixels;
	const QString uuid = wanted.uuid;
	Entry *key = entry.get();
	OffscreenRenderer::attach(key, wanted.pixels, entry->scene, false, [this, key, uuid](QImage picture) {
		// Delivered only until the entry detaches.
		key->picture = std::move(picture);
		if (arrived)
			arrived(uuid);
	});
}

const QImage *TilePictures::picture(const QString &uuid) const
{
	const auto it = entries.constFind(uuid);
	if (it == entries.cend() || it.value()->picture.isNull())
		return nullptr;
	return &it.value()->picture;
}

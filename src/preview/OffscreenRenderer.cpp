#include "preview/OffscreenRenderer.hpp"
#include "preview/FittedDrawing.hpp"
#include "preview/PictureTurns.hpp"
#include "preview/SheetLayout.hpp"

#include <graphics/vec4.h>
#include <util/profiler.h>

#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

using OBSTextureRender = OBSPtr<gs_texrender_t *, gs_texrender_destroy>;
using OBSStageSurface = OBSPtr<gs_stagesurf_t *, gs_stagesurface_destroy>;

// One picture's pixels out of the mapped stage surface.
QImage copyPlace(const uint8_t *data, uint32_t linesize, const QRect &place)
{
	QImage image(place.size(), QImage::Format_RGBX8888);
	const size_t rowBytes = static_cast<size_t>(place.width()) * 4;
	const uint8_t *first = data + static_cast<size_t>(place.y()) * linesize + static_cast<size_t>(place.x()) * 4;
	for (int y = 0; y < place.height(); y++)
		memcpy(image.scanLine(y), first + static_cast<size_t>(y) * linesize, rowBytes);
	return image;
}

uint64_t nowNs()
{
	return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
					     std::chrono::steady_clock::now().time_since_epoch())
					     .count());
}

// At Automatic the renderer's own work keeps within a tenth of a frame.
constexpr uint64_t budgetShare = 10;

} // namespace

const char *const OffscreenRenderer::profileName = "vantelo_render_tiles";
const char *const OffscreenRenderer::readProfileName = "vantelo_read_tiles";

struct OffscreenRenderer::Target {
	// Guarded by the renderer's mutex. A null client has detached: the next
	// pass drops the target.
	const void *client = nullptr;
	std::function<void(QImage)> show; // called on the UI thread only
	obs_source_t *scene = nullptr;    // borrowed from the client, which holds it while attached
	bool program = false;
	QSize pixels;
	QImage picture;
	bool fresh = false; // `picture` is waiting for the UI thread

	// Graphics thread only.
	QSize drawnPixels;      // of the last draw: a first picture, or one of a new size, is drawn at once
	uint64_t drawnPass = 0; // the pass that drew it last
};

// A picture's place on the sheet, or in the stage surface staged from it.
struct Placed {
	std::shared_ptr<OffscreenRenderer::Target> target;
	QRect place;
};

// Graphics thread only. The sheet drawn into this frame is staged in the next
// pass, by when the drawing is done and the copy does not wait for it; the
// stage is read in the pass after that.
struct OffscreenRenderer::Sheet {
	OBSTextureRender render;
	QSize size;
	std::vector<Placed> drawn; // on the sheet now, to be staged
	OBSStageSurface stage;
	std::vector<Placed> staged; // in the stage, to be read
};

// A target whose turn it is, at the size it asked for.
struct OffscreenRenderer::Due {
	std::shared_ptr<Target> target;
	QSize pixels;
};

namespace {

// Made at the first use and deleted by shutdown(), never by a static destructor:
// a process that ends without unloading the module (the host always unloads it)
// would free graphics objects there, outside the graphics context.
OffscreenRenderer *current = nullptr;
// The user's choice outlives a renderer that shutdown() deleted.
std::atomic<ThumbnailRefresh> chosenRefresh{ThumbnailRefresh::Automatic};

} // namespace

OffscreenRenderer &OffscreenRenderer::instance()
{
	if (!current)
		current = new OffscreenRenderer();
	return *current;
}

/* ---- UI thread ------------------------------------------------------------- */

void OffscreenRenderer::attach(const void *client, QSize pixels, obs_source_t *scene, bool program,
			       std::function<void(QImage)> show)
{
	OffscreenRenderer &renderer = instance();
	{
		std::lock_guard<std::mutex> lock(renderer.mutex);
		auto found = std::find_if(
			renderer.targets.begin(), renderer.targets.end(),
			[client](const std::shared_ptr<Target> &target) { return target->client == client; });
		if (found == renderer.targets.end()) {
			renderer.targets.push_back(std::make_shared<Target>());
			found = std::prev(renderer.targets.end());
		}
		Target &target = **found;
		target.client = client;
		target.show = std::move(show);
		target.scene = scene;
		target.program = program;
		target.pixels = pixels;
	}
	if (!renderer.registered) {
		if (!renderer.courier)
			renderer.courier = new QObject();
		// No pass runs without the callbacks: the turns start again with them.
		renderer.passCount = 0;
		obs_add_tick_callback(tickCallback, &renderer);
		obs_add_main_rendered_callback(renderedCallback, &renderer);
		renderer.registered = true;
	}
}

void OffscreenRenderer::detach(const void *client)
{
	OffscreenRenderer &renderer = instance();
	std::lock_guard<std::mutex> lock(renderer.mutex);
	for (const std::shared_ptr<Target> &target : renderer.targets) {
		if (target->client == client) {
			target->client = nullptr;
			target->show = nullptr;
			target->scene = nullptr;
			target->picture = QImage();
			target->fresh = false;
		}
	}
}

void OffscreenRenderer::removeCallbacks()
{
	if (!registered)
		return;
	obs_remove_main_rendered_callback(renderedCallback, this);
	obs_remove_tick_callback(tickCallback, this);
	registered = false;
}

// The callbacks stay until a pass has found no target left and freed the
// graphics objects; then they go, unless a surface came back meanwhile.
void OffscreenRenderer::retireIfIdle()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		retirePosted = false;
		if (!targets.empty())
			return;
	}
	removeCallbacks();
}

void OffscreenRenderer::shutdown()
{
	if (!current)
		return;
	OffscreenRenderer &renderer = *current;
	renderer.removeCallbacks();
	delete renderer.courier; // drops deliveries still queued
	renderer.courier = nullptr;

	{
		std::lock_guard<std::mutex> lock(renderer.mutex);
		renderer.targets.clear();
		renderer.retirePosted = false;
	}
	renderer.lastFrameTime = 0;
	renderer.passCount = 0;
	renderer.cost.reset();
	if (renderer.sheet) {
		// With no callback left, only here can the sheet be freed in the graphics context.
		obs_enter_graphics();
		renderer.sheet.reset();
		obs_leave_graphics();
	}
	delete current;
	current = nullptr;
}

void OffscreenRenderer::setRefresh(ThumbnailRefresh refresh)
{
	chosenRefresh = refresh;
}

void OffscreenRenderer::deliver()
{
	std::vector<std::pair<std::function<void(QImage)>, QImage>> ready;
	{
		std::lock_guard<std::mutex> lock(mutex);
		for (const std::shared_ptr<Target> &target : targets) {
			if (target->fresh && target->client && target->show)
				ready.emplace_back(target->show, std::move(target->picture));
			target->fresh = false;
		}
	}
	// Clients detach only on this thread, so each one here is still attached.
	for (auto &[show, picture] : ready)
		show(std::move(picture));
}

/* ---- Graphics thread ------------------------------------------------------- */

void OffscreenRenderer::tickCallback(void *data, float)
{
	static_cast<OffscreenRenderer *>(data)->readBack();
}

void OffscreenRenderer::renderedCallback(void *data)
{
	static_cast<OffscreenRenderer *>(data)->renderFrame();
}

// At the start of a frame the host's own drawing of the last frame is done:
// reading back and staging then wait for nothing. After the host's drawing of
// this frame, either would wait for it.
void OffscreenRenderer::readBack()
{
	if (!sheet)
		return;
	profile_start(readProfileName);
	const uint64_t start = nowNs();
	bool delivered = false;
	uint64_t pixels = 0;
	obs_enter_graphics();
	readStaged(delivered, pixels);
	stageDrawn(pixels);
	obs_leave_graphics();
	cost.readBack(nowNs() - start, pixels);
	// The courier lives as long as the callbacks are registered. The call
	// captures nothing: the UI thread finds the renderer itself, and nothing
	// written here is read there but through the renderer's lock.
	if (delivered)
		QMetaObject::invokeMethod(
			courier, [] { instance().deliver(); }, Qt::QueuedConnection);
	profile_end(readProfileName);
}

void OffscreenRenderer::renderFrame()
{
	// The host calls this once for each of its video mixes; the pictures are
	// drawn once a frame.
	const uint64_t frameTime = obs_get_video_frame_time();
	if (frameTime == lastFrameTime)
		return;
	lastFrameTime = frameTime;

	profile_start(profileName);
	const uint64_t start = nowNs();
	if (!sheet)
		sheet = std::make_unique<Sheet>();

	std::vector<std::shared_ptr<Target>> pass;
	{
		std::lock_guard<std::mutex> lock(mutex);
		pass = targets;
	}
	const uint64_t turn = passCount++;
	const std::vector<Due> due = dueNow(pass, turn);
	uint64_t pixels = 0;
	drawSheet(due, turn, pixels);
	cost.drawn(nowNs() - start, pixels);

	bool idle = false;
	bool retire = false;
	{
		std::lock_guard<std::mutex> lock(mutex);
		targets.erase(std::remove_if(targets.begin(), targets.end(),
					     [](const std::shared_ptr<Target> &target) { return !target->client; }),
			      targets.end());
		idle = targets.empty();
		retire = idle && !retirePosted;
		retirePosted = retirePosted || retire;
	}
	// Nothing left to draw: the graphics objects go now, in their context.
	if (idle) {
		sheet.reset();
		cost.reset();
	}
	if (retire)
		QMetaObject::invokeMethod(
			courier, [] { instance().retireIfIdle(); }, Qt::QueuedConnection);
	profile_end(profileName);
}

// The targets this pass draws, first to be placed first. At a lower rate they
// take turns by their place in the pass, so each frame draws its share of
// them; at Automatic every one is due every frame, as many as the budget holds.
std::vector<OffscreenRenderer::Due> OffscreenRenderer::dueNow(const std::vector<std::shared_ptr<Target>> &pass,
							      uint64_t turn)
{
	const ThumbnailRefresh rate = chosenRefresh;
	const uint64_t frameInterval = obs_get_frame_interval_ns();
	const int period = refreshPeriod(rate, frameInterval);
	const uint64_t budget = rate == ThumbnailRefresh::Automatic ? cost.pixelsWithin(frameInterval / budgetShare)
								    : PictureTurns::unlimited;

	std::vector<Due> live;
	std::vector<PictureTurns::Candidate> candidates;
	for (size_t index = 0; index < pass.size(); ++index) {
		const std::shared_ptr<Target> &target = pass[index];
		QSize pixels;
		{
			std::lock_guard<std::mutex> lock(mutex);
			if (!target->client)
				continue;
			pixels = target->pixels;
		}
		PictureTurns::Candidate candidate;
		candidate.pixels = pixels;
		candidate.fresh = target->drawnPixels != pixels;
		candidate.waited = turn - target->drawnPass;
		candidate.onTurn = (turn + index) % static_cast<uint64_t>(period) == 0;
		candidates.push_back(candidate);
		live.push_back(Due{target, pixels});
	}
	std::vector<Due> due;
	for (size_t chosen : PictureTurns::choose(candidates, period, budget))
		due.push_back(live[chosen]);
	return due;
}

// Reads the pictures staged in the last pass and hands them to their targets.
void OffscreenRenderer::readStaged(bool &delivered, uint64_t &pixels)
{
	if (sheet->staged.empty())
		return;
	std::vector<Placed> staged;
	staged.swap(sheet->staged);
	uint8_t *data = nullptr;
	uint32_t linesize = 0;
	if (!gs_stagesurface_map(sheet->stage, &data, &linesize))
		return;
	const QRect stage(0, 0, static_cast<int>(gs_stagesurface_get_width(sheet->stage)),
			  static_cast<int>(gs_stagesurface_get_height(sheet->stage)));
	for (const Placed &placed : staged) {
		// Never a read past the stage, whatever placed the picture.
		if (!stage.contains(placed.place))
			continue;
		QImage picture = copyPlace(data, linesize, placed.place);
		pixels += PictureTurns::pixelsOf(placed.place.size());
		std::lock_guard<std::mutex> lock(mutex);
		if (placed.target->client) {
			placed.target->picture = std::move(picture);
			delivered = delivered || !placed.target->fresh;
			placed.target->fresh = true;
		}
	}
	gs_stagesurface_unmap(sheet->stage);
}

// Stages the sheet drawn in the last pass.
void OffscreenRenderer::stageDrawn(uint64_t &pixels)
{
	if (sheet->drawn.empty())
		return;
	const auto cx = static_cast<uint32_t>(sheet->size.width());
	const auto cy = static_cast<uint32_t>(sheet->size.height());
	OBSStageSurface &stage = sheet->stage;
	if (!stage || gs_stagesurface_get_width(stage) != cx || gs_stagesurface_get_height(stage) != cy)
		stage = gs_stagesurface_create(cx, cy, GS_RGBA);
	if (!stage) {
		sheet->drawn.clear();
		return;
	}
	gs_stage_texture(stage, gs_texrender_get_texture(sheet->render));
	for (const Placed &placed : sheet->drawn)
		pixels += PictureTurns::pixelsOf(placed.place.size());
	sheet->staged.swap(sheet->drawn);
	sheet->drawn.clear();
}

// A reference to the scene is taken only for the drawing of its own picture: a
// scene the host lets go is never kept for the rest of the sheet. Its removal
// would otherwise linger, and a collection loaded again in the meantime holds
// a new scene of the same UUID beside it.
void OffscreenRenderer::drawPicture(Target &target, const QRect &place)
{
	bool program = false;
	OBSSourceAutoRelease source;
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (target.client) {
			source = obs_source_get_ref(target.scene);
			program = target.program;
		}
	}
	if (source)
		drawFitted(source, program, static_cast<uint32_t>(place.width()), static_cast<uint32_t>(place.height()),
			   place.x(), place.y());
}

// Draws each due target's scene (or the program output) into its place on the
// sheet, fitted with bars of the background colour; adds the pixels drawn.
void OffscreenRenderer::drawSheet(const std::vector<Due> &due, uint64_t turn, uint64_t &pixels)
{
	if (due.empty())
		return;
	std::vector<QSize> sizes;
	sizes.reserve(due.size());
	for (const Due &next : due)
		sizes.push_back(next.pixels);
	const SheetLayout layout = SheetLayout::arrange(sizes, sheet->size);

	if (!sheet->render)
		sheet->render = gs_texrender_create(GS_RGBA, GS_ZS_NONE);
	gs_texrender_reset(sheet->render);
	if (!gs_texrender_begin(sheet->render, static_cast<uint32_t>(layout.size.width()),
				static_cast<uint32_t>(layout.size.height())))
		return;
	sheet->size = layout.size;
	vec4 background;
	vec4_from_rgba(&background, previewBackground);
	gs_clear(GS_CLEAR_COLOR, &background, 0.0f, 0);
	for (size_t i = 0; i < due.size(); ++i) {
		const QRect &place = layout.places[i];
		// A picture with no place this frame goes first in the next.
		if (place.isEmpty())
			continue;
		const Due &next = due[i];
		drawPicture(*next.target, place);
		next.target->drawnPixels = next.pixels;
		next.target->drawnPass = turn;
		pixels += PictureTurns::pixelsOf(place.size());
		sheet->drawn.push_back(Placed{next.target, place});
	}
	gs_texrender_end(sheet->render);
}

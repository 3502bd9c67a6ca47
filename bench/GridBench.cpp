// What the scene grid costs the host's user-interface thread: each case is a
// host event or a user action, timed until the event loop is idle again. After
// each iteration, untimed, a case checks that the grid is in the state the
// case names (the host's scenes in its order, the scene moved, the marks
// painted, the filter's matches, ...); a case that cannot get there stops with
// an error instead of a figure.
#include "GridHost.hpp"

#include <standin/ObsStandin.hpp>
#include <support/GridTiles.hpp>

#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The BENCHMARK lines at the end run during static initialisation and read this vector through
// sizes(), so it must stay defined above them in the same file. StudioPreviewChanged indexes the
// third scene, so no count may be less than 3.
const std::vector<long> sceneCounts = {10, 100, 500, 1000};

// The host's scene list queried per iteration: one per refresh of the grid.
class RefreshCount {
public:
	// start is computed by calls(), which reads host, so host must stay declared before start.
	explicit RefreshCount(standin::Host &host) : host(host), start(calls()) {}
	void report(benchmark::State &state) const
	{
		// An average per iteration: 20 queries over 20 iterations report 1.0.
		state.counters["refreshes"] =
			static_cast<double>(calls() - start) / static_cast<double>(state.iterations());
	}

private:
	int calls() const { return host.frontendCalls("obs_frontend_get_scenes"); }
	standin::Host &host;
	int start;
};

// picturesDrawn() renders frames and runs the event loop, so it comes last here, and the function
// is called after the timed loop.
void reportDisplays(benchmark::State &state, const GridHost &grid)
{
	state.counters["tiles_in_view"] = static_cast<double>(grid.tilesInView());
	state.counters["displays_live"] = static_cast<double>(GridHost::displaysLive());
	state.counters["displays_enabled"] = static_cast<double>(GridHost::displaysEnabled());
	state.counters["pictures_drawn"] = static_cast<double>(GridHost::picturesDrawn());
}

// What a check found wrong, or null when the grid is in the state it should be.
using Fault = const char *;

// The grid shows every scene of the host, in the host's order.
Fault showsTheHost(GridHost &grid)
{
	return grid.tileNames() == grid.sceneNames() ? nullptr
						     : "the grid does not show the host's scenes in its order";
}

// The frame colours a tile is painted with: program, preview and the others.
constexpr QRgb programColour = 0xffe55353, previewColour = 0xff40bd78, otherColour = 0xff737780;

// The screen shows the tile of the host's scene at `index` with this frame:
// the repaint was part of the timed work.
bool framed(GridHost &grid, size_t index, QRgb colour)
{
	const std::vector<obs_source_t *> scenes = grid.host().scenes();
	if (index >= scenes.size())
		return false;
	const support::GridTile tile =
		support::gridTile(grid.grid(), QString::fromUtf8(obs_source_get_name(scenes[index])));
	return tile.valid() && support::frameColourOnScreen(grid.grid(), tile) == colour;
}

// Runs `step` per iteration on a grid of state.range(0) scenes, and after it,
// untimed, `check` (a Fault for the grid and the iteration's turn). `check` is
// called once more before the first step, with turn -1: it may note there, as
// after each step, the state the next step starts from.
template <typename Step, typename Check> void onGrid(benchmark::State &state, Step step, Check check)
{
	GridHost grid(static_cast<int>(state.range(0)));
	if (!grid.ready() || !grid.grid() || !grid.grid()->isVisible() || grid.tilesShown() != state.range(0) ||
	    check(grid, -1)) {
		state.SkipWithError("no grid of every scene");
		return;
	}
	RefreshCount refreshes(grid.host());
	int turn = 0;
	for (auto _ : state) {
		step(grid, turn);
		GridHost::settle();
		state.PauseTiming();
		const Fault fault = check(grid, turn++);
		state.ResumeTiming();
		if (fault) {
			state.SkipWithError(fault);
			return;
		}
	}
	refreshes.report(state);
	reportDisplays(state, grid);
}

void FirstBuild(benchmark::State &state)
{
	GridHost grid(static_cast<int>(state.range(0)), false);
	if (!grid.ready()) {
		state.SkipWithError("the module did not load");
		return;
	}
	const long created = standin::displaysCreated();
	const long residentBefore = GridHost::residentBytes();
	const long heapBefore = GridHost::heapBytes();
	bool first = true;
	for (auto _ : state) {
		if (!first) {
			state.PauseTiming();
			grid.showList();
			state.ResumeTiming();
		}
		grid.showLivePreview();
		state.PauseTiming();
		if (first) {
			state.counters["displays_created"] = static_cast<double>(standin::displaysCreated() - created);
			const double hundreds = static_cast<double>(state.range(0)) / 100.0;
			state.counters["rss_kib_per_100_tiles"] =
				static_cast<double>(GridHost::residentBytes() - residentBefore) / 1024.0 / hundreds;
			state.counters["heap_kib_per_100_tiles"] =
				static_cast<double>(GridHost::heapBytes() - heapBefore) / 1024.0 / hundreds;
			first = false;
		}
		const bool built = grid.grid() && grid.grid()->isVisible() && grid.tilesShown() == state.range(0) &&
				   grid.tilesInView() > 0 && !showsTheHost(grid);
		state.ResumeTiming();
		if (!built) {
			state.SkipWithError("the live-preview entry did not show the grid of every scene");
			return;
		}
	}
	reportDisplays(state, grid);
}

void NothingChanged(benchmark::State &state)
{
	onGrid(
		state, [](GridHost &grid, int) { grid.host().sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED); },
		[](GridHost &grid, int) { return showsTheHost(grid); });
}

void SceneRenamed(benchmark::State &state)
{
	const auto newName = [](int turn) { return turn % 2 ? "Scene 2" : "Renamed"; };
	onGrid(
		state,
		[&](GridHost &grid, int turn) {
			obs_source_t *scene = grid.host().scenes()[1];
			grid.host().renameScene(scene, newName(turn));
		},
		[&](GridHost &grid, int turn) -> Fault {
			if (turn >= 0 && grid.tileNames().value(1) != QLatin1String(newName(turn)))
				return "the second tile does not show the new name";
			return showsTheHost(grid);
		});
}

void SceneMoved(benchmark::State &state)
{
	QString firstBefore;
	onGrid(
		state, [](GridHost &grid, int) { grid.host().moveScene(0, 1); },
		[&](GridHost &grid, int turn) -> Fault {
			const QStringList names = grid.tileNames();
			if (turn >= 0 && names.value(1) != firstBefore)
				return "the first tile did not move one place down";
			firstBefore = names.value(0);
			return showsTheHost(grid);
		});
}

void ProgramChanged(benchmark::State &state)
{
	onGrid(
		state,
		[](GridHost &grid, int turn) { grid.host().setProgramScene(grid.host().scenes()[turn % 2 ? 0 : 1]); },
		[](GridHost &grid, int turn) -> Fault {
			if (turn < 0)
				return showsTheHost(grid);
			const size_t program = turn % 2 ? 0 : 1;
			if (!framed(grid, program, programColour) || !framed(grid, 1 - program, otherColour))
				return "the program tile is not the one framed red";
			return showsTheHost(grid);
		});
}

void StudioPreviewChanged(benchmark::State &state)
{
	onGrid(
		state,
		[](GridHost &grid, int turn) {
			if (!grid.host().studioMode()) {
				grid.host().setStudioMode(true);
				GridHost::settle();
			}
			grid.host().setPreviewScene(grid.host().scenes()[turn % 2 ? 1 : 2]);
		},
		[](GridHost &grid, int turn) -> Fault {
			if (turn < 0)
				return showsTheHost(grid);
			const size_t preview = turn % 2 ? 1 : 2;
			if (!framed(grid, preview, previewColour) || !framed(grid, 3 - preview, otherColour))
				return "the preview tile is not the one framed green";
			return showsTheHost(grid);
		});
}

// The cells of the first row share the grid's width, less the room the
// vertical scroll bar has whether it shows or not, among them: they fit in it,
// and a pixel more each would not.
bool cellsFillTheWidth(GridHost &grid)
{
	const std::vector<support::GridTile> tiles = support::gridTiles(grid.grid());
	const QScrollBar *bar = grid.grid()->verticalScrollBar();
	const int width = grid.grid()->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width());
	int columns = 0;
	while (columns < static_cast<int>(tiles.size()) && tiles[columns].cell.top() == tiles.front().cell.top())
		++columns;
	const int cell = tiles.empty() ? 0 : tiles.front().cell.width();
	return columns > 0 && columns * cell < width && columns * (cell + 1) >= width;
}

void WidthChanged(benchmark::State &state)
{
	int widthBefore = 0;
	onGrid(
		state, [](GridHost &grid, int turn) { grid.setPanelWidth(turn % 2 ? 300 : 420); },
		[&](GridHost &grid, int turn) -> Fault {
			const int width = grid.grid()->viewport()->width();
			if (turn >= 0 && width == widthBefore)
				return "the grid did not change its width";
			widthBefore = width;
			if (!cellsFillTheWidth(grid))
				return "the tiles were not laid out for the new width";
			return showsTheHost(grid);
		});
}

void Scrolled(benchmark::State &state)
{
	onGrid(
		state,
		[](GridHost &grid, int turn) {
			QScrollBar *bar = grid.grid()->verticalScrollBar();
			bar->setValue(turn % 2 ? 0 : bar->maximum() / 2);
		},
		[](GridHost &grid, int turn) -> Fault {
			QScrollBar *bar = grid.grid()->verticalScrollBar();
			if (bar->value() != (turn % 2 || turn < 0 ? 0 : bar->maximum() / 2))
				return "the grid did not scroll";
			// At the top the first tile is in view; a cell's height or more down, it is not.
			const std::vector<support::GridTile> inView = support::tilesInView(grid.grid());
			if (inView.empty() || (bar->value() == 0 && inView.front().row != 0) ||
			    (bar->value() >= inView.front().cell.height() && inView.front().row == 0))
				return "the tiles in view are not those of the scrolled grid";
			return nullptr;
		});
}

// 1,000 rows inserted one by one into the host's scene list coalesce into one refresh.
void RowInsertBurst(benchmark::State &state)
{
	GridHost grid(static_cast<int>(state.range(0)));
	QListWidget *list = grid.ready() ? grid.host().sceneList() : nullptr;
	if (!list || !grid.grid() || grid.tilesShown() != state.range(0)) {
		state.SkipWithError("no grid of every scene beside the host's list");
		return;
	}
	int refreshes = 0;
	for (auto _ : state) {
		const int before = grid.host().frontendCalls("obs_frontend_get_scenes");
		for (int i = 0; i < 1000; ++i)
			list->addItem(QStringLiteral("row"));
		GridHost::settle();
		const int burst = grid.host().frontendCalls("obs_frontend_get_scenes") - before;
		refreshes += burst;

		state.PauseTiming();
		if (burst != 1 || showsTheHost(grid)) {
			state.ResumeTiming();
			state.SkipWithError("the inserted rows did not make one refresh of the grid");
			return;
		}
		while (list->count() > static_cast<int>(state.range(0)))
			delete list->takeItem(list->count() - 1);
		GridHost::settle();
		state.ResumeTiming();
	}
	state.counters["refreshes"] = static_cast<double>(refreshes) / static_cast<double>(state.iterations());
}

void SceneChangedBurst(benchmark::State &state)
{
	onGrid(
		state,
		[](GridHost &grid, int) {
			for (int i = 0; i < 100; ++i)
				grid.host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
		},
		[](GridHost &grid, int) { return showsTheHost(grid); });
}

// Type to filter. The text is the last two digits of the last scene's number
// ("99": 19 tiles of 1,000, 5 of 500, 1 of 100), typed key by key into the
// grid; Esc brings every tile back. Each case first checks that the grid shows
// and draws its pictures, and that the filter left the tiles it should.
const char *filterText(long scenes)
{
	// With 10 scenes no name contains "99", while "9" leaves Scene 9 alone.
	return scenes > 10 ? "99" : "9";
}

long filterMatches(long scenes)
{
	const std::string text = filterText(scenes);
	long matches = 0;
	// For 1,000 scenes, 99, 199 and so on to 999 are 10 names, 990 to 999 are another 10, and 999
	// is in both: 19.
	for (long i = 1; i <= scenes; ++i)
		matches += ("Scene " + std::to_string(i)).find(text) != std::string::npos ? 1 : 0;
	return matches;
}

// The grid shows exactly the scenes whose names hold `text`, in the host's order.
bool showsMatches(GridHost &grid, const QString &text)
{
	QStringList matches;
	for (const QString &name : grid.sceneNames())
		if (name.contains(text, Qt::CaseInsensitive))
			matches.append(name);
	return grid.tileNames() == matches;
}

// `timedTyping`: the typing is timed and Esc is not, or the other way round.
void filter(benchmark::State &state, bool timedTyping)
{
	GridHost grid(static_cast<int>(state.range(0)));
	if (!grid.ready() || !grid.filterField() || grid.tilesShown() != state.range(0) ||
	    GridHost::picturesDrawn() == 0) {
		state.SkipWithError("no grid drawing its pictures");
		return;
	}
	const QString text = QString::fromLatin1(filterText(state.range(0)));
	const std::vector<QPersistentModelIndex> tiles = grid.everyTile();
	RefreshCount refreshes(grid.host());
	long shown = 0;
	for (auto _ : state) {
		if (!timedTyping)
			state.PauseTiming();
		grid.type(text);
		if (timedTyping)
			state.PauseTiming();
		shown = grid.tilesShown();
		if (shown != filterMatches(state.range(0)) || grid.filterField()->text() != text ||
		    !grid.filterField()->isVisible() || !showsMatches(grid, text)) {
			state.ResumeTiming();
			state.SkipWithError("the filter did not narrow the grid");
			return;
		}
		if (timedTyping) {
			grid.pressKey(Qt::Key_Escape);
			state.ResumeTiming();
		} else {
			state.ResumeTiming();
			grid.pressKey(Qt::Key_Escape);
		}
		state.PauseTiming();
		const bool cleared = grid.tilesShown() == state.range(0) && !grid.filterField()->isVisible();
		state.ResumeTiming();
		if (!cleared) {
			state.SkipWithError("Esc did not bring every tile back");
			return;
		}
	}
	refreshes.report(state);
	reportDisplays(state, grid);
	state.counters["tiles_filtered_in"] = static_cast<double>(shown);
	state.counters["tiles_remade"] = static_cast<double>(!grid.sameTiles(tiles));
}

void FilterTyped(benchmark::State &state)
{
	filter(state, true);
}

void FilterCleared(benchmark::State &state)
{
	filter(state, false);
}

void sizes(benchmark::internal::Benchmark *bench, int iterations)
{
	for (long count : sceneCounts)
		bench->Arg(count);
	// The fixed count replaces the library's own search for a number of iterations, and wall-clock
	// time is what gets reported.
	bench->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
}

BENCHMARK(FirstBuild)->Apply([](auto *b) { sizes(b, 3); });
BENCHMARK(NothingChanged)->Apply([](auto *b) { sizes(b, 20); });
BENCHMARK(SceneRenamed)->Apply([](auto *b) { sizes(b, 20); });
BENCHMARK(SceneMoved)->Apply([](auto *b) { sizes(b, 20); });
BENCHMARK(ProgramChanged)->Apply([](auto *b) { sizes(b, 20); });
BENCHMARK(StudioPreviewChanged)->Apply([](auto *b) { sizes(b, 20); });
BENCHMARK(WidthChanged)->Apply([](auto *b) { sizes(b, 10); });
BENCHMARK(Scrolled)->Apply([](auto *b) { sizes(b, 20); });
BENCHMARK(RowInsertBurst)->Apply([](auto *b) { sizes(b, 3); });
BENCHMARK(SceneChangedBurst)->Apply([](auto *b) { sizes(b, 3); });
BENCHMARK(FilterTyped)->Apply([](auto *b) { sizes(b, 20); });
BENCHMARK(FilterCleared)->Apply([](auto *b) { sizes(b, 20); });

} // namespace

// What the scene grid costs the host's user-interface thread: each case is a
// host event or a user action, timed until the event loop is idle again.
#include "GridHost.hpp"

#include <standin/ObsStandin.hpp>

#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <set>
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

// Runs `step` per iteration on a grid of state.range(0) scenes.
template <typename Step> void onGrid(benchmark::State &state, Step step)
{
	GridHost grid(static_cast<int>(state.range(0)));
	if (!grid.ready()) {
		state.SkipWithError("the module did not load");
		return;
	}
	// Made after the grid, so that queries from the host's start and the first build do not count.
	RefreshCount refreshes(grid.host());
	int turn = 0;
	for (auto _ : state) {
		step(grid, turn++);
		// Settling is inside the timed part: work that the step merely queued is paid for here.
		GridHost::settle();
	}
	refreshes.report(state);
	reportDisplays(state, grid);
}

void FirstBuild(benchmark::State &state)
{
	// The panel stays in the list view, so the first showLivePreview() below is the one that
	// builds the grid.
	GridHost grid(static_cast<int>(state.range(0)), false);
	if (!grid.ready()) {
		state.SkipWithError("the module did not load");
		return;
	}
	const long created = standin::displaysCreated();
	const long residentBefore = GridHost::residentBytes();
	bool first = true;
	for (auto _ : state) {
		// The list is still shown on the first pass. Later passes go back to it with the clock
		// stopped.
		if (!first) {
			state.PauseTiming();
			grid.showList();
			state.ResumeTiming();
		}
		grid.showLivePreview();
		if (first) {
			state.counters["displays_created"] = static_cast<double>(standin::displaysCreated() - created);
			// Bytes to KiB, then per 100 scenes: a growth of 10,240,000 bytes with 500 scenes is
			// 10,000 KiB / 5 = 2,000.
			state.counters["rss_kib_per_100_tiles"] =
				static_cast<double>(GridHost::residentBytes() - residentBefore) / 1024.0 /
				(static_cast<double>(state.range(0)) / 100.0);
			first = false;
		}
	}
	reportDisplays(state, grid);
}

void NothingChanged(benchmark::State &state)
{
	onGrid(state, [](GridHost &grid, int) { grid.host().sendEvent(OBS_FRONTEND_EVENT_SCENE_LIST_CHANGED); });
}

void SceneRenamed(benchmark::State &state)
{
	// Turn 0 sets "Renamed" and turn 1 sets "Scene 2" again, so no turn repeats the name the scene
	// already has.
	onGrid(state, [](GridHost &grid, int turn) {
		obs_source_t *scene = grid.host().scenes()[1];
		grid.host().renameScene(scene, (turn % 2 ? "Scene 2" : "Renamed"));
	});
}

void SceneMoved(benchmark::State &state)
{
	onGrid(state, [](GridHost &grid, int) { grid.host().moveScene(0, 1); });
}

void ProgramChanged(benchmark::State &state)
{
	onGrid(state,
	       [](GridHost &grid, int turn) { grid.host().setProgramScene(grid.host().scenes()[turn % 2 ? 0 : 1]); });
}

void StudioPreviewChanged(benchmark::State &state)
{
	onGrid(state, [](GridHost &grid, int turn) {
		// A preview scene needs studio mode, which the first turn switches on and settles before
		// it changes the preview.
		if (!grid.host().studioMode()) {
			grid.host().setStudioMode(true);
			GridHost::settle();
		}
		grid.host().setPreviewScene(grid.host().scenes()[turn % 2 ? 1 : 2]);
	});
}

void WidthChanged(benchmark::State &state)
{
	// Even turns ask for 420 because the GridHost constructor leaves the panel at 300: the first
	// turn is a real change too.
	onGrid(state, [](GridHost &grid, int turn) { grid.setPanelWidth(turn % 2 ? 300 : 420); });
}

void Scrolled(benchmark::State &state)
{
	onGrid(state, [](GridHost &grid, int turn) {
		QScrollBar *bar = grid.grid()->verticalScrollBar();
		// When all the tiles fit, the maximum is 0 and nothing scrolls.
		bar->setValue(turn % 2 ? 0 : bar->maximum() / 2);
	});
}

// 1,000 rows inserted one by one into the host's scene list coalesce into one refresh.
void RowInsertBurst(benchmark::State &state)
{
	GridHost grid(static_cast<int>(state.range(0)));
	QListWidget *list = grid.host().sceneList();
	int refreshes = 0;
	for (auto _ : state) {
		// Counted around each insertion, since a count over the whole loop would include refreshes
		// caused by taking the rows out again.
		const int before = grid.host().frontendCalls("obs_frontend_get_scenes");
		for (int i = 0; i < 1000; ++i)
			list->addItem(QStringLiteral("row"));
		GridHost::settle();
		refreshes += grid.host().frontendCalls("obs_frontend_get_scenes") - before;

		state.PauseTiming();
		// The list shrinks to its starting length, so that each iteration inserts into the same
		// number of rows. takeItem() gives up ownership, hence the delete.
		while (list->count() > static_cast<int>(state.range(0)))
			delete list->takeItem(list->count() - 1);
		GridHost::settle();
		state.ResumeTiming();
	}
	state.counters["refreshes"] = static_cast<double>(refreshes) / static_cast<double>(state.iterations());
}

void SceneChangedBurst(benchmark::State &state)
{
	// The 100 events are sent before onGrid settles once, so the refreshes counter shows how far
	// they were merged.
	onGrid(state, [](GridHost &grid, int) {
		for (int i = 0; i < 100; ++i)
			grid.host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	});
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

// `timedTyping`: the typing is timed and Esc is not, or the other way round.
void filter(benchmark::State &state, bool timedTyping)
{
	GridHost grid(static_cast<int>(state.range(0)));
	if (!grid.ready() || !grid.filterField() || GridHost::picturesDrawn() == 0) {
		state.SkipWithError("no grid drawing its pictures");
		return;
	}
	const QString text = QString::fromLatin1(filterText(state.range(0)));
	// Kept as widget addresses and compared at the end, to tell tiles that were hidden and shown
	// from tiles that were built anew.
	const std::set<const QWidget *> tiles = grid.everyTile();
	RefreshCount refreshes(grid.host());
	long shown = 0;
	for (auto _ : state) {
		// Each pass starts and ends with the clock running. Timed typing goes type, pause, check,
		// Esc, resume; timed clearing goes pause, type, check, resume, Esc. The check is untimed
		// either way.
		if (!timedTyping)
			state.PauseTiming();
		grid.type(text);
		if (timedTyping)
			state.PauseTiming();
		shown = grid.tilesShown();
		if (shown != filterMatches(state.range(0)) || grid.filterField()->text() != text) {
			state.SkipWithError("the filter did not narrow the grid");
			break;
		}
		if (timedTyping) {
			grid.pressKey(Qt::Key_Escape);
			state.ResumeTiming();
		} else {
			state.ResumeTiming();
			grid.pressKey(Qt::Key_Escape);
		}
	}
	if (grid.tilesShown() != state.range(0))
		state.SkipWithError("Esc did not bring every tile back");
	refreshes.report(state);
	reportDisplays(state, grid);
	state.counters["tiles_filtered_in"] = static_cast<double>(shown);
	// 1 if the set of tile widgets differs from the one before filtering, otherwise 0.
	state.counters["tiles_remade"] = static_cast<double>(tiles != grid.everyTile());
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

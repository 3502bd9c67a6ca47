// What the scene grid costs the host's user-interface thread: each case is a
// host event or a user action, timed until the event loop is idle again.
#include "GridHost.hpp"

#include <standin/ObsStandin.hpp>

#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::vector<long> sceneCounts = {10, 100, 500, 1000};

// The host's scene list queried per iteration: one per refresh of the grid.
class RefreshCount {
public:
	explicit RefreshCount(standin::Host &host) : host(host), start(calls()) {}
	void report(benchmark::State &state) const
	{
		state.counters["refreshes"] =
			static_cast<double>(calls() - start) / static_cast<double>(state.iterations());
	}

private:
	int calls() const { return host.frontendCalls("obs_frontend_get_scenes"); }
	standin::Host &host;
	int start;
};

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
	RefreshCount refreshes(grid.host());
	int turn = 0;
	for (auto _ : state) {
		step(grid, turn++);
		GridHost::settle();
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
	bool first = true;
	for (auto _ : state) {
		if (!first) {
			state.PauseTiming();
			grid.showList();
			state.ResumeTiming();
		}
		grid.showLivePreview();
		if (first) {
			state.counters["displays_created"] = static_cast<double>(standin::displaysCreated() - created);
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
		if (!grid.host().studioMode()) {
			grid.host().setStudioMode(true);
			GridHost::settle();
		}
		grid.host().setPreviewScene(grid.host().scenes()[turn % 2 ? 1 : 2]);
	});
}

void WidthChanged(benchmark::State &state)
{
	onGrid(state, [](GridHost &grid, int turn) { grid.setPanelWidth(turn % 2 ? 300 : 420); });
}

void Scrolled(benchmark::State &state)
{
	onGrid(state, [](GridHost &grid, int turn) {
		QScrollBar *bar = grid.grid()->verticalScrollBar();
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
		const int before = grid.host().frontendCalls("obs_frontend_get_scenes");
		for (int i = 0; i < 1000; ++i)
			list->addItem(QStringLiteral("row"));
		GridHost::settle();
		refreshes += grid.host().frontendCalls("obs_frontend_get_scenes") - before;

		state.PauseTiming();
		while (list->count() > static_cast<int>(state.range(0)))
			delete list->takeItem(list->count() - 1);
		GridHost::settle();
		state.ResumeTiming();
	}
	state.counters["refreshes"] = static_cast<double>(refreshes) / static_cast<double>(state.iterations());
}

void SceneChangedBurst(benchmark::State &state)
{
	onGrid(state, [](GridHost &grid, int) {
		for (int i = 0; i < 100; ++i)
			grid.host().sendEvent(OBS_FRONTEND_EVENT_SCENE_CHANGED);
	});
}

void sizes(benchmark::internal::Benchmark *bench, int iterations)
{
	for (long count : sceneCounts)
		bench->Arg(count);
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

} // namespace

// The graphics thread's side: one frame of the panel's single preview (the
// module's draw callback and the stand-in's drawing of the program picture),
// alone and while the user-interface thread rebinds the preview continuously.
#include "GridHost.hpp"

#include <standin/ObsStandin.hpp>
#include <support/PanelPieces.hpp>

#include <QComboBox>
#include <QDockWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int frames = 3000;

// Frame times in microseconds, rendered on a thread of their own as the host's graphics thread does.
std::vector<double> renderFrames(std::atomic<bool> &done)
{
	std::vector<double> times;
	times.reserve(frames);
	for (int i = 0; i < frames; ++i) {
		const auto start = std::chrono::steady_clock::now();
		standin::renderFrame();
		const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
		times.push_back(took.count());
	}
	done = true;
	return times;
}

double percentile(std::vector<double> times, double p)
{
	std::sort(times.begin(), times.end());
	return times[static_cast<size_t>(p * static_cast<double>(times.size() - 1))];
}

// The panel in "follow program": one display, rebound on every program change.
bool followProgram(GridHost &grid)
{
	auto *combo = support::panelPiece<QComboBox>(grid.host().scenesDock(), WidgetName::modeBox);
	if (!combo)
		return false;
	combo->setCurrentIndex(combo->findData(0));
	GridHost::settle();
	return GridHost::displaysEnabled() == 1;
}

void DrawFrame(benchmark::State &state)
{
	GridHost grid(2);
	if (!grid.ready() || !followProgram(grid)) {
		state.SkipWithError("no single preview");
		return;
	}
	const bool rebinding = state.range(0) != 0;
	std::vector<double> times;
	int rebinds = 0;
	for (auto _ : state) {
		std::atomic<bool> done{false};
		std::thread graphics([&] { times = renderFrames(done); });
		while (rebinding && !done) {
			grid.host().setProgramScene(grid.host().scenes()[rebinds++ % 2]);
			GridHost::settle();
		}
		graphics.join();
	}
	state.counters["frame_us_median"] = percentile(times, 0.5);
	state.counters["frame_us_p99"] = percentile(times, 0.99);
	state.counters["rebinds"] = rebinds;
	state.SetLabel(rebinding ? "rebinding" : "alone");
}

BENCHMARK(DrawFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

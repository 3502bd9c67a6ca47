// Benchmark entry: one QApplication, Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise, and this thread as the host's UI thread.
#include <standin/ObsStandin.hpp>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char **argv)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	QApplication app(argc, argv);
	standin::markUiThread();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

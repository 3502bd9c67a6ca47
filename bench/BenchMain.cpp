// Benchmark entry: one QApplication, Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise, and this thread as the host's UI thread.
// A case that stops with an error (it could not take its figure) fails the run.
#include <standin/ObsStandin.hpp>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// The console's report, in colour on a terminal as by default, counting the
// runs that ended with an error.
class ErrorCount : public benchmark::ConsoleReporter {
public:
	ErrorCount() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
	void ReportRuns(const std::vector<Run> &runs) override
	{
		for (const Run &run : runs)
			errors += run.error_occurred ? 1 : 0;
		ConsoleReporter::ReportRuns(runs);
	}
	long errors = 0;
};

} // namespace

int main(int argc, char **argv)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	QApplication app(argc, argv);
	standin::markUiThread();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	// A filter that matches nothing is a failure, so the smoke test cannot pass empty.
	ErrorCount console;
	const size_t ran = benchmark::RunSpecifiedBenchmarks(&console);
	benchmark::Shutdown();
	return ran > 0 && console.errors == 0 ? 0 : 1;
}

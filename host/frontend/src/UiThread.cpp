#include "UiThread.hpp"

#include <standin/ObsStandin.hpp>

#include <util/base.h>

#include <atomic>

namespace standin::frontend {

namespace {
std::atomic<int> violations{0};
}

bool checkUiThread(const char *call)
{
	if (standin::onUiThread())
		return true;
	blog(LOG_ERROR, "[standin] thread: %s called off the UI thread", call);
	++violations;
	return false;
}

int threadViolations()
{
	return violations.load();
}

void resetThreadViolations()
{
	violations = 0;
}

} // namespace standin::frontend

/*
 * Serialises graphics work with one recursive lock and a nesting depth kept per thread. The C
 * entry points forward to enter and leave, while check reports a call from a thread whose depth is
 * zero.
 */
#include "GraphicsContext.hpp"

#include "DisplayRegistry.hpp"

#include <obs.h>

namespace standin::detail {

namespace {

// Recursive, as the host's graphics mutex: a callback that runs inside the
// frame may enter again.
std::recursive_mutex &contextMutex()
{
	static std::recursive_mutex mutex;
	return mutex;
}

thread_local int depth = 0;

} // namespace

void GraphicsContext::enter()
{
	contextMutex().lock();
	++depth;
}

void GraphicsContext::leave()
{
	if (depth == 0) {
		DisplayRegistry::instance().violation(
			"[standin] graphics: obs_leave_graphics without obs_enter_graphics");
		// Returning here keeps depth from going negative and avoids unlocking a mutex this thread
		// does not hold.
		return;
	}
	--depth;
	contextMutex().unlock();
}

bool GraphicsContext::entered()
{
	return depth > 0;
}

bool GraphicsContext::check(const char *call)
{
	if (entered())
		return true;
	DisplayRegistry::instance().violation("[standin] graphics: %s called outside the graphics context", call);
	return false;
}

} // namespace standin::detail

void obs_enter_graphics(void)
{
	standin::detail::GraphicsContext::enter();
}

void obs_leave_graphics(void)
{
	standin::detail::GraphicsContext::leave();
}

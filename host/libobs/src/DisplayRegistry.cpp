/*
 * Owns the live displays and renders them all, one frame per call. A display is listed from its
 * creation until its destruction, and lookups and inspection search that list by pointer.
 * Destruction and rendering both enter the graphics context first and take listMutex inside it, an
 * order that new code has to keep. Misuse is counted and logged.
 */
#include "DisplayRegistry.hpp"

#include "GraphicsContext.hpp"
#include "MainTexture.hpp"

#include <util/base.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace standin::detail {

DisplayRegistry &DisplayRegistry::instance()
{
	static DisplayRegistry registry;
	return registry;
}

obs_display *DisplayRegistry::create(const gs_init_data &data, uint32_t background)
{
	if (creationFails)
		return nullptr;
	auto *display = new obs_display(data, background);
	{
		std::lock_guard lock(listMutex);
		live.push_back(display);
	}
	++createdCount;
	return display;
}

// As the host's, destruction enters the graphics context: it waits for a frame in progress.
void DisplayRegistry::destroy(obs_display *display)
{
	GraphicsContext::Scope context;
	{
		std::lock_guard lock(listMutex);
		auto it = std::find(live.begin(), live.end(), display);
		// A display that is no longer listed is not deleted a second time.
		if (it == live.end())
			return;
		live.erase(it);
	}
	delete display;
}

bool DisplayRegistry::checkLive(const obs_display *display, const char *call)
{
	{
		std::lock_guard lock(listMutex);
		if (findLocked(display))
			return true;
	}
	violation("[standin] display: %s called with %s", call, display ? "a display that is not live" : "no display");
	return false;
}

// Compares addresses without following them, so a pointer to a destroyed display can be passed in.
// The caller holds listMutex.
const obs_display *DisplayRegistry::findLocked(const obs_display *display) const
{
	auto it = std::find(live.begin(), live.end(), display);
	return it == live.end() ? nullptr : *it;
}

void DisplayRegistry::renderAll()
{
	tickFrame();
	GraphicsContext::Scope context;
	renderMainTexture();
	std::vector<obs_display *> displays;
	{
		// Copied so that listMutex is free during drawing: a callback that makes a display call
		// takes it in checkLive.
		std::lock_guard lock(listMutex);
		displays = live;
	}
	// Destruction waits for the graphics context, so these stay alive for the whole frame.
	for (obs_display *display : displays)
		display->render();
}

std::vector<DisplayInfo> DisplayRegistry::infos() const
{
	// Held across the info calls, since destroy needs listMutex to unlist a display before
	// deleting it.
	std::lock_guard lock(listMutex);
	std::vector<DisplayInfo> result;
	result.reserve(live.size());
	for (const obs_display *display : live)
		result.push_back(display->info());
	return result;
}

DisplayInfo DisplayRegistry::info(const obs_display *display) const
{
	std::lock_guard lock(listMutex);
	const obs_display *found = findLocked(display);
	return found ? found->info() : DisplayInfo();
}

QImage DisplayRegistry::frame(const obs_display *display) const
{
	std::lock_guard lock(listMutex);
	const obs_display *found = findLocked(display);
	return found ? found->frame() : QImage();
}

long DisplayRegistry::liveDisplays() const
{
	std::lock_guard lock(listMutex);
	return static_cast<long>(live.size());
}

long DisplayRegistry::liveDrawCallbacks() const
{
	std::lock_guard lock(listMutex);
	long count = 0;
	for (const obs_display *display : live)
		count += display->drawCallbackCount();
	return count;
}

void DisplayRegistry::violation(const char *format, ...)
{
	// Longer messages are cut to 511 characters plus the terminator.
	char text[512];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	++violationCount;
	// Passed as an argument, so that a percent sign in the finished text is not read as a format.
	blog(LOG_ERROR, "%s", text);
}

} // namespace standin::detail

#pragma once

// The live displays in creation order, the frame that renders the program
// output and then them, and the counters the tests inspect.

#include "Display.hpp"

#include <atomic>
#include <mutex>
#include <vector>

namespace standin::detail {

class DisplayRegistry {
public:
	static DisplayRegistry &instance();

	// Null while creation is switched to fail.
	obs_display *create(const gs_init_data &data, uint32_t background);
	// Waits for a frame in progress, as the host enters its graphics context to destroy one.
	void destroy(obs_display *display);
	// Logs and counts a call on something that is not a live display.
	bool checkLive(const obs_display *display, const char *call);

	// One frame on the calling thread: the main rendered callbacks of each mix, then every enabled display.
	void renderAll();

	std::vector<DisplayInfo> infos() const;
	DisplayInfo info(const obs_display *display) const;
	QImage frame(const obs_display *display) const;

	long created() const { return createdCount; }
	void setCreationFails(bool fails) { creationFails = fails; }
	long liveDisplays() const;
	long liveDrawCallbacks() const;

	// Misuse of displays and graphics calls: logged at LOG_ERROR and counted.
#ifdef __GNUC__
	__attribute__((format(printf, 2, 3)))
#endif
	void
	violation(const char *format, ...);
	int violations() const
	{
		return violationCount;
	}
	void resetViolations()
	{
		violationCount = 0;
	}

private:
	DisplayRegistry() = default;
	const obs_display *findLocked(const obs_display *display) const;

	mutable std::mutex listMutex;
	std::vector<obs_display *> live;
	std::atomic<long> createdCount{0};
	std::atomic<bool> creationFails{false};
	std::atomic<int> violationCount{0};
};

} // namespace standin::detail

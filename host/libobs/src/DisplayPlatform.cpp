// The Unix platform and display connection that the host registers at start;
// displays are created on that connection.

#include <obs-nix-platform.h>

#include <atomic>

namespace {

std::atomic<obs_nix_platform_type> platform{OBS_NIX_PLATFORM_X11_EGL};
std::atomic<void *> platformDisplay{nullptr};

} // namespace

void obs_set_nix_platform(enum obs_nix_platform_type type)
{
	platform = type;
}

enum obs_nix_platform_type obs_get_nix_platform(void)
{
	return platform;
}

void obs_set_nix_platform_display(void *display)
{
	platformDisplay = display;
}

void *obs_get_nix_platform_display(void)
{
	return platformDisplay;
}

#pragma once

#include <util/config-file.h>

// The module's per-user preferences live in one section of the host's user
// configuration: whether the live-preview view is on, and the grid's tile size.
inline constexpr char preferenceSection[] = "Vantelo";

// Writes the host's user configuration at once; logs `failure` (a whole log
// line) when the file cannot be written.
void savePreferences(config_t *config, const char *failure);

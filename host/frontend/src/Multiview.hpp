#pragma once

// The host's Multiview, as far as a plug-in can tell it: the scenes it shows,
// read at each refresh as the real host's Multiview reads them, and how many
// refreshes it has run.

#include <obs.h>

#include <string>
#include <vector>

namespace standin::frontend {

class Multiview {
public:
	// Reads the scenes again (host order): those whose private settings say
	// "show_in_multiview" false (default true, set on the settings as the host
	// does) are left out, and no more than the default layout's tiles are shown.
	void refresh(const std::vector<obs_source_t *> &scenes);

	const std::vector<std::string> &shown() const { return names; }
	int refreshes() const { return count; }

private:
	std::vector<std::string> names;
	int count = 0;
};

} // namespace standin::frontend

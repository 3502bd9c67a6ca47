#pragma once

#include <util/config-file.h>

#include <cstring>

// The module's per-user preferences live in one section of the host's user
// configuration: whether the live-preview view is on, the grid's tile size and
// how often its thumbnails are drawn.
inline constexpr char preferenceSection[] = "Vantelo";

// Writes the host's user configuration at once; logs `failure` (a whole log
// line) when the file cannot be written.
void savePreferences(config_t *config, const char *failure);

// The stored text of a preference; null when there is no configuration or no value.
const char *readPreferenceText(const char *key);
// Stores `text` when it differs from what is stored; logs `failure` when the file cannot be written.
void storePreferenceText(const char *key, const char *text, const char *failure);

// A preference kept as a boolean; false when there is no configuration or no value.
bool readPreferenceFlag(const char *key);
// Stores `on` when it differs from what is stored; logs `failure` when the file cannot be written.
void storePreferenceFlag(const char *key, bool on, const char *failure);

// A preference kept as one of a few fixed texts: each rule has a `value` and
// its stored `key`. Anything else, or nothing, reads as `fallback`, so a value
// written by a later version leaves this one at its default.
template <typename Rule, size_t N>
auto preferenceFromText(const Rule (&rules)[N], const char *text, decltype(Rule::value) fallback)
{
	for (const Rule &rule : rules)
		if (text && std::strcmp(text, rule.key) == 0)
			return rule.value;
	return fallback;
}

// The rules hold one entry per value, in the order of the values, so that a
// value's rule is found by its place.
template <typename Rule, size_t N> constexpr bool inValueOrder(const Rule (&rules)[N])
{
	for (size_t i = 0; i < N; ++i)
		if (static_cast<size_t>(rules[i].value) != i)
			return false;
	return true;
}

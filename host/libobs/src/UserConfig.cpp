// Configuration files in ini form: "[Section]" headers and "Key=Value" lines.
// Saving safely writes a temporary file and renames it over the old one, after
// moving the old one to the backup name when one is given.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <util/config-file.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Entries>>;

// Makes config_save_safe fail on purpose; config_save does not look at it.
std::atomic<bool> saveFails{false};
std::atomic<int> safeSaves{0};

// Names match exactly, case included. A miss appends an empty section, so sections keep the order
// in which they were first named. The reference points into the vector and is good only until
// another section is added.
Entries &sectionOf(Sections &sections, const std::string &name)
{
	for (auto &section : sections)
		if (section.first == name)
			return section.second;
	sections.push_back({name, {}});
	return sections.back().second;
}

// Neither name may be null, since both are compared with std::string; callers check first. The
// pointer leads into the stored entry, so adding or removing entries can invalidate it.
std::string *valueOf(Sections &sections, const char *section, const char *name)
{
	for (auto &s : sections) {
		if (s.first != section)
			continue;
		for (auto &entry : s.second)
			if (entry.first == name)
				return &entry.second;
	}
	return nullptr;
}

// An existing value is replaced where it stands, so a key keeps its place and stays unique within
// its section. When a file repeats a key, the last line wins.
void setValue(Sections &sections, const char *section, const char *name, std::string value)
{
	if (!section || !name)
		return;
	if (std::string *existing = valueOf(sections, section, name)) {
		*existing = std::move(value);
		return;
	}
	sectionOf(sections, section).push_back({name, std::move(value)});
}

// Adds to what `sections` already holds. Blank lines, lines starting with '#' or ';', lines
// without '=' and keys before the first header are skipped.
void parse(Sections &sections, std::istream &in)
{
	std::string line;
	std::string current;
	while (std::getline(in, line)) {
		std::string text = standin::detail::trim(line);
		if (text.empty() || text[0] == '#' || text[0] == ';')
			continue;
		if (text.front() == '[' && text.back() == ']') {
			// "[]" leaves the current name empty, so the keys below it are dropped until a named
			// header follows.
			current = text.substr(1, text.size() - 2);
			sectionOf(sections, current);
			continue;
		}
		// Only the first '=' splits: "Key=a=b" gives the key "Key" and the value "a=b".
		size_t equals = text.find('=');
		if (equals == std::string::npos || current.empty())
			continue;
		setValue(sections, current.c_str(), standin::detail::trim(text.substr(0, equals)).c_str(),
			 text.substr(equals + 1));
	}
}

// Sections and keys come out in stored order, with a blank line between sections: "[A]", "x=1",
// blank, "[B]". A section with no entries still gets its header.
std::string serialize(const Sections &sections)
{
	std::string out;
	for (auto &section : sections) {
		if (!out.empty())
			out += "\n";
		out += "[" + section.first + "]\n";
		for (auto &entry : section.second)
			out += entry.first + "=" + entry.second + "\n";
	}
	return out;
}

bool writeFile(const std::string &path, const std::string &contents)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	if (!file)
		return false;
	file << contents;
	// Flushing first brings out errors of the buffered write, so the result covers the data and
	// not just the opening.
	file.flush();
	return bool(file);
}

// "TRUE" and "2" are true; "0", "yes" and null are false, because text without leading digits
// parses as 0.
bool toBool(const char *value)
{
	return value && (strcasecmp(value, "true") == 0 || strtoull(value, nullptr, 10) != 0);
}

} // namespace

// An open configuration. The mutex guards both `values` and `defaults`; `file` is set once, on
// opening. The two sets are kept apart so that saving writes the user values and leaves the
// defaults out.
struct config_data {
	std::recursive_mutex mutex;
	std::string file;
	Sections values;
	Sections defaults;

	// The user value, else the default value, else null.
	const char *lookup(const char *section, const char *name)
	{
		if (!section || !name)
			return nullptr;
		if (std::string *value = valueOf(values, section, name))
			return value->c_str();
		if (std::string *value = valueOf(defaults, section, name))
			return value->c_str();
		return nullptr;
	}
};

namespace standin {

void setConfigSaveFails(bool fails)
{
	saveFails = fails;
}

// Counts calls of config_save_safe, failed ones included.
int configSaves()
{
	return safeSaves;
}

} // namespace standin

// On success the caller owns the configuration and ends it with config_close. On failure `*config`
// is null, provided `config` itself was not.
int config_open(config_t **config, const char *file, enum config_open_type open_type)
{
	if (!config)
		return CONFIG_ERROR;
	*config = nullptr;
	if (!file)
		return CONFIG_ERROR;
	std::ifstream in(file, std::ios::binary);
	// Any other open type accepts a missing file: the configuration starts empty and the file
	// appears with the first save.
	if (!in && open_type == CONFIG_OPEN_EXISTING)
		return CONFIG_FILENOTFOUND;
	auto *opened = new config_data;
	opened->file = file;
	if (in)
		parse(opened->values, in);
	*config = opened;
	return CONFIG_SUCCESS;
}

// Truncates and rewrites the file in place, with no temporary file or backup.
int config_save(config_t *config)
{
	if (!config || config->file.empty())
		return CONFIG_ERROR;
	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	return writeFile(config->file, serialize(config->values)) ? CONFIG_SUCCESS : CONFIG_ERROR;
}

int config_save_safe(config_t *config, const char *temp_ext, const char *backup_ext)
{
	// Counted before any check, so a save made to fail is counted too.
	safeSaves++;
	if (saveFails) {
		blog(LOG_ERROR, "[standin] config_save_safe: failing as the test asked");
		return CONFIG_ERROR;
	}
	if (!config || config->file.empty() || !temp_ext || !*temp_ext)
		return CONFIG_ERROR;

	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	// The dot is optional: for "user.ini", both "tmp" and ".tmp" give "user.ini.tmp".
	auto withExtension = [&](const char *ext) { return config->file + (*ext == '.' ? "" : ".") + ext; };
	std::string temporary = withExtension(temp_ext);
	// The new contents must be complete on disk before the old file is touched; a failure here
	// leaves the old file as it was.
	if (!writeFile(temporary, serialize(config->values))) {
		blog(LOG_ERROR, "config_save_safe: failed to write to %s", temporary.c_str());
		return CONFIG_ERROR;
	}
	if (backup_ext && *backup_ext) {
		std::string backup = withExtension(backup_ext);
		// The old backup goes first because renaming onto an existing file fails on some
		// platforms. Both results are ignored: on a first save there is neither a backup nor an
		// old file to move.
		std::remove(backup.c_str());
		std::rename(config->file.c_str(), backup.c_str());
	}
	if (std::rename(temporary.c_str(), config->file.c_str()) != 0) {
		std::remove(temporary.c_str());
		return CONFIG_ERROR;
	}
	return CONFIG_SUCCESS;
}

// Null is harmless. No lock is taken, so no other thread may still be using the configuration, and
// strings got from it end here.
void config_close(config_t *config)
{
	delete config;
}

/* ---- User values ---------------------------------------------------------- */

void config_set_string(config_t *config, const char *section, const char *name, const char *value)
{
	if (!config)
		return;
	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	// A null value is stored as an empty string, so the key still counts as set.
	setValue(config->values, section, name, value ? value : "");
}

void config_set_int(config_t *config, const char *section, const char *name, int64_t value)
{
	config_set_string(config, section, name, std::to_string(value).c_str());
}

void config_set_bool(config_t *config, const char *section, const char *name, bool value)
{
	config_set_string(config, section, name, value ? "true" : "false");
}

const char *config_get_string(config_t *config, const char *section, const char *name)
{
	if (!config)
		return nullptr;
	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	// The pointer leads into the stored string. It outlives the lock, but not a later change or
	// removal of that value, nor config_close.
	return config->lookup(section, name);
}

int64_t config_get_int(config_t *config, const char *section, const char *name)
{
	const char *value = config_get_string(config, section, name);
	// Parsing stops at the first character that is no digit: "12px" gives 12, while "true" and a
	// missing value give 0.
	return value ? strtoll(value, nullptr, 10) : 0;
}

bool config_get_bool(config_t *config, const char *section, const char *name)
{
	return toBool(config_get_string(config, section, name));
}

// With the user value gone, the getters fall back to the default. The section stays, even when
// empty.
bool config_remove_value(config_t *config, const char *section, const char *name)
{
	if (!config || !section || !name)
		return false;
	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	for (auto &s : config->values) {
		if (s.first != section)
			continue;
		for (auto it = s.second.begin(); it != s.second.end(); ++it) {
			if (it->first == name) {
				s.second.erase(it);
				return true;
			}
		}
	}
	// Also the result when only a default exists, since defaults are not searched.
	return false;
}

// True for an empty user value too; a default alone does not count.
bool config_has_user_value(config_t *config, const char *section, const char *name)
{
	if (!config || !section || !name)
		return false;
	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	return valueOf(config->values, section, name) != nullptr;
}

/* ---- Default values ------------------------------------------------------- */

void config_set_default_string(config_t *config, const char *section, const char *name, const char *value)
{
	if (!config)
		return;
	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	setValue(config->defaults, section, name, value ? value : "");
}

// Gives the default even where a user value hides it from config_get_string.
const char *config_get_default_string(config_t *config, const char *section, const char *name)
{
	if (!config || !section || !name)
		return nullptr;
	std::lock_guard<std::recursive_mutex> lock(config->mutex);
	std::string *value = valueOf(config->defaults, section, name);
	return value ? value->c_str() : nullptr;
}

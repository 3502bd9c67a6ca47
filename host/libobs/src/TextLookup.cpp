// Text lookups: the key/text tables of locale files in the form Key="Text",
// one entry a line, with '#' and ';' comment lines. A later file overrides the
// keys it has.
#include "Internal.hpp"

#include <util/text-lookup.h>

#include <standin/ObsStandin.hpp>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

struct text_lookup {
	std::unordered_map<std::string, std::string> texts;
};

// Both ini readers, this and the configuration files', take their lines through it.
std::string standin::detail::trim(const std::string &text)
{
	size_t first = text.find_first_not_of(" \t\r");
	if (first == std::string::npos)
		return {};
	size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}

namespace {

std::atomic<long> liveCount{0};

std::mutex missingMutex;
std::vector<std::string> missingKeys;

void noteMissing(const char *key)
{
	std::lock_guard<std::mutex> lock(missingMutex);
	missingKeys.emplace_back(key);
}

// The text of a value: a quoted string with \n, \t, \" and \\ escapes, or the
// bare rest of the line.
std::string parseValue(const std::string &raw)
{
	if (raw.size() < 2 || raw.front() != '"')
		return raw;
	std::string value;
	for (size_t i = 1; i < raw.size(); i++) {
		char c = raw[i];
		if (c == '"')
			break;
		if (c == '\\' && i + 1 < raw.size()) {
			char next = raw[++i];
			switch (next) {
			case 'n':
				value += '\n';
				break;
			case 't':
				value += '\t';
				break;
			default:
				value += next;
				break;
			}
			continue;
		}
		value += c;
	}
	return value;
}

bool addFile(lookup_t *lookup, const char *path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return false;
	std::string line;
	bool first = true;
	while (std::getline(file, line)) {
		if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
			line.erase(0, 3);
		first = false;
		std::string text = standin::detail::trim(line);
		if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '[')
			continue;
		size_t equals = text.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = standin::detail::trim(text.substr(0, equals));
		if (key.empty())
			continue;
		lookup->texts[key] = parseValue(standin::detail::trim(text.substr(equals + 1)));
	}
	return true;
}

} // namespace

namespace standin::detail {

long liveLookups()
{
	return liveCount;
}

} // namespace standin::detail

namespace standin {

std::vector<std::string> missingTextKeys()
{
	std::lock_guard<std::mutex> lock(missingMutex);
	return missingKeys;
}

void clearMissingTextKeys()
{
	std::lock_guard<std::mutex> lock(missingMutex);
	missingKeys.clear();
}

} // namespace standin

lookup_t *text_lookup_create(const char *path)
{
	auto *lookup = new text_lookup;
	liveCount++;
	if (path && !addFile(lookup, path)) {
		text_lookup_destroy(lookup);
		return nullptr;
	}
	return lookup;
}

bool text_lookup_add(lookup_t *lookup, const char *path)
{
	return lookup && path && addFile(lookup, path);
}

void text_lookup_destroy(lookup_t *lookup)
{
	if (!lookup)
		return;
	liveCount--;
	delete lookup;
}

bool text_lookup_getstr(lookup_t *lookup, const char *lookup_val, const char **out)
{
	if (!lookup || !lookup_val || !out)
		return false;
	auto it = lookup->texts.find(lookup_val);
	if (it == lookup->texts.end()) {
		noteMissing(lookup_val);
		return false;
	}
	*out = it->second.c_str();
	return true;
}

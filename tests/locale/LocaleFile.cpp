/*
 * Reads a locale file into a sorted map of keys to texts and collects each breach of the format as
 * a message rather than stopping at it. read() loads the bytes and passes them to parse(), which
 * checks the encoding as a whole and then sends each line through parseLine(). A file that cannot
 * be opened gives an object with one problem and no texts, so callers look at errors() before
 * relying on the content. differencesFrom() compares two such objects by their keys and place
 * markers.
 */
#include "LocaleFile.hpp"

#include <QStringDecoder>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

const std::vector<std::string> &LocaleFile::shipped()
{
	static const std::vector<std::string> locales = {"en-US", "de-DE", "es-ES", "fr-FR", "it-IT",
							 "ja-JP", "pl-PL", "pt-BR", "ru-RU", "zh-CN"};
	return locales;
}

std::string LocaleFile::pathOf(const std::string &locale)
{
	return std::string(VANTELO_DATA_PATH) + "/locale/" + locale + ".ini";
}

std::string LocaleFile::identifier(const std::string &locale)
{
	std::string name = locale;
	// std::remove merely shifts the kept characters forward; erase then cuts off the leftover
	// tail.
	name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
	return name;
}

LocaleFile LocaleFile::read(const std::string &path)
{
	// Binary mode keeps carriage returns, so a line ending in CR LF reaches parseLine() with its
	// CR and is reported.
	std::ifstream file(path, std::ios::binary);
	if (!file) {
		LocaleFile missing;
		missing.problems.push_back("cannot open " + path);
		return missing;
	}
	std::ostringstream content;
	content << file.rdbuf();
	return parse(content.str());
}

LocaleFile LocaleFile::parse(const std::string &content)
{
	LocaleFile result;
	QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
	// Storing the result in a QString makes the decoding happen; hasError() would have nothing to
	// report before that.
	const QString decoded = utf8.decode(QByteArray::fromStdString(content));
	if (utf8.hasError())
		result.problems.push_back("not valid UTF-8");
	// Checked on the raw bytes, since a decoder may drop the mark from its result.
	if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
		result.problems.push_back("starts with a byte order mark");

	std::istringstream lines(content);
	std::string line;
	int number = 0;
	while (std::getline(lines, line))
		result.parseLine(line, ++number);
	return result;
}

void LocaleFile::parseLine(const std::string &line, int number)
{
	// regex_match needs the whole line to fit, so blanks around the equals sign or after the
	// closing quote are errors. The pattern is built once, on first use.
	static const std::regex entry(R"re(([A-Za-z][A-Za-z0-9.]*)="([^"\\]*)")re");
	const std::string where = "line " + std::to_string(number) + ": ";
	if (line.empty() || line[0] == '#')
		return;
	std::smatch match;
	if (!std::regex_match(line, match, entry)) {
		problems.push_back(where + "not Key=\"Text\": " + line);
		return;
	}
	// emplace does not overwrite, so the first text of a repeated key stays. An empty text is
	// reported but still stored, so has() is true for it.
	if (!texts.emplace(match[1].str(), match[2].str()).second)
		problems.push_back(where + "key " + match[1].str() + " appears again");
	else if (match[2].length() == 0)
		problems.push_back(where + "empty text for " + match[1].str());
}

std::vector<std::string> LocaleFile::keys() const
{
	std::vector<std::string> all;
	for (const auto &entry : texts)
		all.push_back(entry.first);
	return all;
}

bool LocaleFile::has(const std::string &key) const
{
	return texts.count(key) != 0;
}

// An absent key and an empty text both give an empty string; has() tells them apart.
std::string LocaleFile::text(const std::string &key) const
{
	auto it = texts.find(key);
	return it == texts.end() ? std::string() : it->second;
}

QString LocaleFile::qtext(const std::string &key) const
{
	return QString::fromStdString(text(key));
}

std::vector<std::string> LocaleFile::differencesFrom(const LocaleFile &reference) const
{
	std::vector<std::string> found;
	// Here `text` is the reference's text and hides the method of that name, hence this->text()
	// for the own one. A lacking key is reported once, without a marker message.
	for (const auto &[key, text] : reference.texts) {
		if (!has(key))
			found.push_back("lacks " + key);
		else if (placeMarkers(this->text(key)) != placeMarkers(text))
			found.push_back("place markers of " + key + " differ: \"" + this->text(key) + "\"");
	}
	for (const auto &entry : texts) {
		if (!reference.has(entry.first))
			found.push_back("has " + entry.first + ", which the default locale lacks");
	}
	return found;
}

std::vector<std::string> placeMarkers(const std::string &text)
{
	// "%L2 of %1" holds "%L2" and "%1"; "%0" is no marker, and "%123" is read as "%12" followed by
	// a 3.
	static const std::regex marker("%L?[1-9][0-9]?");
	std::vector<std::string> markers;
	for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it)
		markers.push_back(it->str());
	// Sorting lets a translation put its markers in another order. Repeats are kept, so "%1 %1"
	// and "%1" still differ.
	std::sort(markers.begin(), markers.end());
	return markers;
}

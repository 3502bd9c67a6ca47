#pragma once

#include <QString>

#include <map>
#include <string>
#include <vector>

// One of the module's locale files, read strictly. Every line is empty, a '#'
// comment or Key="Text": a key of letters, digits and dots, a text between
// double quotes holding neither a double quote nor a backslash, so that no
// escape rule of any reader of the format can change it. The file is UTF-8
// without a byte order mark, and no key appears twice.
class LocaleFile {
public:
	// The locales the module ships, the default first.
	static const std::vector<std::string> &shipped();
	// The file of a locale in the module's data folder.
	static std::string pathOf(const std::string &locale);
	// The locale's name as a test name can hold it ("de-DE" is "deDE").
	static std::string identifier(const std::string &locale);

	static LocaleFile read(const std::string &path);
	static LocaleFile parse(const std::string &content);

	// What breaks the rules above, one line each ("line 3: ...").
	const std::vector<std::string> &errors() const { return problems; }
	std::vector<std::string> keys() const; // sorted
	bool has(const std::string &key) const;
	std::string text(const std::string &key) const;
	QString qtext(const std::string &key) const;

	// How this file differs from `reference` (the default locale): keys it
	// lacks, keys it has in addition, and texts whose place markers differ.
	std::vector<std::string> differencesFrom(const LocaleFile &reference) const;

private:
	void parseLine(const std::string &line, int number);

	std::map<std::string, std::string> texts;
	std::vector<std::string> problems;
};

// The place markers of a text as QString::arg reads them (%1 to %99, also %L1),
// sorted.
std::vector<std::string> placeMarkers(const std::string &text);

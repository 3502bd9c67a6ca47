// The locale files themselves: every one of the ten read cleanly, with the
// keys and place markers of the default locale, and read by the host's own
// locale loader to the same texts. The checks are also shown to catch each
// kind of fault on a file that has it.
#include "LocaleFile.hpp"

#include <util/text-lookup.h>

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every entry gets its own line break and indent, the first one too, so a list streamed into a
// failure message starts below it. An empty list gives an empty string.
std::string joined(const std::vector<std::string> &lines)
{
	std::string all;
	for (const std::string &line : lines)
		all += "\n  " + line;
	return all;
}

} // namespace

// Both files are read afresh for each test. When the parameter is en-US itself, file and reference
// hold the same content, so the comparison between them is of a file with itself.
class LocaleFiles : public ::testing::TestWithParam<std::string> {
protected:
	void SetUp() override
	{
		file = LocaleFile::read(LocaleFile::pathOf(GetParam()));
		reference = LocaleFile::read(LocaleFile::pathOf("en-US"));
	}

	LocaleFile file;
	LocaleFile reference;
};

TEST_P(LocaleFiles, ReadCleanly)
{
	EXPECT_TRUE(file.errors().empty()) << joined(file.errors());
	// Checked apart from the errors, so that a file without a single entry fails here even if
	// reading it reports nothing.
	EXPECT_FALSE(file.keys().empty());
}

TEST_P(LocaleFiles, HaveTheKeysAndPlaceMarkersOfTheDefaultLocale)
{
	// Stops the test if the default locale is itself faulty, since a difference from a half-read
	// reference would say nothing about this locale.
	ASSERT_TRUE(reference.errors().empty()) << joined(reference.errors());
	EXPECT_TRUE(file.differencesFrom(reference).empty()) << joined(file.differencesFrom(reference));
}

TEST_P(LocaleFiles, AreReadToTheSameTextsByTheHostsLoader)
{
	const std::string path = LocaleFile::pathOf(GetParam());
	lookup_t *lookup = text_lookup_create(path.c_str());
	ASSERT_NE(lookup, nullptr) << path;
	// The walk goes over the keys that LocaleFile found, so a key that only the host's loader sees
	// goes unnoticed here. The checks inside are EXPECTs, not ASSERTs, so a mismatch does not
	// leave the test before the lookup is destroyed.
	for (const std::string &key : file.keys()) {
		const char *text = nullptr;
		EXPECT_TRUE(text_lookup_getstr(lookup, key.c_str(), &text)) << key;
		EXPECT_EQ(text ? std::string(text) : std::string("<none>"), file.text(key)) << key;
	}
	text_lookup_destroy(lookup);
}

// A suite of its own, so that it can be instantiated without the default locale, which could never
// differ from itself.
class TranslatedLocaleFiles : public LocaleFiles {};

TEST_P(TranslatedLocaleFiles, AreTranslatedAwayFromTheDefaultLocale)
{
	// The display modes are words every language has its own for.
	for (const char *key : {"AllScenes", "FollowProgram", "FollowPreview", "FixedScene", "LivePreviewMode"})
		EXPECT_NE(file.text(key), reference.text(key)) << key;
}

// gtest allows only letters, digits and underscores in a parameter's name, and locale names such
// as de-DE contain a hyphen.
std::string localeTestName(const ::testing::TestParamInfo<std::string> &info)
{
	return LocaleFile::identifier(info.param);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LocaleFiles, ::testing::ValuesIn(LocaleFile::shipped()), localeTestName);
// Skipping the first element leaves out the default locale, so en-US must stay first in shipped().
// The iterators come from separate calls, so shipped() has to return the same container each time.
INSTANTIATE_TEST_SUITE_P(Shipped, TranslatedLocaleFiles,
			 ::testing::ValuesIn(LocaleFile::shipped().begin() + 1, LocaleFile::shipped().end()),
			 localeTestName);

TEST(LocaleFolder, HoldsExactlyTheShippedLocales)
{
	QStringList names = QDir(QString::fromUtf8(VANTELO_DATA_PATH "/locale")).entryList(QDir::Files, QDir::Name);
	QStringList expected;
	for (const std::string &locale : LocaleFile::shipped())
		expected << QString::fromStdString(locale + ".ini");
	// The folder is listed by name while shipped() need not be in that order. Once both are
	// sorted, a missing file and a surplus one each make the lists unequal.
	expected.sort();
	EXPECT_EQ(names, expected);
}

/* ---- The checks catch each fault ---------------------------------------- */

struct FaultCase {
	// Also the suffix of the test's name, so it must be unique in the table and free of spaces and
	// punctuation.
	const char *name;
	const char *content;
	bool unreadable; // the file breaks the format
	bool differs;    // it differs from the reference in keys or markers
};

// gtest picks this overload up by its name and prints the case with it, instead of dumping the
// bytes of the struct.
void PrintTo(const FaultCase &c, std::ostream *out)
{
	*out << c.name;
}

// One text without a marker and one with %1, so that the cases can add a marker to the first and
// lose or change the one in the second.
const char *const referenceContent = "Scene=\"Scene\"\nSelectScene=\"Select scene %1\"\n";

// clang-format off
const FaultCase faultCases[] = {
	{"Sound",            "# comment\n\nScene=\"Szene\"\nSelectScene=\"Szene %1 wählen\"\n", false, false},
	{"LacksAKey",        "Scene=\"Szene\"\n",                                              false, true},
	{"HasAnExtraKey",    "Scene=\"Szene\"\nSelectScene=\"%1\"\nGrid=\"Raster\"\n",           false, true},
	{"LostAMarker",      "Scene=\"Szene\"\nSelectScene=\"Szene wählen\"\n",                  false, true},
	{"ChangedAMarker",   "Scene=\"Szene\"\nSelectScene=\"Szene %2 wählen\"\n",               false, true},
	{"AddedAMarker",     "Scene=\"Szene %1\"\nSelectScene=\"Szene %1\"\n",                   false, true},
	{"KeyTwice",         "Scene=\"Szene\"\nScene=\"Bild\"\nSelectScene=\"%1\"\n",             true,  false},
	{"QuoteInText",      "Scene=\"Sz\"ene\"\nSelectScene=\"%1\"\n",                          true,  true},
	{"EscapeInText",     "Scene=\"Sz\\nene\"\nSelectScene=\"%1\"\n",                         true,  true},
	{"UnquotedText",     "Scene=Szene\nSelectScene=\"%1\"\n",                                true,  true},
	{"EmptyText",        "Scene=\"\"\nSelectScene=\"%1\"\n",                                 true,  false},
	{"SpaceAroundEquals","Scene = \"Szene\"\nSelectScene=\"%1\"\n",                          true,  true},
	{"ByteOrderMark",    "\xEF\xBB\xBFScene=\"Szene\"\nSelectScene=\"%1\"\n",                true,  true},
	{"BrokenUtf8",       "Scene=\"Sz\xC3ne\"\nSelectScene=\"%1\"\n",                         true,  false},
};
// clang-format on

class LocaleChecks : public ::testing::TestWithParam<FaultCase> {};

// The two results are independent and checked apart. LostAMarker expects only a difference,
// KeyTwice and EmptyText expect only errors, and UnquotedText expects both.
TEST_P(LocaleChecks, TellEachFault)
{
	const FaultCase &c = GetParam();
	const LocaleFile reference = LocaleFile::parse(referenceContent);
	ASSERT_TRUE(reference.errors().empty());
	const LocaleFile file = LocaleFile::parse(c.content);
	EXPECT_EQ(!file.errors().empty(), c.unreadable) << joined(file.errors());
	EXPECT_EQ(!file.differencesFrom(reference).empty(), c.differs) << joined(file.differencesFrom(reference));
}

INSTANTIATE_TEST_SUITE_P(Table, LocaleChecks, ::testing::ValuesIn(faultCases),
			 [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

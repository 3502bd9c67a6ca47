// Modules and their locale files: the host's open and close order, and the
// chosen locale's texts over the default ones.
#include <standin/ObsStandin.hpp>

#include <util/text-lookup.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <thread>
#include <vector>

namespace {

// ASSERT_TRUE returns from this helper alone, so a failed open marks the test as failed but the
// caller carries on. The file is closed, and its text flushed, when `file` goes out of scope. An
// empty text still creates the file.
void writeFile(const QString &path, const char *text)
{
	QFile file(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(text);
}

// The prefix "[test-module] " is 14 characters long, so substr(14) turns "[test-module] unload"
// into "unload". Lines logged by others are skipped and log order is kept.
std::vector<std::string> moduleCalls()
{
	std::vector<std::string> calls;
	for (const auto &line : standin::logLines())
		if (line.text.rfind("[test-module] ", 0) == 0)
			calls.push_back(line.text.substr(14));
	return calls;
}

} // namespace

class Modules : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(QDir(dir.path()).mkpath("locale"));
		// Farewell and Quoted exist in the default file alone, so finding them under de-DE proves
		// the fallback. Quoted has blanks around the equals sign and escapes that the reader must
		// resolve.
		writeFile(dir.filePath("locale/en-US.ini"), "# Texts\nGreeting=\"Hello\"\nFarewell=\"Goodbye\"\n"
							    "Quoted = \"Say \\\"yes\\\"\\nNow\"\n");
		writeFile(dir.filePath("locale/de-DE.ini"), "; Texte\nGreeting=\"Hallo\"\n");
		// The log outlives a test; without this, moduleCalls() would also return lines of the test
		// before.
		standin::clearLog();
	}

	// A module handle of the test module, to ask obs_module_load_locale with.
	obs_module_t *open(const char *locale, bool *loaded)
	{
		return standin::openModule(HOST_OBS_TEST_MODULE, dataPath().c_str(), locale, loaded);
	}
	std::string dataPath() const { return dir.path().toStdString(); }

	QTemporaryDir dir;
};

TEST_F(Modules, OpenAndCloseFollowTheHostsOrder)
{
	// Counters are compared with their value at the start, so the test does not depend on what
	// earlier tests left behind.
	long lookups = standin::outstanding().lookups;
	bool loaded = false;
	obs_module_t *module = open("de-DE", &loaded);
	ASSERT_NE(module, nullptr);
	EXPECT_TRUE(loaded);
	EXPECT_EQ(obs_get_module_data_path(module), dataPath());
	EXPECT_NE(standin::moduleSymbol(module, "obs_module_ver"), nullptr);
	EXPECT_EQ(standin::moduleSymbol(module, "no_such_symbol"), nullptr);
	EXPECT_EQ(standin::outstanding().lookups, lookups + 1);

	standin::closeModule(module);
	// The log is read after the close, so one list covers the whole life of the module. "Hallo" in
	// the load line shows that the locale was set before the load, and free_locale comes after
	// unload.
	EXPECT_EQ(moduleCalls(), (std::vector<std::string>{"set_locale de-DE module=set", "load greeting=Hallo",
							   "unload", "free_locale"}));
	EXPECT_EQ(standin::outstanding().lookups, lookups);
}

TEST_F(Modules, AModuleThatFailedToLoadIsNotUnloaded)
{
	// The module looks for this file while it loads, so it has to exist before open().
	writeFile(dir.filePath("fail-load"), "");
	// Starts as the opposite of the expected result, so that a call which never writes it is
	// noticed.
	bool loaded = true;
	obs_module_t *module = open("en-US", &loaded);
	// A failed load still yields a handle. It must be closed, since the locale was set before the
	// load and has yet to be freed.
	ASSERT_NE(module, nullptr);
	EXPECT_FALSE(loaded);
	standin::closeModule(module);
	EXPECT_EQ(moduleCalls(),
		  (std::vector<std::string>{"set_locale en-US module=set", "load greeting=Hello", "free_locale"}));
}

TEST_F(Modules, AMissingLibraryIsNotOpened)
{
	bool loaded = true;
	EXPECT_EQ(standin::openModule("/nonexistent/module.so", dataPath().c_str(), "en-US", &loaded), nullptr);
	EXPECT_FALSE(loaded);
}

TEST_F(Modules, ChosenLocaleOverridesTheDefaultKeyByKey)
{
	obs_module_t *module = open("en-US", nullptr);
	ASSERT_NE(module, nullptr);

	struct Case {
		const char *locale;
		const char *key;
		const char *text; // null: no entry
	};
	// fr-FR has no file and falls back to the default texts entirely; de-DE replaces Greeting and
	// inherits Farewell. "# Texts" checks that a comment line does not become a key.
	const Case cases[] = {
		{"de-DE", "Greeting", "Hallo"}, {"de-DE", "Farewell", "Goodbye"},
		{"de-DE", "Missing", nullptr},  {"en-US", "Greeting", "Hello"},
		{"fr-FR", "Greeting", "Hello"}, {"en-US", "Quoted", "Say \"yes\"\nNow"},
		{"en-US", "# Texts", nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.locale) + " " + c.key);
		lookup_t *lookup = obs_module_load_locale(module, "en-US", c.locale);
		ASSERT_NE(lookup, nullptr);
		const char *text = nullptr;
		bool found = text_lookup_getstr(lookup, c.key, &text);
		EXPECT_EQ(found, c.text != nullptr);
		if (c.text && found) {
			EXPECT_STREQ(text, c.text);
		}
		// Each pass loads a lookup of its own, and `text` is compared before this call because it
		// may point into the lookup.
		text_lookup_destroy(lookup);
	}
	// The default locale's file is required: en-US exists here as the chosen locale, yet the
	// result is null.
	EXPECT_EQ(obs_module_load_locale(module, "xx-XX", "en-US"), nullptr); // no default file
	standin::closeModule(module);
}

TEST(Log, LinesAreCapturedWithTheirLevel)
{
	standin::clearLog();
	blog(LOG_WARNING, "[Vantelo] %s %d", "count", 3);
	auto lines = standin::logLines();
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0].level, LOG_WARNING);
	EXPECT_EQ(lines[0].text, "[Vantelo] count 3");
}

TEST(Version, DefaultsTo33AndCanBeChanged)
{
	EXPECT_EQ(obs_get_version(), MAKE_SEMANTIC_VERSION(33, 0, 0));
	standin::setVersion(MAKE_SEMANTIC_VERSION(32, 9, 1));
	EXPECT_EQ(obs_get_version(), MAKE_SEMANTIC_VERSION(32, 9, 1));
	EXPECT_STREQ(obs_get_version_string(), "32.9.1");
	// The version is shared by the whole test process, so the default is put back for later tests.
	standin::setVersion(MAKE_SEMANTIC_VERSION(33, 0, 0));
}

TEST(Threads, OffUiThreadCallsAreCounted)
{
	standin::resetThreadViolations();
	EXPECT_TRUE(standin::onUiThread());
	bool loaded = true;
	// The path does not exist, so nothing is opened and no module needs closing; the call counts
	// as a violation all the same.
	std::thread other([&] { standin::openModule("/nonexistent/module.so", "/nonexistent", "en-US", &loaded); });
	other.join();
	EXPECT_EQ(standin::threadViolations(), 1);
	standin::resetThreadViolations();
}

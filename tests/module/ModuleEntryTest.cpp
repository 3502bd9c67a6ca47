// Entry points, the version gate, text lookup, and teardown in its orders.

#include "ModuleHost.hpp"

#include <VanteloVersion.hpp>
#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QTemporaryDir>

#include <obs-module.h>

namespace {

// Looks for the prefix at the start of a line: rfind() with position 0 tries no later position, so
// a line that has it further on does not count.
bool anyVanteloLine()
{
	for (const standin::LogLine &line : standin::logLines()) {
		if (line.text.rfind("[Vantelo]", 0) == 0)
			return true;
	}
	return false;
}

// Counts exact matches of both level and whole text, each comparison adding 0 or 1. Callers can
// thus demand that a line was logged once and not repeated.
int linesLike(int level, const std::string &text)
{
	int count = 0;
	for (const standin::LogLine &line : standin::logLines())
		count += line.level == level && line.text == text;
	return count;
}

// Fn must be the exact pointer type of the exported function. The symbol is found by name at run
// time, so the compiler cannot notice a wrong signature.
template <typename Fn> Fn entry(obs_module_t *module, const char *name)
{
	return reinterpret_cast<Fn>(standin::moduleSymbol(module, name));
}

} // namespace

/* ---- Version gate ------------------------------------------------------------ */

struct VersionCase {
	uint32_t version;
	bool loads;
};

// Built on HostFixture rather than ModuleHost, whose SetUp() asserts that the module loaded and
// would fail the cases where it must refuse.
class VersionGateTest : public HostFixture, public ::testing::WithParamInterface<VersionCase> {
protected:
	standin::HostOptions hostOptions() override
	{
		// The version has to be in place before the host loads the module, and the options are
		// asked for ahead of that.
		standin::setVersion(GetParam().version);
		return HostFixture::hostOptions();
	}
};

TEST_P(VersionGateTest, LoadsOnlyFrom33)
{
	ASSERT_EQ(moduleLoaded(), GetParam().loads);
	const bool dockExists =
		!host().mainWindow()->findChildren<QComboBox *>().isEmpty(); // the host has no combo boxes of its own
	if (GetParam().loads) {
		EXPECT_TRUE(dockExists);
		// The literals join into one text with the built version in it, and the count of 1 also
		// rules out a second integration.
		EXPECT_EQ(linesLike(LOG_INFO, "[Vantelo] " VANTELO_VERSION " integrated with the Scenes panel"), 1);
		EXPECT_EQ(host().eventCallbackCount(), 1);
		EXPECT_EQ(host().saveCallbackCount(), 1);
	} else {
		// A refused module must leave no trace: no panel, no log line, no callback and no signal
		// connection.
		EXPECT_FALSE(dockExists);
		EXPECT_FALSE(anyVanteloLine());
		EXPECT_EQ(host().eventCallbackCount(), 0);
		EXPECT_EQ(host().saveCallbackCount(), 0);
		EXPECT_EQ(standin::outstanding().signalConnections, 0);
	}
}

// The cases sit on both sides of the limit. The version packs major, minor and patch into 8, 8 and
// 16 bits, so 32.255.65535 is 0x20FFFFFF, the last value before 33.0.0 at 0x21000000.
INSTANTIATE_TEST_SUITE_P(Versions, VersionGateTest,
			 ::testing::Values(VersionCase{MAKE_SEMANTIC_VERSION(32, 2, 2), false},
					   VersionCase{MAKE_SEMANTIC_VERSION(32, 255, 65535), false},
					   VersionCase{MAKE_SEMANTIC_VERSION(33, 0, 0), true},
					   VersionCase{MAKE_SEMANTIC_VERSION(33, 1, 0), true},
					   VersionCase{MAKE_SEMANTIC_VERSION(34, 0, 0), true}));

/* ---- Entry points and text ------------------------------------------------- */

using ModuleEntryTest = ModuleHost;

TEST_F(ModuleEntryTest, AnswersTheHostsQueries)
{
	obs_module_t *module = host().module();
	// 33 is 0x21 and sits in the top byte, so this is 33.0.0, the lowest version that the gate
	// lets through.
	EXPECT_EQ(entry<uint32_t (*)()>(module, "obs_module_ver")(), 0x21000000u);
	EXPECT_STREQ(entry<const char *(*)()>(module, "obs_module_name")(), "Vantelo");
	EXPECT_STREQ(entry<const char *(*)()>(module, "obs_module_description")(),
		     "Live previews in the OBS Scenes panel");
	EXPECT_STREQ(entry<const char *(*)()>(module, "obs_module_author")(), "Vantelo contributors");
}

TEST_F(ModuleEntryTest, LooksTextsUpInTheLocaleFiles)
{
	auto getString = entry<bool (*)(const char *, const char **)>(host().module(), "obs_module_get_string");
	const char *text = nullptr;
	// An assert, because text is still null if the lookup fails and must not be compared then.
	ASSERT_TRUE(getString("LivePreviewMode", &text));
	EXPECT_STREQ(text, "Live Preview");
	EXPECT_EQ(livePreviewEntry()->text(), QStringLiteral("Live Preview"));
	EXPECT_FALSE(getString("NoSuchKey", &text));
}

// One lookup exists from loading. If setting the locale did not free the old one, the two calls
// below would bring the count to 3; it has to stay at 1, both for the same locale and for a new
// one.
TEST_F(ModuleEntryTest, SettingTheLocaleAgainReplacesTheLookup)
{
	auto setLocale = entry<void (*)(const char *)>(host().module(), "obs_module_set_locale");
	ASSERT_EQ(standin::outstanding().lookups, 1);
	setLocale("en-US");
	setLocale("de-DE");
	EXPECT_EQ(standin::outstanding().lookups, 1);
}

// Without locale files every text is its key.
class UntranslatedModuleTest : public ModuleHost {
protected:
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = ModuleHost::hostOptions();
		options.moduleDataPath = emptyData.path().toStdString();
		return options;
	}
	// Created with the fixture, before SetUp() asks for the options, and removed with it after
	// teardown, so the folder exists for as long as the host runs.
	QTemporaryDir emptyData;
};

// The panel is found here only because findDock() tries the bare keys as accessible names when the
// English ones fail.
TEST_F(UntranslatedModuleTest, ShowsKeysWhereTextsAreMissing)
{
	EXPECT_EQ(livePreviewEntry()->text(), QStringLiteral("LivePreviewMode"));
	EXPECT_EQ(dock.modeCombo->itemText(0), QStringLiteral("AllScenes"));
	EXPECT_EQ(dock.modeCombo->accessibleName(), QStringLiteral("Mode"));
}

/* ---- Locale files that are missing or malformed --------------------------- */

// Whatever the module's locale files hold, it loads, and every text it cannot
// find in them is shown as its key.
struct LocaleCase {
	const char *name;
	const char *enUs; // the default locale's file; null: none
	// The locale the host is started in. Only en-US.ini is ever written, so any other locale has
	// no file of its own.
	const char *locale;
	const char *entry; // the live-preview entry's label
};

class LocaleFileTest : public ModuleHost, public ::testing::WithParamInterface<LocaleCase> {
protected:
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = ModuleHost::hostOptions();
		options.moduleDataPath = data.path().toStdString();
		options.locale = GetParam().locale;
		// Tests the pointer, not the text: null leaves the data folder without a locale folder,
		// while "" still creates an empty en-US.ini.
		if (GetParam().enUs) {
			// QFile does not create folders, so without this the open below would fail and the
			// case would run as if it had no file.
			QDir(data.path()).mkpath(QStringLiteral("locale"));
			QFile file(data.filePath(QStringLiteral("locale/en-US.ini")));
			if (file.open(QIODevice::WriteOnly))
				file.write(QByteArray(GetParam().enUs));
		}
		return options;
	}
	QTemporaryDir data;
};

TEST_P(LocaleFileTest, LoadsAndFallsBackToKeys)
{
	EXPECT_EQ(livePreviewEntry()->text(), QString::fromUtf8(GetParam().entry));
	// None of the cases defines AllScenes, so it shows as its key even where the entry's own text
	// was found.
	EXPECT_EQ(dock.modeCombo->itemText(0), QStringLiteral("AllScenes"));
	EXPECT_EQ(linesLike(LOG_INFO, "[Vantelo] 0.3.0 integrated with the Scenes panel"), 1);
}

// OneGoodLine shows that two malformed lines do not keep the valid one after them from being read.
// UnknownLocaleUsesTheDefault asks for xx-XX and still gets Live from en-US.ini.
INSTANTIATE_TEST_SUITE_P(
	Files, LocaleFileTest,
	::testing::Values(LocaleCase{"NoFile", nullptr, "en-US", "LivePreviewMode"},
			  LocaleCase{"Empty", "", "en-US", "LivePreviewMode"},
			  LocaleCase{"NotText", "\x01\xff\xfe\x7f\n==\n=\"\"\n", "en-US", "LivePreviewMode"},
			  LocaleCase{"NoEqualsSign", "LivePreviewMode \"Live\"\n", "en-US", "LivePreviewMode"},
			  LocaleCase{"OneGoodLine", "garbage\n\"broken=\nLivePreviewMode=\"Live\"\n", "en-US", "Live"},
			  LocaleCase{"UnknownLocaleUsesTheDefault", "LivePreviewMode=\"Live\"\n", "xx-XX", "Live"}),
	[](const ::testing::TestParamInfo<LocaleCase> &info) { return std::string(info.param.name); });

/* ---- Teardown --------------------------------------------------------------- */

using TeardownTest = ModuleHost;

TEST_F(TeardownTest, UnloadWithoutExitUnhooksEverythingBeforeDeletingTheDock)
{
	// The counts start at -1, so a handler that never ran cannot pass for one that saw 0.
	struct AtDeletion {
		int eventCallbacks = -1, saveCallbacks = -1;
		long signalConnections = -1;
	} seen;
	// destroyed is emitted while the dock is being deleted, so this records what was still hooked
	// up at that moment. Counting after the unload would not show whether the hooks went before
	// the dock or after it.
	QObject::connect(dock.dock, &QObject::destroyed, [&] {
		seen.eventCallbacks = host().eventCallbackCount();
		seen.saveCallbacks = host().saveCallbackCount();
		seen.signalConnections = standin::outstanding().signalConnections;
	});
	// With the view on, the host's list is hidden and the preference is stored as on, which gives
	// the checks after the unload something to tell apart.
	enterLivePreview();

	host().unloadModule();

	EXPECT_TRUE(dock.dock.isNull());
	EXPECT_EQ(seen.eventCallbacks, 0);
	EXPECT_EQ(seen.saveCallbacks, 0);
	EXPECT_EQ(seen.signalConnections, 0);
	// The host's list is back and the panel's entry has left the menu.
	EXPECT_TRUE(host().sceneList()->isVisible());
	EXPECT_EQ(livePreviewEntry(), nullptr);
	// Teardown never stores the view as off.
	EXPECT_TRUE(livePreviewPreference());
}

TEST_F(TeardownTest, ExitAfterTheHostDeletedItsMainWindowIsSafe)
{
	enterLivePreview();
	// Takes the panel along with the window, so the exit that follows finds its dock already gone.
	delete host().mainWindow();
	processEvents();
	EXPECT_TRUE(dock.dock.isNull());
	exitHost(); // the fixture then checks that everything was given back
}

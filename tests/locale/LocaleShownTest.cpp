// The real vantelo.so in the stand-in host, started in each shipped locale:
// every text the panel shows is that locale's text from its file, every key
// the module asks for is there, and German reads as German.
#include "DockProbe.hpp"
#include "HostFixture.hpp"
#include "LocaleFile.hpp"

#include <standin/ObsStandin.hpp>

#include <obs-frontend-api.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

namespace {

// Keeps the order of the rows, so comparing the result also checks the order of the entries.
QStringList itemTexts(const QComboBox *combo)
{
	QStringList texts;
	for (int i = 0; i < combo->count(); ++i)
		texts << combo->itemText(i);
	return texts;
}

} // namespace

// The host started in `locale` with three scenes, Scene 1 on program, and the
// panel found by the accessible names that locale gives its two selectors.
class LocaleHost : public HostFixture {
protected:
	// The asserts in here end only this function, so callers wrap the call in
	// ASSERT_NO_FATAL_FAILURE to stop their own test as well.
	void startIn(const std::string &name)
	{
		// Set before HostFixture::SetUp(), because hostOptions() passes it on to the host that is
		// started there.
		locale = name;
		texts = LocaleFile::read(LocaleFile::pathOf(locale));
		ASSERT_TRUE(texts.errors().empty()) << locale;
		ASSERT_NO_FATAL_FAILURE(HostFixture::SetUp());
		ASSERT_TRUE(moduleLoaded());
		// Fixes what the tests rely on later: Scene 1 is on program and Scene 2 is off air.
		host().setProgramScene(host().scene("Scene 1"));
		processEvents();
		// The names come from the locale file, so a panel that came up in another language is not
		// found and the assert below reports it.
		probe = DockProbe::find(host().mainWindow(), texts.qtext("Mode"), texts.qtext("FixedScene"));
		ASSERT_TRUE(probe.complete()) << "no panel whose selectors are named in " << locale;
	}

	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = HostFixture::hostOptions();
		options.locale = locale;
		options.startGraphics = false;
		// The number of scenes is the 3 that the grid hints and the filter count are compared
		// with.
		options.defaultScenes = {"Scene 1", "Scene 2", "Scene 3"};
		return options;
	}

	void showLivePreview()
	{
		QAction *entry = support::livePreviewEntry(host());
		ASSERT_NE(entry, nullptr);
		entry->trigger();
		processEvents();
		ASSERT_TRUE(probe.dock->isVisible());
	}

	// Looks the row up by the mode stored as its data, so the order of the rows does not matter.
	void choose(Mode mode)
	{
		UserActions::chooseItem(probe.modeCombo, probe.modeCombo->findData(static_cast<int>(mode)));
		processEvents();
	}

	QString text(const char *key) const { return texts.qtext(key); }
	// What a screen reader hears for the tile of the scene of this name.
	QString spoken(const char *scene) const
	{
		return support::spokenName(probe.grid, probe.tile(QString::fromLatin1(scene)));
	}
	// The tile of the scene of this name paints `line` as its state line, in the grey of a scene off air.
	bool paintsNeutralLine(const char *scene, const QString &line) const
	{
		const GridTile tile = probe.tile(QString::fromLatin1(scene));
		return tile.valid() && support::paintsStateLine(probe.grid, tile, line, neutralGrey);
	}

	static constexpr QRgb neutralGrey = 0xff737780;

	std::string locale;
	LocaleFile texts;
	DockProbe probe;
};

// The locale is the test parameter, and a failed start ends the test before its body runs.
class ShownLocale : public LocaleHost, public ::testing::WithParamInterface<std::string> {
protected:
	void SetUp() override { ASSERT_NO_FATAL_FAILURE(startIn(GetParam())); }
};

TEST_P(ShownLocale, EveryTextOfThePanelIsTheLocalesOwn)
{
	QAction *entry = support::livePreviewEntry(host());
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->text(), text("LivePreviewMode"));
	EXPECT_EQ(itemTexts(probe.modeCombo),
		  QStringList({text("AllScenes"), text("FollowProgram"), text("FollowPreview"), text("FixedScene")}));

	ASSERT_NO_FATAL_FAILURE(showLivePreview());
	EXPECT_EQ(probe.grid->toolTip(), text("GridHintProgram").arg(3));
	// A tile off air paints the locale's neutral state line; a screen reader
	// hears each tile's state in the locale's words.
	EXPECT_TRUE(paintsNeutralLine("Scene 2", text("Scene"))) << "the state line of a scene off air";
	EXPECT_EQ(spoken("Scene 1"), text("SpokenProgram").arg(QStringLiteral("Scene 1")));
	EXPECT_EQ(spoken("Scene 2"), QStringLiteral("Scene 2"));

	// Typed into the grid: the filter field and its counts.
	QTest::keyClick(probe.grid, '2');
	processEvents();
	auto *filter = support::panelPiece<QLineEdit>(probe.dock, WidgetName::filter);
	ASSERT_NE(filter, nullptr);
	EXPECT_EQ(filter->accessibleName(), text("FilterScenes"));
	EXPECT_EQ(filter->placeholderText(), text("FilterScenes"));
	EXPECT_EQ(probe.statusLabel->text(), text("FilterCount").arg(QStringLiteral("1"), QStringLiteral("3")));
	QTest::keyClick(filter, 'x');
	processEvents();
	EXPECT_EQ(probe.statusLabel->text(), text("FilterNoMatch").arg(QStringLiteral("2x")));
	QTest::keyClick(filter, Qt::Key_Escape);
	processEvents();

	host().setStudioMode(true);
	processEvents();
	EXPECT_EQ(probe.grid->toolTip(), text("GridHintStudio").arg(3));
	host().setPreviewScene(host().scene("Scene 2"));
	processEvents();
	EXPECT_EQ(spoken("Scene 2"), text("SpokenPreview").arg(QStringLiteral("Scene 2")));
	host().setPreviewScene(host().scene("Scene 1"));
	processEvents();
	EXPECT_EQ(spoken("Scene 1"), text("SpokenProgramPreview").arg(QStringLiteral("Scene 1")));
	host().setStudioMode(false);
	processEvents();

	choose(FollowPreview);
	EXPECT_EQ(probe.statusLabel->text(), text("PreviewFallback").arg(QStringLiteral("Scene 1")));

	choose(FixedScene);
	host().removeScene(host().scene(probe.fixedCombo->currentText().toStdString()));
	processEvents();
	EXPECT_EQ(probe.statusLabel->text(), text("MissingScene"));

	choose(AllScenes);
	for (obs_source_t *each : host().scenes())
		host().removeScene(each);
	processEvents();
	EXPECT_EQ(probe.statusLabel->text(), text("NoScenes"));

	host().sendEvent(OBS_FRONTEND_EVENT_SCENE_COLLECTION_CLEANUP);
	processEvents();
	EXPECT_EQ(probe.statusLabel->text(), text("Waiting"));

	const std::vector<std::string> missing = standin::missingTextKeys();
	EXPECT_TRUE(missing.empty()) << "asked for but not in " << locale << ".ini: " << missing.front();
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShownLocale, ::testing::ValuesIn(LocaleFile::shipped()),
			 [](const ::testing::TestParamInfo<std::string> &info) {
				 return LocaleFile::identifier(info.param);
			 });

// The expected texts below are written out rather than read from the file, so a wrong text in
// de-DE.ini shows up here, although comparing the panel with that same file would pass.
class GermanHost : public LocaleHost {
protected:
	void SetUp() override { ASSERT_NO_FATAL_FAILURE(startIn("de-DE")); }
};

TEST_F(GermanHost, ShowsThePanelInGerman)
{
	QAction *entry = support::livePreviewEntry(host());
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->text(), QStringLiteral("Live-Vorschau"));
	EXPECT_EQ(probe.modeCombo->accessibleName(), QStringLiteral("Anzeigemodus"));
	EXPECT_EQ(itemTexts(probe.modeCombo),
		  QStringList({QStringLiteral("Alle Szenen"), QStringLiteral("Programm folgen"),
			       QStringLiteral("Vorschau folgen"), QStringLiteral("Feste Szene")}));

	ASSERT_NO_FATAL_FAILURE(showLivePreview());
	EXPECT_EQ(probe.grid->toolTip(),
		  QStringLiteral("Szenen: 3. Klicken Sie auf eine Szene, um sie ins Programm zu übernehmen."));
	EXPECT_TRUE(paintsNeutralLine("Scene 2", QStringLiteral("Szene")));
	EXPECT_FALSE(paintsNeutralLine("Scene 2", QStringLiteral("Scene"))) << "the English state line";
	EXPECT_EQ(spoken("Scene 1"), QStringLiteral("Scene 1, Programm"));
}

// Scripts drive the demo host with the real plug-in: every command, and the
// dumps show what each did; a failing command stops the script with its line.

#include "HostRun.hpp"

#include <QFile>
#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Keeps the array's order, so a comparison with a list checks the order of the scenes as well as
// their names. An entry without a name becomes an empty string instead of being skipped.
QStringList names(const QJsonObject &dump, const char *array)
{
	QStringList result;
	for (const QJsonValue &entry : dump.value(QLatin1String(array)).toArray())
		result.append(entry.toObject().value("name").toString());
	return result;
}

QString nameOf(const QJsonValue &scene)
{
	return scene.toObject().value("name").toString();
}

// The order of the lines matters, because each dump captures the state left by the lines above it.
// For grid.json: "Camera" is made program, the preview goes from "Gameplay" to "Intro" to
// "Interview" through the clicks, and the transition then swaps program and preview, giving
// program "Interview" and preview "Camera". Later lines build on that pair, so moving a command
// changes what several dumps should hold.
const char *everyCommand =
	R"(# The sample collection of six: Starting Soon, Intro, Camera, Interview, Gameplay, Screen Share
add "Extra"
rename "Extra" "Renamed"
rename "Renamed" "Renamed Again" thread
move "Renamed Again" 0
program "Camera"
view live
mode all
studio on
preview "Gameplay"
click "Intro"
click "Interview" name
transition
rclick "Camera"
dump grid.json
resize 900 360
scroll 3
dump scrolled.json
scroll top
frame 2
wait 50
screenshot shot.png
mode fixed
fixed "Screen Share"
mode program
dump single.json
remove "Starting Soon"
f2 "Camera Two"
dump renamed.json
view live
mode all
rclick "Intro" grid
dump back.json
studio off
save
collection "Second"
dump second.json
collection "Untitled"
dump final.json
quit
)";

// The framework builds a new fixture object for each test, so a test starts with its own folder
// and process.
class HostScript : public ::testing::Test {
protected:
	HostRun host;
};

TEST_F(HostScript, EveryCommandRunsAndTheDumpsShowWhatItDid)
{
	host.writeScript(everyCommand);
	// These two checks stop the test at once, because the dumps would otherwise read as empty
	// objects and bury the real error under many failed comparisons.
	ASSERT_TRUE(host.run()) << "the host did not end";
	ASSERT_EQ(host.exitCode(), 0) << host.errors().toStdString();

	// Scenes added, renamed (also from another thread), moved; outputs set; a click and a transition.
	const QJsonObject grid = host.dump("grid.json");
	// "Extra" was added, renamed twice and moved to row 0, which puts it ahead of the six sample
	// scenes.
	EXPECT_EQ(names(grid, "scenes"), (QStringList{"Renamed Again", "Starting Soon", "Intro", "Camera", "Interview",
						      "Gameplay", "Screen Share"}));
	EXPECT_TRUE(grid["studioMode"].toBool());
	EXPECT_EQ(nameOf(grid["program"]), "Interview") << "the transition takes the clicked preview to program";
	EXPECT_EQ(nameOf(grid["preview"]), "Camera") << "and the former program to the preview";
	EXPECT_EQ(grid["view"]["checked"].toString(), "live") << "the right click was dismissed";
	EXPECT_TRUE(grid["view"]["panelVisible"].toBool());
	EXPECT_FALSE(grid["view"]["listVisible"].toBool());
	EXPECT_EQ(grid["panel"]["mode"].toString(), "all");
	// Compared as a JSON value and not through toBool, which would turn a missing key into false;
	// a missing key fails this comparison. It matters most where false is expected, as in the
	// renamed dump.
	EXPECT_EQ(grid["preference"], QJsonValue(true));

	// Each tile's painted frame and state line, and what a screen reader hears.
	const QJsonObject program = named(grid, "tiles", "Interview");
	EXPECT_EQ(program["mark"].toString(), "PROGRAM");
	EXPECT_EQ(program["colour"].toString(), "#e55353");
	EXPECT_EQ(program["spoken"].toString(), "Interview, program");
	const QJsonObject preview = named(grid, "tiles", "Camera");
	EXPECT_EQ(preview["mark"].toString(), "PREVIEW");
	EXPECT_EQ(preview["colour"].toString(), "#40bd78");
	EXPECT_EQ(preview["spoken"].toString(), "Camera, preview");
	const QJsonObject other = named(grid, "tiles", "Intro");
	EXPECT_EQ(other["mark"].toString(), "Scene");
	EXPECT_EQ(other["colour"].toString(), "#737780");
	EXPECT_EQ(other["spoken"].toString(), "Intro");
	EXPECT_EQ(named(grid, "tiles", "Camera")["uuid"], named(grid, "scenes", "Camera")["uuid"]);
	// Six sample scenes and the added one make seven tiles.
	EXPECT_EQ(grid["tiles"].toArray().size(), 7);
	// The count is kept so that the off-screen total can be held against the tiles that say they
	// render, as well as against the number seven.
	int tilesRendering = 0;
	for (const QJsonValue &tile : grid["tiles"].toArray())
		tilesRendering += tile["rendering"].toBool() ? 1 : 0;
	EXPECT_EQ(tilesRendering, 7) << "every tile is in view in the large window";
	EXPECT_EQ(grid["offscreen"]["count"].toInt(), tilesRendering) << "the tiles' pictures are drawn off screen";
	EXPECT_EQ(grid["displays"]["enabled"].toInt(), 0) << "no display renders in the grid";
	EXPECT_GT(named(grid, "scenes", "Interview")["showing"].toInt(), 0) << "a tile in view shows its scene";

	// The window made smaller, the grid scrolled with the wheel, and a screenshot of it.
	const QJsonObject scrolled = host.dump("scrolled.json");
	EXPECT_EQ(scrolled["window"]["width"].toInt(), 900);
	EXPECT_GT(scrolled["panel"]["grid"]["scroll"].toInt(), 0);
	// The loop alone would also pass with all tiles in view. This flag makes the test fail unless
	// at least one tile was really scrolled or cut off.
	bool someTileOff = false;
	for (const QJsonValue &tile : scrolled["tiles"].toArray()) {
		EXPECT_EQ(tile["rendering"].toBool(), tile["inView"].toBool()) << tile["name"].toString().toStdString();
		someTileOff |= !tile["inView"].toBool();
	}
	EXPECT_TRUE(someTileOff) << "the smaller window leaves tiles out of view";
	// Taken after the resize to 900 and before any other change of size, so the picture has the
	// width of the smaller window.
	const QImage shot(host.file("shot.png"));
	EXPECT_EQ(shot.width(), 900);

	// The single preview, chosen with the combo boxes: the mode and the fixed scene saved with the collection.
	const QJsonObject single = host.dump("single.json");
	// The script picks "Screen Share" in fixed mode and then changes to program mode. The status
	// therefore follows the program, "Interview", while the fixed scene's combo box and the saved
	// uuid still hold the earlier choice.
	EXPECT_EQ(single["panel"]["mode"].toString(), "program");
	EXPECT_EQ(single["panel"]["status"]["text"].toString(), "Interview");
	EXPECT_EQ(single["panel"]["fixedScene"]["text"].toString(), "Screen Share");
	EXPECT_TRUE(single["panel"]["preview"]["rendering"].toBool());
	EXPECT_EQ(single["savedModuleData"]["mode"].toInt(), 0);
	EXPECT_EQ(single["savedModuleData"]["fixed_scene_uuid"], named(single, "scenes", "Screen Share")["uuid"]);

	// F2 in the live-preview view renames the current scene (the preview, in studio mode) in the host's list.
	const QJsonObject renamed = host.dump("renamed.json");
	// "Starting Soon" was removed just before. "Camera" has been the preview since the transition,
	// so it is the scene that F2 turns into "Camera Two".
	EXPECT_FALSE(names(renamed, "scenes").contains("Starting Soon"));
	EXPECT_TRUE(names(renamed, "scenes").contains("Camera Two"));
	// The rename leaves the live view for the list, which is why the script goes back to the live
	// view and the mode for all scenes before its next right click.
	EXPECT_EQ(renamed["view"]["checked"].toString(), "list");
	EXPECT_EQ(renamed["preference"], QJsonValue(false));

	// The panel's own menu, from a right click on a tile, leaves for the host's grid view.
	const QJsonObject back = host.dump("back.json");
	EXPECT_EQ(back["view"]["checked"].toString(), "grid");
	EXPECT_TRUE(back["view"]["listVisible"].toBool());

	// A second collection starts with the sample scenes; switching back restores the first.
	const QJsonObject second = host.dump("second.json");
	EXPECT_EQ(second["collection"].toString(), "Second");
	EXPECT_EQ(second["scenes"].toArray().size(), 6);
	const QJsonObject final = host.dump("final.json");
	EXPECT_EQ(final["collection"].toString(), "Untitled");
	// Studio mode was switched off before the save and the two collection switches, so only the
	// program scene is left to compare.
	EXPECT_FALSE(final["studioMode"].toBool());
	EXPECT_EQ(nameOf(final["program"]), "Interview");
	EXPECT_TRUE(names(final, "scenes").contains("Camera Two"));
	EXPECT_TRUE(final["collections"].toArray().contains("Second"));
	// One matching line anywhere in the log is enough, hence the flag gathered over the loop. Only
	// the start and the end of the line are compared, which leaves the text between them free to
	// change.
	bool loadLine = false;
	for (const QJsonValue &line : final["log"].toArray())
		loadLine |= line.toString().startsWith("[Vantelo] ") &&
			    line.toString().endsWith("integrated with the Scenes panel");
	EXPECT_TRUE(loadLine) << "the log since start lacks the plug-in's load line";
}

// One failing script with the place and the text its error must contain. The name becomes part of
// the test's name, so it has to be unique and made of letters and digits.
struct FailingScript {
	const char *name;
	const char *script;
	const char *where;   // "script.txt:N:"
	const char *message; // part of the message
};

class HostScriptFailure : public ::testing::TestWithParam<FailingScript> {};

// Checks the exit code, the reported place and the message, and then that the script really
// stopped. Each script ends with a dump to after.json, so that file would appear if the host had
// gone on past the failing line.
TEST_P(HostScriptFailure, StopsAtTheLineWithAClearMessage)
{
	HostRun host;
	host.writeScript(QString::fromUtf8(GetParam().script));
	ASSERT_TRUE(host.run());
	EXPECT_NE(host.exitCode(), 0);
	EXPECT_TRUE(host.errors().contains(GetParam().where)) << host.errors().toStdString();
	EXPECT_TRUE(host.errors().contains(GetParam().message)) << host.errors().toStdString();
	EXPECT_FALSE(QFile::exists(host.file("after.json"))) << "a command after the failing one ran";
}

INSTANTIATE_TEST_SUITE_P(
	Cases, HostScriptFailure,
	::testing::Values(FailingScript{"MissingScene", "# a comment\nstudio on\n\nprogram \"Nope\"\ndump after.json\n",
					"script.txt:4:", "no scene named \"Nope\""},
			  FailingScript{"UnknownCommand", "studio on\njump high\ndump after.json\n",
					"script.txt:2:", "unknown command \"jump\""},
			  FailingScript{"WrongArguments", "rename \"Intro\"\ndump after.json\n",
					"script.txt:1:", "usage: rename SCENE NEW-NAME [thread]"},
			  FailingScript{"UnclosedQuote", "studio on\nadd \"Half\ndump after.json\n",
					"script.txt:2:", "a quoted word is not closed"},
			  FailingScript{"PanelNotShown", "mode all\ndump after.json\n",
					"script.txt:1:", "the plug-in's panel is not shown"},
			  FailingScript{"PreviewOutsideStudioMode", "preview \"Intro\"\ndump after.json\n",
					"script.txt:1:", "outside studio mode"}),
	[](const ::testing::TestParamInfo<FailingScript> &info) { return std::string(info.param.name); });

} // namespace

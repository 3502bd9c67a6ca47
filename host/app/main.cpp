// vantelo-host: the host stand-in as a program. Loads vantelo.so into a main
// window with the Scenes panel, live program and preview views and a sample
// collection, and runs until the window is closed, Ctrl+Q, SIGINT or SIGTERM;
// or plays a script (--script, --tour) and quits. `vantelo-host --help` lists
// the options; docs/scripting.md describes the scripts.

#include "QuitSignals.hpp"
#include "SampleCollection.hpp"
#include "ScriptLine.hpp"
#include "ScriptRunner.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// What the command line decides: "host" is passed on to the Host, the rest serves only the
// ScriptRunner.
struct AppOptions {
	standin::HostOptions host;
	QString scriptFile; // empty: no script
	bool tour = false;
	QDir output;
};

// Returns nothing after printing a message when values are out of range or contradict each other.
// --help and unknown options never get that far: process() ends the program itself.
std::optional<AppOptions> parseOptions(const QApplication &app)
{
	QCommandLineParser parser;
	parser.setApplicationDescription(
		"Runs the Vantelo plug-in inside a small host of its own: the Scenes panel, live program and\n"
		"preview views, and a sample scene collection. Quit with the window, Ctrl+Q, SIGINT or SIGTERM;\n"
		"each saves the collection and the preferences first.");
	parser.addHelpOption();
	QCommandLineOption module("module", "The plug-in module to load (default: the one built with this host).",
				  "PATH", VANTELO_MODULE_PATH);
	QCommandLineOption data("data", "The plug-in's data folder, holding locale/.", "DIR", VANTELO_DATA_PATH);
	QCommandLineOption config("config",
				  "Folder of the user configuration (user.ini) and the scene collections "
				  "(scenes/*.json). Default: ~/.config/vantelo-host.",
				  "DIR");
	QCommandLineOption collection("collection",
				      "The scene collection to open (created if it has no file yet). Default: the "
				      "one open when the host last quit, else \"Untitled\".",
				      "NAME");
	QCommandLineOption locale("locale", "The locale the plug-in's texts are loaded in, e.g. de-DE.", "NAME",
				  "en-US");
	QCommandLineOption studio("studio-mode", "Start in studio mode (preview and program side by side).");
	QCommandLineOption scenes("scenes", "How many scenes a new collection gets (1 to 500).", "N", "12");
	QCommandLineOption script("script", "Play the commands of FILE (see docs/scripting.md), then quit.", "FILE");
	QCommandLineOption tour("tour", "Play the built-in tour, writing its screenshots into DIR, then quit.", "DIR");
	QCommandLineOption output("output",
				  "Folder that relative file names in a script resolve against (default: the "
				  "current folder).",
				  "DIR");
	parser.addOptions({module, data, config, collection, locale, studio, scenes, script, tour, output});
	parser.process(app);

	bool countOk = false;
	const int sceneCount = parser.value(scenes).toInt(&countOk);
	// toInt() reports failure for text such as "12x", while "0" and "501" parse and are caught by
	// the range. The sample lists below thus get a count from 1 to 500.
	if (!countOk || sceneCount < 1 || sceneCount > 500) {
		std::fprintf(stderr, "vantelo-host: --scenes needs a number from 1 to 500\n");
		return std::nullopt;
	}
	if (parser.isSet(script) && parser.isSet(tour)) {
		std::fprintf(stderr, "vantelo-host: give --script or --tour, not both\n");
		return std::nullopt;
	}

	AppOptions options;
	standin::HostOptions &host = options.host;
	host.modulePath = parser.value(module).toStdString();
	host.moduleDataPath = parser.value(data).toStdString();
	host.locale = parser.value(locale).toStdString();
	QString configDir = parser.value(config);
	// The option has no default in the parser, so an empty value means it was not given. The
	// generic location follows XDG_CONFIG_HOME on Linux, and the folder name is added here.
	if (configDir.isEmpty())
		configDir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
				    .filePath("vantelo-host");
	// Made absolute at once, so a relative folder is tied to the directory the program was started
	// in: "conf" given in /tmp/run becomes /tmp/run/conf.
	host.configDir = QDir(configDir).absolutePath().toStdString();
	host.collection = parser.value(collection).toStdString();
	host.studioMode = parser.isSet(studio);
	// These only matter for a collection without a file; one that exists keeps its own scenes
	// whatever --scenes says.
	host.defaultScenes = SampleCollection::names(sceneCount);
	host.defaultSceneColors = SampleCollection::colors(sceneCount);
	host.liveViews = true;

	options.tour = parser.isSet(tour);
	// The ":/" prefix is a Qt resource path, so readScript() opens the built-in tour through QFile
	// like any other script.
	options.scriptFile = options.tour ? QStringLiteral(":/tour.txt") : parser.value(script);
	// With --tour its DIR takes the place of --output, which is then ignored. An empty value makes
	// QDir stand for the current folder.
	options.output = QDir(options.tour ? parser.value(tour) : parser.value(output));
	return options;
}

// An empty file gives an empty string, not an empty optional, so it still counts as a script; only
// a file that cannot be opened is an error.
std::optional<QString> readScript(const QString &file)
{
	QFile source(file);
	if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
		std::fprintf(stderr, "vantelo-host: cannot read the script %s\n", qPrintable(file));
		return std::nullopt;
	}
	return QString::fromUtf8(source.readAll());
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	QApplication::setApplicationName("vantelo-host");
	standin::markUiThread();

	std::optional<AppOptions> options = parseOptions(app);
	// 2 marks a bad command line or an unreadable script, apart from the 1 of a script that failed
	// while running.
	if (!options)
		return 2;
	std::optional<QString> scriptText;
	// Read before the host is built, so an unreadable script ends the program without a window
	// appearing. Without a script, scriptText stays unset.
	if (!options->scriptFile.isEmpty() && !(scriptText = readScript(options->scriptFile)))
		return 2;

	// Every scene shows its name and a moving marker, so live pictures look live.
	standin::setSceneArt(true);
	standin::Host host(options->host);
	// Not fatal: the host keeps running without the plug-in, and a script is still played.
	if (!host.start())
		std::fprintf(stderr, "vantelo-host: the module did not load\n");

	// Closing the main window (also Ctrl+Q) ends the run; SIGINT and SIGTERM end it the same way.
	QApplication::setQuitOnLastWindowClosed(true);
	QuitSignals quitSignals([](int) { QCoreApplication::quit(); });

	// Declared outside the block below because the runner has to live until the event loop ends.
	std::unique_ptr<ScriptRunner> runner;
	if (scriptText) {
		const QString name = options->tour ? QStringLiteral("tour") : options->scriptFile;
		runner = std::make_unique<ScriptRunner>(host, parseScript(*scriptText), name, options->output);
		// The first command waits for the event loop, so this exit() is called while exec() runs;
		// called earlier it would have no effect.
		runner->start([](int result) { QCoreApplication::exit(result); });
	}
	const int result = app.exec();
	// The runner holds a reference to the host and works on its scenes and windows, so it goes
	// before the exit sequence takes those down.
	runner.reset();
	// The exit sequence: save, collection cleanup, exit, unload, main window deleted.
	host.exit();
	return result;
}

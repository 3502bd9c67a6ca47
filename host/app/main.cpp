// vantelo-host: the host stand-in as a program. Loads the built vantelo.so into
// a main window with the Scenes panel and runs until the window is closed.
//
//   vantelo-host [--config DIR] [--module PATH] [--data DIR] [--locale NAME]

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMainWindow>
#include <QStandardPaths>

#include <cstdio>

namespace {

standin::HostOptions parseOptions(const QApplication &app)
{
	QCommandLineParser parser;
	parser.setApplicationDescription("Runs the Vantelo module inside the host stand-in.");
	parser.addHelpOption();
	QCommandLineOption config("config", "Folder of the user configuration and scene collections.", "DIR");
	QCommandLineOption module("module", "The module to load.", "PATH", VANTELO_MODULE_PATH);
	QCommandLineOption data("data", "The module's data folder.", "DIR", VANTELO_DATA_PATH);
	QCommandLineOption locale("locale", "The locale to load.", "NAME", "en-US");
	parser.addOptions({config, module, data, locale});
	parser.process(app);

	standin::HostOptions options;
	options.modulePath = parser.value(module).toStdString();
	options.moduleDataPath = parser.value(data).toStdString();
	options.locale = parser.value(locale).toStdString();
	QString configDir = parser.value(config);
	if (configDir.isEmpty())
		configDir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
				    .filePath("vantelo-host");
	options.configDir = QDir(configDir).absolutePath().toStdString();
	return options;
}

} // namespace

int main(int argc, char **argv)
{
	QApplication app(argc, argv);
	QApplication::setApplicationName("vantelo-host");
	standin::markUiThread();

	standin::Host host(parseOptions(app));
	if (!host.start())
		std::fprintf(stderr, "vantelo-host: the module did not load\n");

	// Closing the main window ends the run; the exit sequence follows.
	QApplication::setQuitOnLastWindowClosed(true);
	int result = app.exec();
	host.exit();
	return result;
}

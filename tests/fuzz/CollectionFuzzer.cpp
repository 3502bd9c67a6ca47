// Fuzz target: arbitrary bytes as the file of a scene collection, which the
// host stand-in then switches to as the host does: the file read with jansson
// (the host's own reader), its scenes created, the module's save callback
// called with saving false and the collection's module data, then "scene
// collection changed". The real vantelo.so is loaded with its live-preview view
// on, so the saved mode and fixed scene reach the panel, its grid and its
// preview; one frame of every display is drawn after each load. The next input
// first saves the collection the panel now holds (saving true).
//
// Input the host cannot read loads as a collection without a file (the default
// scenes, no module data), as in the host.
#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>
#include <support/EventPump.hpp>
#include <support/HostStart.hpp>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMainWindow>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct FuzzHost {
	QTemporaryDir folder;
	std::unique_ptr<standin::Host> host;
	int inputs = 0;
};

FuzzHost *fuzz = nullptr; // lives for the whole run, as the host does

// The collection file as the host would find it: the input, and no backup.
void writeCollection(const std::string &path, const uint8_t *data, size_t size)
{
	QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
	QFile::remove(QString::fromStdString(path + ".bak"));
	QFile file(QString::fromStdString(path));
	if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
		file.write(reinterpret_cast<const char *>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	static int qtArgc = 1;
	static char *qtArgv[] = {(*argv)[0], nullptr};
	(void)argc;
	new QApplication(qtArgc, qtArgv);
	standin::markUiThread();

	fuzz = new FuzzHost;
	standin::HostOptions options = support::pluginOptions(fuzz->folder.path().toStdString());
	options.startGraphics = false; // frames are drawn on this thread, one per input
	fuzz->host = std::make_unique<standin::Host>(options);
	if (!fuzz->host->start())
		qFatal("[fuzz] the module did not load from %s", VANTELO_MODULE_PATH);
	support::showLivePreview(*fuzz->host);
	// Qt's fonts are looked up once per process, through fontconfig, which keeps
	// what it allocates for good: done here, before the first input, so that the
	// leak check run after each input sees only what that input left behind.
	QFontDatabase::families();
	if (QMainWindow *window = fuzz->host->mainWindow())
		window->grab();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	standin::Host &host = *fuzz->host;
	// Two collections in turn: a switch to the collection already loaded does nothing.
	const std::string name = (fuzz->inputs++ % 2) ? "Fuzz A" : "Fuzz B";
	writeCollection(host.collectionFile(name), data, size);
	host.switchCollection(name);
	support::pumpEvents(3);
	standin::renderFrame();
	return 0;
}

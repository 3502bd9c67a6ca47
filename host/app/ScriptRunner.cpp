/*
 * Plays a parsed script against the host, command by command, on the user-interface thread. start
 * queues the first step; step looks each command up in a table, checks its word count and calls
 * the handler, then lets the event loop settle. Handlers report back through members: fail stores
 * the message, wait sets the delay and quit sets the end flag, and step reads them after the call.
 * The first failure ends the script with result 1, while its end or quit gives 0. Commands that
 * stand for a user's action go through menus, clicks, keys and the wheel rather than the plug-in's
 * code.
 */
#include "ScriptRunner.hpp"

#include <WidgetNames.hpp>

#include "PanelProbe.hpp"
#include "Screenshot.hpp"
#include "StateDump.hpp"

#include <standin/Host.hpp>
#include <support/EventPump.hpp>
#include <support/UserActions.hpp>
#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <thread>

// One row of the command table. The word limits exclude the command itself, and a handler may
// index its words only as far as minWords guarantees.
struct ScriptRunner::Command {
	const char *name;
	int minWords, maxWords;
	const char *usage;
	bool (ScriptRunner::*run)(const QStringList &);
};

namespace {

void settle(int rounds = 6)
{
	support::pumpEvents(rounds);
}

// The whole word must be an integer: "12px" and an empty word give nothing. "-3" is accepted, so
// callers check the range themselves.
std::optional<int> number(const QString &word)
{
	bool ok = false;
	const int value = word.toInt(&ok);
	return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<bool> onOff(const QString &word)
{
	if (word == QLatin1String("on"))
		return true;
	if (word == QLatin1String("off"))
		return false;
	return std::nullopt;
}

QString quoted(const QString &text)
{
	return QLatin1Char('"') + text + QLatin1Char('"');
}

// The view-mode entries by the word a script uses for them.
const char *viewEntry(const QString &word)
{
	if (word == QLatin1String("list"))
		return "actionSceneListMode";
	if (word == QLatin1String("grid"))
		return "actionSceneGridMode";
	if (word == QLatin1String("live"))
		return WidgetName::livePreviewAction;
	return nullptr;
}

// The panel's display modes by the word a script uses for them (the values the combo box carries).
std::optional<int> panelMode(const QString &word)
{
	// The numbers must equal the data of the combo box's items; mode searches by them, so the
	// items' order in the box does not matter.
	const std::pair<const char *, int> modes[] = {{"program", 0}, {"preview", 1}, {"fixed", 2}, {"all", 3}};
	for (const auto &[name, value] : modes) {
		if (word == QLatin1String(name))
			return value;
	}
	return std::nullopt;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
	QDir().mkpath(QFileInfo(path).absolutePath());
	// QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
	// leaves an earlier file as it was.
	QSaveFile file(path);
	return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

const ScriptRunner::Command *ScriptRunner::command(const QString &name)
{
	// Static, so the pointer handed out stays valid after the call. A new command needs a row
	// here, with limits that match what its handler reads.
	static const Command commands[] = {
		{"add", 1, 1, "add NAME", &ScriptRunner::add},
		{"remove", 1, 1, "remove SCENE", &ScriptRunner::remove},
		{"rename", 2, 3, "rename SCENE NEW-NAME [thread]", &ScriptRunner::rename},
		{"move", 2, 2, "move SCENE POSITION", &ScriptRunner::move},
		{"program", 1, 1, "program SCENE", &ScriptRunner::program},
		{"preview", 1, 1, "preview SCENE", &ScriptRunner::preview},
		{"studio", 1, 1, "studio on|off", &ScriptRunner::studio},
		{"transition", 0, 0, "transition", &ScriptRunner::transition},
		{"view", 1, 1, "view list|grid|live", &ScriptRunner::view},
		{"mode", 1, 1, "mode all|program|preview|fixed", &ScriptRunner::mode},
		{"fixed", 1, 1, "fixed SCENE", &ScriptRunner::fixed},
		{"click", 1, 2, "click SCENE [preview|name]", &ScriptRunner::click},
		{"rclick", 1, 2, "rclick SCENE [list|grid|live]", &ScriptRunner::rightClick},
		{"f2", 0, 1, "f2 [NEW-NAME]", &ScriptRunner::f2},
		{"resize", 2, 2, "resize WIDTH HEIGHT", &ScriptRunner::resize},
		{"scroll", 1, 1, "scroll NOTCHES|top|bottom", &ScriptRunner::scroll},
		{"collection", 1, 1, "collection NAME", &ScriptRunner::collection},
		{"save", 0, 0, "save", &ScriptRunner::save},
		{"wait", 1, 1, "wait MILLISECONDS", &ScriptRunner::wait},
		{"frame", 0, 1, "frame [COUNT]", &ScriptRunner::frame},
		{"screenshot", 1, 1, "screenshot FILE.png", &ScriptRunner::screenshot},
		{"dump", 1, 1, "dump FILE.json", &ScriptRunner::dump},
		{"quit", 0, 0, "quit", &ScriptRunner::quit},
	};
	for (const Command &entry : commands) {
		if (name == QLatin1String(entry.name))
			return &entry;
	}
	return nullptr;
}

ScriptRunner::ScriptRunner(standin::Host &host_, ParsedScript script_, QString name_, QDir base_)
	: host(host_), script(std::move(script_)), name(std::move(name_)), base(std::move(base_))
{
}

// Returns before anything has run. Even a script that could not be parsed reports through the
// event loop, so whenFinished is not called from inside start.
void ScriptRunner::start(std::function<void(int)> whenFinished)
{
	finished = std::move(whenFinished);
	// With this object as the timer's context, the call is dropped if the runner is destroyed
	// first.
	QTimer::singleShot(0, this, [this]() {
		// A line that could not be read stops the whole script before its first command, even when
		// the lines above it are valid.
		if (script.errorLine) {
			std::fprintf(stderr, "vantelo-host: %s:%d: %s\n", qPrintable(name), script.errorLine,
				     qPrintable(script.error));
			finish(1);
			return;
		}
		// Waits at most two seconds for the window to appear; the script goes on either way.
		if (QMainWindow *window = host.mainWindow()) [[maybe_unused]]
			const bool exposed = QTest::qWaitForWindowExposed(window, 2000);
		activateWindow();
		settle();
		step();
	});
}

// Runs commands until one asks for a pause, the script ends or a command fails.
void ScriptRunner::step()
{
	while (next < script.lines.size()) {
		// The position moves on before the command runs, so a step resumed after a pause starts
		// with the following line.
		const ScriptLine &line = script.lines[next++];
		const Command *entry = command(line.command);
		// Both are left over from the command before; an old delay would make every later command
		// pause too.
		failure.clear();
		delay = 0;
		bool ok;
		// The word count is checked before the handler is called because handlers index their
		// words without looking: "rename A" has one word where two are needed, and stops with the
		// usage text.
		if (!entry)
			ok = fail(QStringLiteral("unknown command %1").arg(quoted(line.command)));
		else if (line.words.size() < entry->minWords || line.words.size() > entry->maxWords)
			ok = fail(QStringLiteral("usage: %1").arg(QString::fromLatin1(entry->usage)));
		else if (!host.running())
			ok = fail(QStringLiteral("the host has already quit"));
		else
			ok = (this->*entry->run)(line.words);
		if (!ok) {
			std::fprintf(stderr, "vantelo-host: %s:%d: %s: %s\n", qPrintable(name), line.number,
				     qPrintable(line.command), qPrintable(failure));
			finish(1);
			return;
		}
		// quit ends the script here with success, and the lines after it are not run.
		if (ended) {
			finish(0);
			return;
		}
		settle();
		if (delay > 0) {
			// Pausing through a timer instead of sleeping keeps the window painting and answering
			// during the wait. "wait 0" sets no delay, so the loop simply continues.
			QTimer::singleShot(delay, this, [this]() { step(); });
			return;
		}
	}
	finish(0);
}

void ScriptRunner::finish(int result)
{
	if (finished) {
		// The callback is taken out and cleared before the call, so it runs at most once for each
		// start, and it may set a new one by starting the runner again.
		auto done = std::move(finished);
		finished = nullptr;
		done(result);
	}
}

// A user's keys go to the active window: the main window becomes it again
// after menus and popups.
void ScriptRunner::activateWindow()
{
	QMainWindow *window = host.mainWindow();
	if (!window || QApplication::activeWindow() == window)
		return;
	window->activateWindow();
	// The application's notion of the active window follows the window system's with some delay.
	QElapsedTimer waited;
	waited.start();
	// Gives up after two seconds without an error, as a window system may refuse the activation.
	// The short wait below keeps the loop from spinning.
	while (QApplication::activeWindow() != window && waited.elapsed() < 2000) {
		settle(1);
		QTest::qWait(5);
	}
}

// Returns false so that a handler can store its message and fail in one statement; step prints it
// with the script's name and line number.
bool ScriptRunner::fail(const QString &message)
{
	failure = message;
	return false;
}

QString ScriptRunner::path(const QString &file) const
{
	// A relative file is taken from the base folder, an absolute one stays as it is: "../a.png"
	// from /x/y becomes /x/a.png.
	return QDir::cleanPath(base.absoluteFilePath(file));
}

// On null the failure message is already set, so a caller only has to return false.
obs_source_t *ScriptRunner::scene(const QString &sceneName)
{
	obs_source_t *found = host.scene(sceneName.toStdString());
	if (!found)
		fail(QStringLiteral("no scene named %1").arg(quoted(sceneName)));
	return found;
}

// Handlers call this before they use a probe's grid or selectors, since found() vouches for those
// pointers.
bool ScriptRunner::panelShown()
{
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	if (!probe.found())
		return fail(QStringLiteral("the plug-in's panel is not in the Scenes panel"));
	if (!probe.panel->isVisible())
		return fail(QStringLiteral("the plug-in's panel is not shown (view live shows it)"));
	return true;
}

/* ---- Scenes and outputs, as the host changes them --------------------------- */

bool ScriptRunner::add(const QStringList &words)
{
	// Scripts address scenes by name, so a second scene of the same name could not be told apart.
	if (host.scene(words[0].toStdString()))
		return fail(QStringLiteral("a scene named %1 exists already").arg(quoted(words[0])));
	return host.addScene(words[0].toStdString()) ? true : fail(QStringLiteral("the scene was not created"));
}

bool ScriptRunner::remove(const QStringList &words)
{
	obs_source_t *found = scene(words[0]);
	if (found)
		host.removeScene(found);
	return found != nullptr;
}

bool ScriptRunner::rename(const QStringList &words)
{
	obs_source_t *found = scene(words[0]);
	if (!found)
		return false;
	if (words.size() == 3 && words[2] != QLatin1String("thread"))
		return fail(QStringLiteral("the third word may only be \"thread\""));
	// This also refuses a rename to the scene's present name, because the lookup finds the scene
	// itself.
	if (host.scene(words[1].toStdString()))
		return fail(QStringLiteral("a scene named %1 exists already").arg(quoted(words[1])));
	const std::string newName = words[1].toStdString();
	if (words.size() < 3) {
		host.renameScene(found, newName);
		return true;
	}
	// Another thread renames the source, as a script or a remote control of the real host may.
	obs_source_t *held = standin::hostRef(found);
	std::thread renamer([this, held, newName]() { host.renameScene(held, newName); });
	// The interface thread is blocked until the rename returns, so renameScene must not wait for
	// this thread in turn. What it queued here runs in the settle below, before the reference is
	// released.
	renamer.join();
	settle();
	standin::hostRelease(held);
	return true;
}

bool ScriptRunner::move(const QStringList &words)
{
	obs_source_t *found = scene(words[0]);
	const std::optional<int> to = number(words[1]);
	if (!found)
		return false;
	const std::vector<obs_source_t *> all = host.scenes();
	// Positions count from 0: with three scenes, 0 to 2 are accepted. The size is converted to int
	// so that the comparison is signed.
	if (!to || *to < 0 || *to >= int(all.size()))
		return fail(QStringLiteral("the position must be 0 to %1").arg(all.size() - 1));
	const int from = int(std::find(all.begin(), all.end(), found) - all.begin());
	host.moveScene(from, *to);
	return true;
}

bool ScriptRunner::program(const QStringList &words)
{
	obs_source_t *found = scene(words[0]);
	if (found)
		host.setProgramScene(found);
	return found != nullptr;
}

bool ScriptRunner::preview(const QStringList &words)
{
	obs_source_t *found = scene(words[0]);
	if (!found)
		return false;
	// Checked after the scene lookup, so a wrong name is reported first even outside studio mode.
	if (!host.studioMode())
		return fail(QStringLiteral("there is no preview scene outside studio mode (studio on)"));
	host.setPreviewScene(found);
	return true;
}

bool ScriptRunner::studio(const QStringList &words)
{
	const std::optional<bool> on = onOff(words[0]);
	if (!on)
		return fail(QStringLiteral("say on or off"));
	host.setStudioMode(*on);
	return true;
}

bool ScriptRunner::transition(const QStringList &)
{
	if (!host.studioMode())
		return fail(QStringLiteral("the transition needs studio mode (studio on)"));
	host.transition();
	return true;
}

bool ScriptRunner::collection(const QStringList &words)
{
	host.switchCollection(words[0].toStdString());
	return true;
}

bool ScriptRunner::save(const QStringList &)
{
	host.save();
	return true;
}

/* ---- What a user does in the window ---------------------------------------- */

bool ScriptRunner::view(const QStringList &words)
{
	const char *entryName = viewEntry(words[0]);
	if (!entryName)
		return fail(QStringLiteral("say list, grid or live"));
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	auto *menu = host.mainWindow() ? host.mainWindow()->findChild<QMenu *>(QStringLiteral("sceneListModeMenu"))
				       : nullptr;
	QAction *entry = probe.action(entryName);
	if (!menu || !entry)
		return fail(QStringLiteral("the view-mode menu has no %1 entry").arg(words[0]));
	// The main window exists at this point, since the menu was found inside it. The entry is
	// chosen from the opened menu, as a user does, instead of being triggered directly.
	UserActions::chooseFromMenu(menu, entry, host.mainWindow()->mapToGlobal(QPoint(40, 40)));
	return true;
}

bool ScriptRunner::mode(const QStringList &words)
{
	const std::optional<int> wanted = panelMode(words[0]);
	if (!wanted)
		return fail(QStringLiteral("say all, program, preview or fixed"));
	if (!panelShown())
		return false;
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	const int index = probe.modeCombo->findData(*wanted);
	if (index < 0)
		return fail(QStringLiteral("the mode selector has no such entry"));
	UserActions::chooseItem(probe.modeCombo, index);
	return true;
}

bool ScriptRunner::fixed(const QStringList &words)
{
	if (!panelShown())
		return false;
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	// A hidden selector is refused although it could be set from code, because a user could not
	// reach it either.
	if (!probe.fixedCombo->isVisible())
		return fail(QStringLiteral("the fixed-scene selector is not shown (mode fixed shows it)"));
	const int index = probe.fixedCombo->findText(words[0], Qt::MatchExactly);
	if (index < 0)
		return fail(QStringLiteral("the fixed-scene selector has no %1").arg(quoted(words[0])));
	UserActions::chooseItem(probe.fixedCombo, index);
	return true;
}

// A tile of the grid, as the user sees it in the grid's view.
bool ScriptRunner::click(const QStringList &words)
{
	if (!panelShown())
		return false;
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	const support::GridTile tile = probe.tile(words[0]);
	if (!tile.valid() || !probe.grid->isVisible())
		return fail(QStringLiteral("no tile shows %1 (mode all shows the tiles)").arg(quoted(words[0])));
	const QString part = words.size() > 1 ? words[1] : QStringLiteral("preview");
	if (part != QLatin1String("preview") && part != QLatin1String("name"))
		return fail(QStringLiteral("say preview or name"));
	const QPoint at = part == QLatin1String("name") ? support::namePoint(tile) : tile.centre();
	// Only the point to be clicked must be in view, not the whole tile: in a viewport 400 pixels
	// high, a tile whose centre is at 450 is refused even if its top shows.
	if (!probe.grid->viewport()->rect().contains(at))
		return fail(QStringLiteral("the tile of %1 is out of view (scroll shows it)").arg(quoted(words[0])));
	QTest::mouseClick(probe.grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
	return true;
}

bool ScriptRunner::rightClick(const QStringList &words)
{
	if (!panelShown())
		return false;
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	const support::GridTile tile = probe.tile(words[0]);
	if (!tile.valid() || !probe.grid->isVisible())
		return fail(QStringLiteral("no tile shows %1 (mode all shows the tiles)").arg(quoted(words[0])));
	if (!probe.grid->viewport()->rect().contains(tile.centre()))
		return fail(QStringLiteral("the tile of %1 is out of view (scroll shows it)").arg(quoted(words[0])));
	const char *entryName = words.size() > 1 ? viewEntry(words[1]) : nullptr;
	// A null entry name means either no second word or an unknown one; the count tells them apart.
	// This comes before the click, so a wrong word opens no menu.
	if (words.size() > 1 && !entryName)
		return fail(QStringLiteral("say list, grid or live"));

	bool opened = false, chosen = false;
	// The callback works on the open menu and leaves its result in the two flags, which are read
	// once the call has returned.
	UserActions::rightClickAt(probe.grid->viewport(), tile.centre(), [&](QMenu *menu) {
		opened = true;
		for (QAction *entry : menu->actions()) {
			if (entryName && entry->objectName() == QLatin1String(entryName)) {
				const QPoint at = menu->actionGeometry(entry).center();
				QTest::mouseMove(menu, at);
				QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
				chosen = true;
				return;
			}
		}
		// Reached when no entry was asked for or none matched. The menu has to be closed, as an
		// open popup would take the input of the commands that follow.
		QTest::keyClick(menu, Qt::Key_Escape);
	});
	if (!opened)
		return fail(QStringLiteral("no menu opened"));
	if (entryName && !chosen)
		return fail(QStringLiteral("the menu has no %1 entry").arg(words[1]));
	return true;
}

// F2 where the keyboard focus is, as long as it is inside the Scenes panel;
// otherwise the panel (or the scenes list) takes the focus first.
bool ScriptRunner::f2(const QStringList &words)
{
	QDockWidget *dock = host.scenesDock();
	if (!dock)
		return fail(QStringLiteral("the host has no Scenes panel"));
	activateWindow();
	QWidget *target = QApplication::focusWidget();
	// Focus already inside the panel is kept, so a script can test F2 on whatever widget an
	// earlier click focused.
	if (!target || !dock->isAncestorOf(target)) {
		const PanelProbe probe = PanelProbe::find(host.mainWindow());
		target = probe.panel && probe.panel->isVisible() ? static_cast<QWidget *>(probe.modeCombo)
								 : static_cast<QWidget *>(host.sceneList());
		if (!target)
			return fail(QStringLiteral("nothing in the Scenes panel can take the focus"));
		target->setFocus(Qt::OtherFocusReason);
	}
	QTest::keyClick(target, Qt::Key_F2);
	settle();
	// Without a new name the editor, if one opened, stays open for the next commands.
	if (words.isEmpty())
		return true;
	// The host renames in an editor over the scenes list.
	QLineEdit *editor = nullptr;
	if (QListWidget *list = host.sceneList()) {
		// The list may hold line edits that are not shown; only a visible one counts, and the last
		// of them is used.
		for (QLineEdit *candidate : list->findChildren<QLineEdit *>()) {
			if (candidate->isVisible())
				editor = candidate;
		}
	}
	if (!editor)
		return fail(QStringLiteral("F2 opened no editor (is a scene current?)"));
	UserActions::typeIntoEditor(editor, words[0]);
	return true;
}

bool ScriptRunner::resize(const QStringList &words)
{
	const std::optional<int> width = number(words[0]), height = number(words[1]);
	if (!width || !height || *width < 100 || *height < 100)
		return fail(QStringLiteral("the size must be two numbers of at least 100"));
	host.mainWindow()->resize(*width, *height);
	return true;
}

bool ScriptRunner::scroll(const QStringList &words)
{
	if (!panelShown())
		return false;
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	if (!probe.grid->isVisible())
		return fail(QStringLiteral("the grid is not shown (mode all shows it)"));
	QScrollBar *bar = probe.grid->verticalScrollBar();
	QWidget *viewport = probe.grid->viewport();
	// A number is a count of wheel notches, positive for down: "scroll -2" turns the wheel two
	// notches up.
	if (const std::optional<int> notches = number(words[0])) {
		UserActions::wheel(viewport, *notches);
		return true;
	}
	const bool down = words[0] == QLatin1String("bottom");
	if (!down && words[0] != QLatin1String("top"))
		return fail(QStringLiteral("say a number of notches, top or bottom"));
	// Turns one notch at a time and reads the bar's limits again before each, since they can
	// change on the way. The cap of 1,000 ends the loop if the bar does not get there.
	for (int i = 0; i < 1000 && bar->value() != (down ? bar->maximum() : bar->minimum()); ++i)
		UserActions::wheel(viewport, down ? 1 : -1);
	return true;
}

/* ---- Time, pictures and state ---------------------------------------------- */

bool ScriptRunner::wait(const QStringList &words)
{
	const std::optional<int> ms = number(words[0]);
	if (!ms || *ms < 0)
		return fail(QStringLiteral("the time is a number of milliseconds"));
	// Only noted here; step makes the pause after this handler has returned.
	delay = *ms;
	return true;
}

bool ScriptRunner::frame(const QStringList &words)
{
	const std::optional<int> count = words.isEmpty() ? std::optional<int>(1) : number(words[0]);
	if (!count || *count < 1)
		return fail(QStringLiteral("the count is a positive number"));
	advanceFrames(*count);
	host.presentFrames();
	return true;
}

void ScriptRunner::advanceFrames(int count)
{
	for (int i = 0; i < count; ++i) {
		// With the graphics thread running, its next frame is awaited; otherwise the frame is
		// rendered on this thread. A count means the same number of turns either way.
		if (standin::graphicsRunning())
			standin::waitFrames(1);
		else
			standin::renderFrame();
	}
}

bool ScriptRunner::screenshot(const QStringList &words)
{
	// The newest frames must be in the windows before the picture is taken.
	host.presentFrames();
	settle();
	const QImage picture = Screenshot::take(host.mainWindow());
	const QString file = path(words[0]);
	QDir().mkpath(QFileInfo(file).absolutePath());
	if (picture.isNull() || !picture.save(file, "PNG"))
		return fail(QStringLiteral("could not write %1").arg(file));
	std::printf("%s\n", qPrintable(file));
	// Output to a pipe is buffered, so without the flush a program reading the file names would
	// get them late.
	std::fflush(stdout);
	return true;
}

bool ScriptRunner::dump(const QStringList &words)
{
	const QString file = path(words[0]);
	// The tiles' pictures start and stop with a frame and reach the tiles a
	// frame after they are drawn: the dump shows the state they settle in.
	advanceFrames(2);
	settle();
	const QByteArray json = QJsonDocument(StateDump::capture(host)).toJson(QJsonDocument::Indented);
	return writeFile(file, json) ? true : fail(QStringLiteral("could not write %1").arg(file));
}

bool ScriptRunner::quit(const QStringList &)
{
	// Only sets the flag: step calls the finish callback once this handler is back, and closing
	// the host is left to that callback.
	ended = true;
	return true;
}

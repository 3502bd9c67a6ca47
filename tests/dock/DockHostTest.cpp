/*
 * Drives the module's dock inside a running host as a user would, with mouse, wheel and key
 * events, and reads back what the host saved. SetUp and restartWithSavedState fill probe with the
 * panel's widgets, and the helpers for menus, tiles and focus work on it afterwards. Both kinds of
 * menu go through walkMenu, which steps along a path of object names from a timer. Keys go to
 * whichever widget has the focus, so the main window has to be active before they are sent.
 */
#include "DockHostTest.hpp"

#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListView>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

const char *const moduleKey = "vantelo";

} // namespace

void DockHostTest::SetUp()
{
	// A fatal assertion only returns from the function it is in, so each nested call is wrapped to
	// stop here as well.
	ASSERT_NO_FATAL_FAILURE(HostFixture::SetUp());
	ASSERT_TRUE(moduleLoaded());
	ASSERT_NO_FATAL_FAILURE(findPanel());
}

standin::HostOptions DockHostTest::hostOptions()
{
	standin::HostOptions options = HostFixture::hostOptions();
	options.startGraphics = false;
	options.defaultScenes = startScenes;
	return options;
}

void DockHostTest::findPanel()
{
	probe = DockProbe::find(host().mainWindow(), QStringLiteral("Display mode"), QStringLiteral("Fixed Scene"));
	ASSERT_TRUE(probe.complete());
}

void DockHostTest::restartWithSavedState(const std::string &moduleData)
{
	exitHost();
	host().writeModuleData(host().currentCollection(), moduleKey, moduleData);
	restart();
	ASSERT_TRUE(moduleLoaded());
	// The restart replaces the host's widgets, so the probe found before it must not be used
	// again.
	ASSERT_NO_FATAL_FAILURE(findPanel());
}

void DockHostTest::showLivePreview()
{
	QAction *entry = support::livePreviewEntry(host());
	ASSERT_NE(entry, nullptr);
	entry->trigger();
	processEvents();
	ASSERT_TRUE(probe.dock->isVisible());
}

void DockHostTest::activateMainWindow()
{
	QMainWindow *window = host().mainWindow();
	window->activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

QString DockHostTest::uuidOf(obs_source_t *source)
{
	return QString::fromUtf8(obs_source_get_uuid(source));
}

std::string DockHostTest::savedString(const char *key)
{
	const std::string json = host().savedModuleData(host().currentCollection(), moduleKey);
	obs_data_t *data = obs_data_create_from_json(json.c_str());
	// Copied into a std::string because the returned pointer belongs to data, which is released
	// next. The marker tells a key that was never set from one stored as an empty string.
	const std::string value =
		data && obs_data_has_user_value(data, key) ? obs_data_get_string(data, key) : "<absent>";
	obs_data_release(data);
	return value;
}

long long DockHostTest::savedInt(const char *key)
{
	const std::string json = host().savedModuleData(host().currentCollection(), moduleKey);
	obs_data_t *data = obs_data_create_from_json(json.c_str());
	// A missing key and a stored -1 give the same result here.
	const long long value = data && obs_data_has_user_value(data, key) ? obs_data_get_int(data, key) : -1;
	obs_data_release(data);
	return value;
}

void DockHostTest::wheelOver(QWidget *widget, int delta, Qt::KeyboardModifiers modifiers)
{
	QWindow *window = widget->window()->windowHandle();
	ASSERT_NE(window, nullptr);
	const QPointF at = widget->mapTo(widget->window(), QPointF(widget->width() / 2.0, widget->height() / 2.0));
	QWindowSystemInterface::handleWheelEvent(window, at, window->mapToGlobal(at), QPoint(), QPoint(0, delta),
						 modifiers);
	// The wheel event may still be queued in the window system layer; flushing delivers it before
	// the caller looks at the outcome.
	QWindowSystemInterface::flushWindowSystemEvents();
	processEvents();
}

void DockHostTest::rightClickThroughWindowSystem(QWidget *widget)
{
	rightClickThroughWindowSystem(widget, widget->rect().center());
}

void DockHostTest::rightClickThroughWindowSystem(QWidget *widget, const QPoint &at)
{
	// Handling the press can run arbitrary code, even destroy the window; the guarded pointer then
	// turns null and the release is left out.
	QPointer<QWindow> window = widget->window()->windowHandle();
	const QPoint inWindow = widget->mapTo(widget->window(), at);
	QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, inWindow);
	if (window)
		QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, inWindow);
}

QStringList DockHostTest::walkMenu(const std::function<void()> &open, const QStringList &path)
{
	QStringList offered;
	int step = 0;
	int polls = 0;
	QTimer timer;
	timer.setInterval(5);
	// open may block in the menu's own event loop, so the walking is done from a timer, which
	// still fires there. Each tick looks at the topmost popup, which is the submenu once an entry
	// that has one was clicked.
	QObject::connect(&timer, &QTimer::timeout, [&] {
		auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
		if (!menu || !menu->isVisible())
			return;
		// Recorded once, before the first click, so the result lists the top menu only.
		if (step == 0 && offered.isEmpty())
			for (QAction *offer : menu->actions())
				if (offer->isVisible())
					offered << (offer->isSeparator() ? QStringLiteral("-") : offer->objectName());
		// Walked: a menu still open (the path ended on a submenu, or was empty) closes.
		if (step == path.size()) {
			QTest::keyClick(menu, Qt::Key_Escape);
			return;
		}
		QAction *entry = nullptr;
		for (QAction *offer : menu->actions())
			if (offer->objectName() == path[step])
				entry = offer;
		// A missing entry is looked for again on the next tick, as a submenu may not be up yet.
		// After 400 polls, about two seconds at 5 ms, Escape closes the menus so that a blocked
		// open can return.
		if (++polls > 400 || !entry) {
			if (polls > 400)
				QTest::keyClick(menu, Qt::Key_Escape);
			return;
		}
		++step;
		const QPoint at = menu->actionGeometry(entry).center();
		QTest::mouseMove(menu, at);
		QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
	});
	timer.start();
	open();
	processEvents();
	// An unfinished walk gives an empty list: with a path of two names and only the first found,
	// step is 1 and the entries offered are discarded.
	return step == path.size() ? offered : QStringList();
}

QStringList DockHostTest::chooseFromPanelMenu(const QStringList &path)
{
	return walkMenu(
		[&] {
			const QPoint at(5, 5);
			QContextMenuEvent event(QContextMenuEvent::Mouse, at, probe.dock->mapToGlobal(at));
			QApplication::sendEvent(probe.dock, &event);
		},
		path);
}

QStringList DockHostTest::chooseFromTileMenu(const QString &scene, const QStringList &path)
{
	const GridTile tile = probe.tile(scene);
	if (!tile.valid())
		return {};
	return walkMenu([&] { rightClickThroughWindowSystem(probe.viewport(), tile.centre()); }, path);
}

GridTile DockHostTest::keyboardTile() const
{
	return support::keyboardTile(probe.grid);
}

std::string DockHostTest::keyboardScene() const
{
	const GridTile tile = keyboardTile();
	return tile.valid() ? tile.name.toStdString() : "<none>";
}

void DockHostTest::clickTile(const GridTile &tile)
{
	ASSERT_TRUE(tile.valid());
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tile.centre());
	processEvents();
}

void DockHostTest::doubleClickTile(const GridTile &tile)
{
	ASSERT_TRUE(tile.valid());
	QTest::mouseClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tile.centre());
	// A real double click begins with a single one, so the tile gets both, and processEvents runs
	// only after the pair.
	QTest::mouseDClick(probe.viewport(), Qt::LeftButton, Qt::NoModifier, tile.centre());
	processEvents();
}

void DockHostTest::press(int key, Qt::KeyboardModifiers modifiers)
{
	QWidget *focus = QApplication::focusWidget();
	ASSERT_NE(focus, nullptr);
	QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
	processEvents();
}

// Key by key, each to whichever widget has the keyboard by then.
void DockHostTest::type(const QString &text)
{
	for (const QChar c : text) {
		QWidget *focus = QApplication::focusWidget();
		ASSERT_NE(focus, nullptr);
		QTest::keyClicks(focus, QString(c));
		processEvents();
	}
}

void DockHostTest::tabIntoGrid()
{
	// Starting on the mode box makes the grid gain focus through a real Tab key, which relies on
	// the grid coming next in the tab order.
	probe.modeCombo->setFocus(Qt::TabFocusReason);
	ASSERT_TRUE(probe.modeCombo->hasFocus());
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
	ASSERT_TRUE(keyboardTile().valid());
}

bool DockHostTest::showsKeyboardFrame(const GridTile &tile) const
{
	const QRgb highlight = probe.grid->palette().color(QPalette::Highlight).rgb();
	const QImage image = probe.viewport()->grab(tile.tile).toImage();
	// Samples one column near the left edge, leaving out six pixels at the top and bottom; a
	// single match is enough. Alpha is forced to opaque because rgb() returns an opaque colour.
	for (int y = 6; y < image.height() - 6; ++y)
		if ((image.pixel(3, y) | 0xff000000u) == highlight)
			return true;
	return false;
}

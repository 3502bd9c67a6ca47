#include "DockHostTest.hpp"

#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

const char *const moduleKey = "vantelo";

} // namespace

void DockHostTest::SetUp()
{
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
	const std::string value =
		data && obs_data_has_user_value(data, key) ? obs_data_get_string(data, key) : "<absent>";
	obs_data_release(data);
	return value;
}

long long DockHostTest::savedInt(const char *key)
{
	const std::string json = host().savedModuleData(host().currentCollection(), moduleKey);
	obs_data_t *data = obs_data_create_from_json(json.c_str());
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
	QWindowSystemInterface::flushWindowSystemEvents();
	processEvents();
}

void DockHostTest::rightClickThroughWindowSystem(QWidget *widget)
{
	QPointer<QWindow> window = widget->window()->windowHandle();
	const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
	QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at);
	if (window)
		QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at);
}

QFrame *DockHostTest::keyboardTile()
{
	auto *tile = qobject_cast<QFrame *>(QApplication::focusWidget());
	return tile && tile->objectName() == QLatin1String(WidgetName::tile) ? tile : nullptr;
}

std::string DockHostTest::keyboardScene()
{
	QFrame *tile = keyboardTile();
	return tile ? tile->toolTip().toStdString() : "<none>";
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
	probe.modeCombo->setFocus(Qt::TabFocusReason);
	ASSERT_TRUE(probe.modeCombo->hasFocus());
	ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
	ASSERT_NE(keyboardTile(), nullptr);
}

bool DockHostTest::showsKeyboardFrame(QFrame *tile)
{
	const QRgb highlight = tile->palette().color(QPalette::Highlight).rgb();
	const QImage image = tile->grab().toImage();
	for (int y = 6; y < image.height() - 6; ++y)
		if ((image.pixel(3, y) | 0xff000000u) == highlight)
			return true;
	return false;
}

#include "DockHostTest.hpp"

#include <standin/ObsStandin.hpp>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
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

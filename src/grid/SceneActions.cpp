#include "SceneActions.hpp"

#include "common/ModuleText.hpp"

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace SceneActions {

namespace {

// The key the host keeps the setting under in a scene's private settings; a scene never set is shown.
constexpr char multiviewKey[] = "show_in_multiview";

OBSDataAutoRelease privateSettings(obs_source_t *scene)
{
	OBSDataAutoRelease settings = obs_source_get_private_settings(scene);
	if (settings)
		obs_data_set_default_bool(settings, multiviewKey, true);
	return settings;
}

// A screen's name as the host shows it: its model, or "Display" and its number.
QString monitorName(const QScreen *screen, int number)
{
	QString name = screen->model().simplified();
	if (name.length() > 1 && name.endsWith(QLatin1Char('-')))
		name.chop(1);
	name = name.simplified();
	return name.isEmpty() ? moduleText("Display").arg(number) : name;
}

// Whole device pixels, even, as the host rounds them.
QString evenPixels(int length, qreal ratio)
{
	return QString::number(static_cast<int>(std::lround(length * ratio * 0.5)) * 2);
}

} // namespace

void switchTo(obs_source_t *scene)
{
	if (obs_frontend_preview_program_mode_active())
		obs_frontend_set_current_preview_scene(scene);
	else
		obs_frontend_set_current_scene(scene);
}

// The host's frontend call takes a scene to program through the current
// transition in studio mode, and leaves its preview as it is.
void transitionToProgram(obs_source_t *scene)
{
	if (obs_frontend_preview_program_mode_active())
		obs_frontend_set_current_scene(scene);
}

QStringList projectorMonitors()
{
	QStringList names;
	const QList<QScreen *> screens = QGuiApplication::screens();
	for (int i = 0; i < screens.size(); i++) {
		const QScreen *screen = screens[i];
		const QRect geometry = screen->geometry();
		const qreal ratio = screen->devicePixelRatio();
		names.append(QStringLiteral("%1: %2x%3 @ %4,%5")
				     .arg(monitorName(screen, i + 1), evenPixels(geometry.width(), ratio),
					  evenPixels(geometry.height(), ratio), QString::number(geometry.x()),
					  QString::number(geometry.y())));
	}
	return names;
}

void openProjector(obs_source_t *scene, int monitor)
{
	obs_frontend_open_projector("Scene", monitor, nullptr, obs_source_get_name(scene));
}

void takeScreenshot(obs_source_t *scene)
{
	obs_frontend_take_source_screenshot(scene);
}

void openFilters(obs_source_t *scene)
{
	obs_frontend_open_source_filters(scene);
}

Rename rename(obs_source_t *scene, const QString &typed)
{
	const QByteArray name = typed.trimmed().toUtf8();
	if (name == obs_source_get_name(scene))
		return Rename::Unchanged;
	if (name.isEmpty())
		return Rename::Empty;
	OBSSourceAutoRelease holder = obs_get_source_by_name(name.constData());
	if (holder)
		return Rename::Taken;
	obs_source_set_name(scene, name.constData());
	return Rename::Renamed;
}

bool shownInMultiview(obs_source_t *scene)
{
	OBSDataAutoRelease settings = privateSettings(scene);
	return !settings || obs_data_get_bool(settings, multiviewKey);
}

void setShownInMultiview(obs_source_t *scene, bool shown)
{
	OBSDataAutoRelease settings = privateSettings(scene);
	if (settings)
		obs_data_set_bool(settings, multiviewKey, shown);
}

} // namespace SceneActions

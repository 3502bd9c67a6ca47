/*
 * Gathers one snapshot of the running host as a JSON object by asking the host, the widgets on
 * screen and standin's records of drawing and logging. capture() looks up the panel's widgets once
 * as a probe, hands that to the helpers that describe the view, the panel and the tiles, and
 * stores each helper's result under its own key. Nothing is kept between calls, and scenes are
 * read through borrowed pointers that are not released here. Because widgets are read directly, it
 * has to run on the user-interface thread. Something absent mostly shows as null, so a reader can
 * tell it from an empty or false value.
 */
#include "StateDump.hpp"

#include <WidgetNames.hpp>

#include "PanelProbe.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>
#include <support/PanelPieces.hpp>

#include <util/config-file.h>

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollBar>

#include <set>
#include <string>

namespace StateDump {

namespace {

// A null pointer becomes an empty string, so the JSON field is still a string.
QString text(const char *value)
{
	return QString::fromUtf8(value ? value : "");
}

QJsonValue sceneRef(obs_source_t *scene)
{
	// The preview takes this path outside studio mode, where the host has no preview scene.
	if (!scene)
		return QJsonValue::Null;
	return QJsonObject{{"uuid", text(obs_source_get_uuid(scene))}, {"name", text(obs_source_get_name(scene))}};
}

QJsonObject geometry(const QRect &rect)
{
	return QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

QJsonArray scenes(standin::Host &host)
{
	QJsonArray list;
	for (obs_source_t *scene : host.scenes()) {
		// The counts are cast to qint64 so that they match one QJsonValue constructor whatever
		// integer type the calls return.
		list.append(QJsonObject{{"uuid", text(obs_source_get_uuid(scene))},
					{"name", text(obs_source_get_name(scene))},
					{"references", qint64(standin::refCount(scene))},
					{"pluginReferences", qint64(standin::clientRefCount(scene))},
					{"showing", qint64(standin::showingCount(scene))}});
	}
	return list;
}

// Which of the three view-mode entries is checked, and what is on screen.
QJsonObject view(const PanelProbe &probe)
{
	QString shown = QStringLiteral("none");
	const std::pair<const char *, const char *> entries[] = {{"actionSceneListMode", "list"},
								 {"actionSceneGridMode", "grid"},
								 {WidgetName::livePreviewAction, "live"}};
	// There is no break, so if several entries are checked the last one wins: list and live both
	// checked gives "live". "none" stays when no entry exists or none is checked.
	for (const auto &[objectName, name] : entries) {
		QAction *entry = probe.action(objectName);
		if (entry && entry->isChecked())
			shown = QString::fromLatin1(name);
	}
	return QJsonObject{{"checked", shown},
			   {"listVisible", probe.sceneList && probe.sceneList->isVisible()},
			   {"panelVisible", probe.panel && probe.panel->isVisible()},
			   {"liveEntry", probe.action(WidgetName::livePreviewAction) != nullptr}};
}

QJsonValue comboChoice(const QComboBox *combo)
{
	// A combo box without a selection has index -1, which is reported like a missing combo.
	if (!combo || combo->currentIndex() < 0)
		return QJsonValue::Null;
	return QJsonObject{{"index", combo->currentIndex()},
			   {"text", combo->currentText()},
			   {"data", QJsonValue::fromVariant(combo->currentData())},
			   {"visible", combo->isVisible()}};
}

const char *modeName(int mode)
{
	// The numbers are the item data of the mode combo, not its row. Without a selection the data
	// converts to 0 and reads "program"; panel() then has null under "modeCombo", which tells the
	// two cases apart.
	switch (mode) {
	case 0:
		return "program";
	case 1:
		return "preview";
	case 2:
		return "fixed";
	case 3:
		return "all";
	default:
		return "unknown";
	}
}

QJsonObject panel(const PanelProbe &probe)
{
	// The lines below use the combos, the label and the grid without checking them, relying on
	// found(). Only the preview is checked separately.
	if (!probe.found())
		return QJsonObject{{"found", false}};
	QJsonObject result{{"found", true}, {"visible", probe.panel->isVisible()}};
	result["mode"] = QString::fromLatin1(modeName(probe.modeCombo->currentData().toInt()));
	result["modeCombo"] = comboChoice(probe.modeCombo);
	result["fixedScene"] = comboChoice(probe.fixedCombo);
	result["status"] = QJsonObject{{"text", probe.statusLabel->text()},
				       {"tooltip", probe.statusLabel->toolTip()},
				       {"visible", probe.statusLabel->isVisible()}};
	result["grid"] = QJsonObject{{"visible", probe.grid->isVisible()},
				     {"tooltip", probe.grid->toolTip()},
				     {"scroll", probe.grid->verticalScrollBar()->value()},
				     {"scrollMaximum", probe.grid->verticalScrollBar()->maximum()},
				     {"viewport", geometry(probe.grid->viewport()->rect())}};
	result["preview"] = QJsonObject{{"visible", probe.preview && probe.preview->isVisible()},
					{"rendering", support::rendering(probe.preview)}};
	return result;
}

// The state line the tile paints, in its frame's colour: one of the marks, or
// the neutral text of en-US; empty when it paints none of them (another
// locale's neutral text).
QString paintedMark(QListView *grid, const support::GridTile &tile, QRgb frame)
{
	// The first match is returned, so the combined mark is tried before the two marks it is made
	// of.
	for (const char *mark : {"PROGRAM / PREVIEW", "PROGRAM", "PREVIEW", "Scene"})
		if (support::paintsStateLine(grid, tile, QString::fromLatin1(mark), frame))
			return QString::fromLatin1(mark);
	return QString();
}

// Each tile as it is on screen: where it is, what a screen reader hears, and,
// wholly in view, the colour its frame is painted in and its state line;
// "rendering" when the renderer's last frame drew its scene's picture.
QJsonArray tiles(standin::Host &host, const PanelProbe &probe)
{
	QJsonArray list;
	if (!probe.grid)
		return list;
	// Pictures are matched to tiles by scene name, the only key used from both sides.
	std::set<std::string> drawn;
	for (const standin::DrawRecord &picture : standin::offscreenPictures())
		drawn.insert(picture.sourceName);
	const QRect view = probe.grid->viewport()->rect();
	for (const support::GridTile &tile : probe.tiles()) {
		// Null when the host has no scene of that name; the tile is still listed, with an empty
		// uuid.
		obs_source_t *scene = host.scene(tile.name.toStdString());
		QJsonObject entry{
			{"uuid", scene ? text(obs_source_get_uuid(scene)) : QString()},
			{"name", tile.name},
			{"spoken", support::spokenName(probe.grid, tile)},
			{"geometry", geometry(tile.tile)},
			{"inView", view.intersects(tile.tile)},
			{"rendering", drawn.count(tile.name.toStdString()) > 0},
			{"colour", QJsonValue::Null},
			{"mark", QJsonValue::Null},
		};
		// Stricter than "inView": in a viewport 200 high, a tile at y 150 with height 100
		// intersects it but is not contained, so "inView" is true while colour and mark stay null.
		if (view.contains(tile.tile)) {
			const QRgb frame = support::frameColour(probe.grid, tile);
			// name() gives "#rrggbb" without alpha, so 0xFFFF0000 becomes "#ff0000".
			entry["colour"] = QColor::fromRgb(frame).name();
			entry["mark"] = paintedMark(probe.grid, tile, frame);
		}
		list.append(entry);
	}
	return list;
}

// The plug-in's displays; the host's own program and preview views are listed apart.
QJsonObject displays(long framesPresented)
{
	QJsonArray plugin, hostOwned;
	for (const standin::DisplayInfo &info : standin::displays()) {
		// Finds only widgets of this process; a display whose window id matches none is listed
		// with the plug-in's.
		QWidget *widget = QWidget::find(static_cast<WId>(info.windowId));
		const bool ofHost = widget && (widget->objectName() == QLatin1String("programView") ||
					       widget->objectName() == QLatin1String("previewView"));
		QJsonObject entry{{"width", qint64(info.width)},
				  {"height", qint64(info.height)},
				  {"enabled", info.enabled},
				  {"framesRendered", qint64(info.framesRendered)},
				  {"scene", QString::fromStdString(info.lastDraw.sourceName)},
				  {"program", info.lastDraw.drewMainTexture}};
		(ofHost ? hostOwned : plugin).append(entry);
	}
	// The totals leave the host's views out: two host views and three plug-in displays, one of
	// them disabled, give count 3 and enabled 2.
	return QJsonObject{
		{"count", plugin.size()},
		{"enabled", int(std::count_if(plugin.begin(), plugin.end(),
					      [](const QJsonValue &v) { return v.toObject()["enabled"].toBool(); }))},
		{"list", plugin},
		{"host", hostOwned},
		{"framesPresented", qint64(framesPresented)}};
}

// The pictures the plug-in drew off screen in its last draw, each with the
// place its scene was fitted into.
QJsonObject offscreen()
{
	QJsonArray pictures;
	for (const standin::DrawRecord &picture : standin::offscreenPictures())
		pictures.append(QJsonObject{{"x", picture.viewportX},
					    {"y", picture.viewportY},
					    {"width", picture.viewportWidth},
					    {"height", picture.viewportHeight},
					    {"scene", QString::fromStdString(picture.sourceName)}});
	return QJsonObject{{"count", pictures.size()}, {"list", pictures}};
}

QJsonValue savedModuleData(standin::Host &host)
{
	// This is what was last written to the collection file, so changes the plug-in has not saved
	// yet do not appear.
	const std::string json = host.savedModuleData(host.currentCollection(), "vantelo");
	if (json.empty())
		return QJsonValue::Null;
	// Text that is not a JSON object yields an empty object, while null means nothing was saved.
	return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

QJsonValue preference(standin::Host &host)
{
	config_t *config = host.userConfig();
	// Asks for a value the user configuration really holds, since config_get_bool alone would also
	// return a default. Null thus means never stored, and false means stored as off.
	if (!config || !config_has_user_value(config, "Vantelo", "LivePreview"))
		return QJsonValue::Null;
	return config_get_bool(config, "Vantelo", "LivePreview");
}

QJsonArray log()
{
	QJsonArray lines;
	for (const standin::LogLine &line : standin::logLines())
		lines.append(QString::fromStdString(line.text));
	return lines;
}

} // namespace

QJsonObject capture(standin::Host &host)
{
	// One probe serves view, panel and tiles, so all three describe the same widgets.
	const PanelProbe probe = PanelProbe::find(host.mainWindow());
	QJsonObject dump;
	dump["collection"] = QString::fromStdString(host.currentCollection());
	dump["collections"] = QJsonArray::fromStringList([&]() {
		QStringList names;
		for (const std::string &name : host.collections())
			names.append(QString::fromStdString(name));
		return names;
	}());
	dump["moduleLoaded"] = host.moduleLoaded();
	dump["scenes"] = scenes(host);
	dump["program"] = sceneRef(host.programScene());
	dump["preview"] = sceneRef(host.previewScene());
	dump["studioMode"] = host.studioMode();
	dump["view"] = view(probe);
	dump["panel"] = panel(probe);
	dump["tiles"] = tiles(host, probe);
	dump["displays"] = displays(host.framesPresented());
	dump["offscreen"] = offscreen();
	dump["savedModuleData"] = savedModuleData(host);
	dump["preference"] = preference(host);
	// Without a main window the key is left out rather than set to null.
	if (QMainWindow *window = host.mainWindow())
		dump["window"] = QJsonObject{{"width", window->width()}, {"height", window->height()}};
	// Read last, so that lines logged while the entries above were gathered are included.
	dump["log"] = log();
	return dump;
}

} // namespace StateDump

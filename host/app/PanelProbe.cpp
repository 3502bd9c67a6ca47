#include "PanelProbe.hpp"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

bool isPreviewSurface(const QWidget *widget)
{
	return widget && widget->testAttribute(Qt::WA_PaintOnScreen);
}

namespace {

template <typename T> QList<T *> directChildren(QWidget *parent)
{
	return parent->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
}

// The widget placed right after `list` in its parent's layout.
QWidget *widgetAfter(QWidget *list)
{
	QWidget *container = list ? list->parentWidget() : nullptr;
	QLayout *layout = container ? container->layout() : nullptr;
	if (!layout)
		return nullptr;
	const int at = layout->indexOf(list);
	QLayoutItem *next = at >= 0 ? layout->itemAt(at + 1) : nullptr;
	return next ? next->widget() : nullptr;
}

} // namespace

PanelProbe PanelProbe::find(QMainWindow *window)
{
	PanelProbe probe;
	probe.window = window;
	if (!window)
		return probe;
	probe.sceneList = window->findChild<QListWidget *>(QStringLiteral("scenes"));
	QWidget *candidate = widgetAfter(probe.sceneList);
	if (!candidate)
		return probe;
	const QList<QComboBox *> combos = directChildren<QComboBox>(candidate);
	if (combos.size() < 2)
		return probe;
	probe.panel = candidate;
	probe.modeCombo = combos.at(0);
	probe.fixedCombo = combos.at(1);
	for (QWidget *child : directChildren<QWidget>(candidate)) {
		if (isPreviewSurface(child))
			probe.preview = child;
	}
	probe.scrollArea = candidate->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
	probe.statusLabel = candidate->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
	return probe;
}

std::vector<TileParts> PanelProbe::tiles() const
{
	std::vector<TileParts> result;
	if (!panel)
		return result;
	for (QFrame *frame : panel->findChildren<QFrame *>(QStringLiteral("sceneTile"))) {
		TileParts parts;
		parts.tile = frame;
		for (QWidget *child : directChildren<QWidget>(frame)) {
			if (isPreviewSurface(child))
				parts.surface = child;
		}
		parts.mark = frame->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
		parts.name = frame->findChild<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
		parts.fullName = frame->toolTip();
		result.push_back(parts);
	}
	std::sort(result.begin(), result.end(), [](const TileParts &a, const TileParts &b) {
		const QPoint pa = a.tile->pos(), pb = b.tile->pos();
		return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
	});
	return result;
}

TileParts PanelProbe::tile(const QString &name) const
{
	for (const TileParts &parts : tiles()) {
		if (parts.fullName == name)
			return parts;
	}
	return {};
}

QAction *PanelProbe::action(const char *objectName) const
{
	if (!window)
		return nullptr;
	const QString name = QString::fromLatin1(objectName);
	// The plug-in's entry belongs to its own object; the view-mode menu holds it.
	if (auto *menu = window->findChild<QMenu *>(QStringLiteral("sceneListModeMenu"))) {
		for (QAction *entry : menu->actions()) {
			if (entry->objectName() == name)
				return entry;
		}
	}
	return window->findChild<QAction *>(name);
}

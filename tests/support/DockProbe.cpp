/*
 * Collects the panel's widgets into a probe and answers questions about the tiles in its grid.
 * find() fills the pointers, and the other methods start from them, looking up tiles and layout
 * afresh on each call. The free functions at the end fetch the parts of a single tile.
 */
#include "DockProbe.hpp"

#include <support/PanelPieces.hpp>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <iterator>

DockProbe DockProbe::find(QWidget *root, const QString &modeName, const QString &fixedName)
{
	DockProbe probe;
	probe.dock = root->objectName() == QLatin1String(WidgetName::panel)
			     ? root
			     : support::panelPiece<QWidget>(root, WidgetName::panel);
	if (!probe.dock)
		return probe;
	// The selectors count as found only with the names a screen reader gives them.
	auto *mode = support::panelPiece<QComboBox>(probe.dock, WidgetName::modeBox);
	// A missing or differently named mode box empties the whole probe, whereas a mismatch of the
	// fixed-scene box below leaves just that pointer null.
	if (!mode || mode->accessibleName() != modeName) {
		probe.dock = nullptr;
		return probe;
	}
	probe.modeCombo = mode;
	auto *fixed = support::panelPiece<QComboBox>(probe.dock, WidgetName::fixedSceneBox);
	if (fixed && fixed->accessibleName() == fixedName)
		probe.fixedCombo = fixed;
	probe.preview = support::panelPiece<QWidget>(probe.dock, WidgetName::singlePreview);
	probe.scrollArea = support::panelPiece<QScrollArea>(probe.dock, WidgetName::grid);
	probe.statusLabel = support::panelPiece<QLabel>(probe.dock, WidgetName::status);
	probe.filterField = support::panelPiece<QLineEdit>(probe.dock, WidgetName::filter);
	return probe;
}

bool DockProbe::complete() const
{
	return dock && modeCombo && fixedCombo && preview && scrollArea && statusLabel && filterField;
}

std::vector<QFrame *> DockProbe::tiles() const
{
	if (!dock)
		return {};
	// A tile the grid has let go of (out of its layout, hidden, waiting for the
	// event loop to delete it) is no tile of the grid any more.
	const QList<QFrame *> found = dock->findChildren<QFrame *>(QLatin1String(WidgetName::tile));
	// Without a grid layout the filter below rejects every frame, so the result is empty.
	QGridLayout *layout = grid();
	std::vector<QFrame *> ordered;
	std::copy_if(found.begin(), found.end(), std::back_inserter(ordered),
		     [layout](QFrame *tile) { return layout && layout->indexOf(tile) >= 0; });
	// Sorts by y, then x: tiles at (200,0), (0,150) and (0,0) come out as (0,0), (200,0), (0,150).
	std::sort(ordered.begin(), ordered.end(), [](QFrame *a, QFrame *b) {
		const QPoint pa = a->pos(), pb = b->pos();
		return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
	});
	return ordered;
}

QFrame *DockProbe::tile(const QString &sceneName) const
{
	// If several tiles share the tooltip, the first in reading order is returned.
	for (QFrame *candidate : tiles()) {
		if (candidate->toolTip() == sceneName)
			return candidate;
	}
	return nullptr;
}

QGridLayout *DockProbe::grid() const
{
	return scrollArea && scrollArea->widget() ? qobject_cast<QGridLayout *>(scrollArea->widget()->layout())
						  : nullptr;
}

// Needs a non-null scroll area with the tile inside its viewport. Scrolling is included: a tile at
// y 300 in contents scrolled down by 400 is reported at y -100.
QRect DockProbe::inViewport(QFrame *tile) const
{
	QWidget *viewport = scrollArea->viewport();
	return QRect(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
}

bool DockProbe::intersectsView(QFrame *tile) const
{
	// A partial overlap is enough; the tile need not be wholly visible.
	return scrollArea->viewport()->rect().intersects(inViewport(tile));
}

QWidget *tileSurface(QFrame *tile)
{
	return support::panelPiece<QWidget>(tile, WidgetName::tilePreview);
}

QLabel *tileState(QFrame *tile)
{
	return support::panelPiece<QLabel>(tile, WidgetName::tileState);
}

QPushButton *tileName(QFrame *tile)
{
	return support::panelPiece<QPushButton>(tile, WidgetName::tileName);
}

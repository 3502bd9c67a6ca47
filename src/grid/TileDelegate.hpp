#pragma once

#include "TileLayout.hpp"

#include <QAbstractItemDelegate>
#include <QPersistentModelIndex>

class TilePictures;

// Paints a scene's tile: its live picture letter-boxed on the preview
// background, the frame in its state's colour, the state line, the elided
// name, and the keyboard's dashed frame on the current tile while the grid
// has the keyboard, or on the tile that the filter's Enter acts on.
class TileDelegate : public QAbstractItemDelegate {
public:
	explicit TileDelegate(const TilePictures &pictures, QObject *parent = nullptr);

	void setLayout(const TileLayout &newLayout) { layout = newLayout; }
	const TileLayout &tileLayout() const { return layout; }
	// The tile that shows the keyboard's frame without having the keyboard.
	void setFramed(const QModelIndex &index) { framed = index; }
	QModelIndex framedIndex() const { return framed; }
	// Whether the view's keyboard tile shows its frame: after the keyboard
	// reached the grid or moved in it, not after a click.
	void setFocusFrameShown(bool shown) { focusFrameShown = shown; }

	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

	// The state line's text and colour.
	struct Mark {
		QString text;
		QColor colour;
	};
	static Mark markOf(bool program, bool preview);

private:
	void paintPicture(QPainter *painter, const QRect &place, const QModelIndex &index) const;

	const TilePictures &pictures;
	TileLayout layout;
	QPersistentModelIndex framed;
	bool focusFrameShown = false;
};

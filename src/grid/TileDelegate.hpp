#pragma once

#include "TileLayout.hpp"

#include <QAbstractItemDelegate>
#include <QImage>
#include <QPersistentModelIndex>
#include <QRegion>

#include <functional>
#include <vector>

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
	// The region the view repaints now, in its viewport: a tile whose part of it
	// lies inside its picture (a new picture arrived) paints only the picture.
	void setRepaintedRegion(const QRegion &region) { repainted = region; }

	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

	// The name's editor, over the tile's name: its text, when committed, goes
	// to `onRenamed` with the scene's UUID; the model is never written.
	QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
			      const QModelIndex &index) const override;
	void setEditorData(QWidget *editor, const QModelIndex &index) const override;
	void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
	void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
				  const QModelIndex &index) const override;
	std::function<void(const QString &uuid, const QString &typed)> onRenamed;
	// The editor's keys: Enter commits, Escape cancels; losing the keyboard commits.
	bool eventFilter(QObject *watched, QEvent *event) override;

	// A tile hidden in the panel, and not live, is painted at this opacity.
	static constexpr qreal hiddenOpacity = 0.4;

	// The state line's text and colour.
	struct Mark {
		QString text;
		QColor colour;
	};
	static Mark markOf(bool program, bool preview);
	// The state line of a tile hidden in the panel, or not.
	static Mark markOf(bool program, bool preview, bool hidden);

private:
	void paintPicture(QPainter *painter, const QRect &place, const QModelIndex &index) const;
	void paintFrame(QPainter *painter, const QRect &tile, const QColor &colour) const;

	// A frame as the painter strokes it on a clear image of the tile's size,
	// for each colour: drawn again where the painter moves by whole pixels.
	// Only its pieces are kept and drawn, each a band of a few rows, which
	// hold every pixel of the image that is not clear.
	struct Piece {
		QPoint at; // in the tile
		QImage image;
	};
	struct Frame {
		QSize size;
		QRgb colour;
		std::vector<Piece> pieces;
	};
	static Frame makeFrame(const QSize &size, const QColor &colour);
	mutable std::vector<Frame> frames;

	const TilePictures &pictures;
	TileLayout layout;
	QPersistentModelIndex framed;
	bool focusFrameShown = false;
	QRegion repainted;
};

#include "TileDelegate.hpp"
#include "SceneModel.hpp"
#include "TilePictures.hpp"

#include "common/ModuleText.hpp"
#include "common/WidgetNames.hpp"
#include "preview/FittedDrawing.hpp"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include <algorithm>
#include <cmath>

TileDelegate::TileDelegate(const TilePictures &pictures, QObject *parent)
	: QAbstractItemDelegate(parent), pictures(pictures)
{
}

// Program wins over preview for the colour; only the neutral text is translated.
TileDelegate::Mark TileDelegate::markOf(bool program, bool preview)
{
	static const QColor red(0xe5, 0x53, 0x53), green(0x40, 0xbd, 0x78), grey(0x73, 0x77, 0x80);
	if (program && preview)
		return {QStringLiteral("PROGRAM / PREVIEW"), red};
	if (program)
		return {QStringLiteral("PROGRAM"), red};
	if (preview)
		return {QStringLiteral("PREVIEW"), green};
	return {moduleText("Scene"), grey};
}

// A hidden tile says so; the neutral word gives way to it, a live state keeps its own.
TileDelegate::Mark TileDelegate::markOf(bool program, bool preview, bool hidden)
{
	Mark mark = markOf(program, preview);
	if (hidden)
		mark.text = program || preview ? mark.text + QStringLiteral(" · ") + moduleText("HiddenMark")
					       : moduleText("HiddenMark");
	return mark;
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
	return layout.cell;
}

// Until the first picture comes, the background; a picture of the size before
// a resize is stretched until the next one comes.
void TileDelegate::paintPicture(QPainter *painter, const QRect &place, const QModelIndex &index) const
{
	const QImage *picture = pictures.picture(index.data(SceneModel::UuidRole).toString());
	if (picture)
		painter->drawImage(QRectF(place), *picture);
	else
		painter->fillRect(place, QColor::fromRgba(previewBackground));
}

namespace {

// The rounded frame inside the tile's rectangle, in the mark's colour.
void strokeFrame(QPainter *painter, const QRect &tile, const QColor &colour)
{
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setPen(QPen(colour, TileLayout::border));
	painter->setBrush(Qt::NoBrush);
	painter->drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), 4, 4);
	painter->setRenderHint(QPainter::Antialiasing, false);
}

// Whether the painter draws on whole device pixels, moved but not scaled, turned or moved by a fraction.
bool onWholePixels(const QPainter *painter)
{
	const QTransform &transform = painter->deviceTransform();
	return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
	       transform.dy() == std::floor(transform.dy());
}

// The rows of an image drawn at once: Qt's raster engine hands an image taller
// than a hundred rows or so to its worker threads, which costs the thread that
// waits for them more than the drawing.
constexpr int piecesRows = 64;

// The rows of `band`, in pieces of at most piecesRows rows.
void addBand(std::vector<QRect> &pieces, const QRect &band)
{
	for (int top = band.top(); top <= band.bottom(); top += piecesRows)
		pieces.push_back(QRect(band.left(), top, band.width(), std::min(piecesRows, band.bottom() + 1 - top)));
}

// Whether every pixel of the image in `area` is clear.
bool clearIn(const QImage &image, const QRect &area)
{
	for (int y = area.top(); y <= area.bottom(); y++) {
		const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + area.left();
		QRgb any = 0;
		for (int x = 0; x < area.width(); x++)
			any |= line[x];
		if (any != 0)
			return false;
	}
	return true;
}

} // namespace

// The pieces: the top and bottom rows with the rounded corners, then the
// straight left and right sides between them, when the rest of the image is
// clear; otherwise the whole image.
TileDelegate::Frame TileDelegate::makeFrame(const QSize &size, const QColor &colour)
{
	QImage image(size, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	QPainter onImage(&image);
	strokeFrame(&onImage, QRect(QPoint(0, 0), size), colour);
	onImage.end();

	const int corner = TileLayout::border + 5; // the corner's radius and the pen's outer half
	const int edge = TileLayout::border + 1;
	const QRect inside(edge, corner, size.width() - 2 * edge, size.height() - 2 * corner);
	std::vector<QRect> bands;
	if (inside.isEmpty() || !clearIn(image, inside)) {
		addBand(bands, image.rect());
	} else {
		addBand(bands, QRect(0, 0, size.width(), corner));
		addBand(bands, QRect(0, size.height() - corner, size.width(), corner));
		addBand(bands, QRect(0, corner, edge, inside.height()));
		addBand(bands, QRect(size.width() - edge, corner, edge, inside.height()));
	}
	Frame frame{size, colour.rgba(), {}};
	for (const QRect &band : bands)
		frame.pieces.push_back({band.topLeft(), image.copy(band)});
	return frame;
}

// Stroking the antialiased rounded frame was most of a tile's painting; the
// same frame is kept as an image for each size and colour and drawn again,
// which gives the same pixels where the painter maps the tile to whole device
// pixels. Anywhere else (a scaled painter, a screen of a fractional or higher
// pixel ratio) the frame is stroked as it is.
void TileDelegate::paintFrame(QPainter *painter, const QRect &tile, const QColor &colour) const
{
	const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
	if (!onWholePixels(painter) || ratio != 1.0 || tile.isEmpty()) {
		strokeFrame(painter, tile, colour);
		return;
	}
	const QRgb rgba = colour.rgba();
	auto found = std::find_if(frames.begin(), frames.end(), [&](const Frame &frame) {
		return frame.size == tile.size() && frame.colour == rgba;
	});
	if (found == frames.end()) {
		// A new size lets the frames of the old one go.
		frames.erase(std::remove_if(frames.begin(), frames.end(),
					    [&](const Frame &frame) { return frame.size != tile.size(); }),
			     frames.end());
		frames.push_back(makeFrame(tile.size(), colour));
		found = frames.end() - 1;
	}
	for (const Piece &piece : found->pieces)
		painter->drawImage(tile.topLeft() + piece.at, piece.image);
}

void TileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
	const QRect cell = option.rect;
	const QRect picture = layout.picture(cell);
	// A new picture, the most frequent repaint: only the hidden mark is asked for, not the others.
	const bool hidden = index.data(SceneModel::HiddenRole).toBool();
	if (!repainted.isEmpty() && picture.contains(repainted.intersected(cell).boundingRect())) {
		const qreal opacity = painter->opacity();
		if (hidden && !index.data(SceneModel::ProgramRole).toBool() &&
		    !index.data(SceneModel::PreviewRole).toBool())
			painter->setOpacity(opacity * hiddenOpacity);
		paintPicture(painter, picture, index);
		painter->setOpacity(opacity);
		return;
	}
	const bool program = index.data(SceneModel::ProgramRole).toBool();
	const bool preview = index.data(SceneModel::PreviewRole).toBool();
	const bool dimmed = hidden && !program && !preview;
	const Mark mark = markOf(program, preview, hidden);
	painter->save();
	if (dimmed)
		painter->setOpacity(painter->opacity() * hiddenOpacity);
	paintFrame(painter, layout.tile(cell), mark.colour);
	paintPicture(painter, picture, index);

	QFont bold = option.font;
	bold.setBold(true);
	painter->setFont(bold);
	painter->setPen(mark.colour);
	painter->drawText(layout.stateLine(cell), Qt::AlignCenter, mark.text);

	// Always from the full name, so elision never starts from a shortened text.
	const QRect nameRect = layout.name(cell);
	painter->setFont(option.font);
	painter->setPen(option.palette.color(QPalette::WindowText));
	const QString name = index.data(Qt::DisplayRole).toString();
	painter->drawText(nameRect, Qt::AlignCenter,
			  option.fontMetrics.elidedText(name, Qt::ElideMiddle, nameRect.width()));

	// The keyboard's tile: a dashed frame in the theme's highlight colour inside
	// the state border, unlike the solid red and green marks; never dimmed.
	painter->setOpacity(1.0);
	const bool keyboard =
		(focusFrameShown && (option.state & QStyle::State_HasFocus)) || (framed.isValid() && framed == index);
	if (keyboard) {
		painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2, Qt::DashLine));
		painter->drawRect(QRectF(layout.tile(cell)).adjusted(3, 3, -3, -3));
	}
	painter->restore();
}

/* ---- Renaming: an editor over the name --------------------------------------- */

QWidget *TileDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
	auto *editor = new QLineEdit(parent);
	editor->setObjectName(QLatin1String(WidgetName::renameField));
	editor->setAccessibleName(moduleText("RenameScene"));
	editor->setAlignment(Qt::AlignCenter);
	return editor;
}

void TileDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
	auto *field = static_cast<QLineEdit *>(editor);
	field->setText(index.data(Qt::DisplayRole).toString());
	field->selectAll();
}

void TileDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
	if (onRenamed)
		onRenamed(index.data(SceneModel::UuidRole).toString(), static_cast<QLineEdit *>(editor)->text());
}

namespace {

// Commits (or not) and closes on the next turn of the event loop, outside the
// editor's own event, which the view's closing deletes the editor after.
void finishEditing(TileDelegate *delegate, QLineEdit *editor, bool commit)
{
	QPointer<QLineEdit> held(editor);
	QMetaObject::invokeMethod(
		delegate,
		[delegate, held, commit] {
			if (!held)
				return;
			if (commit)
				emit delegate->commitData(held);
			emit delegate->closeEditor(held, commit ? QAbstractItemDelegate::NoHint
								: QAbstractItemDelegate::RevertModelCache);
		},
		Qt::QueuedConnection);
}

} // namespace

bool TileDelegate::eventFilter(QObject *watched, QEvent *event)
{
	auto *editor = qobject_cast<QLineEdit *>(watched);
	if (!editor || editor->objectName() != QLatin1String(WidgetName::renameField))
		return QAbstractItemDelegate::eventFilter(watched, event);
	if (event->type() == QEvent::KeyPress) {
		const int key = static_cast<QKeyEvent *>(event)->key();
		if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
			finishEditing(this, editor, key != Qt::Key_Escape);
			return true;
		}
	} else if (event->type() == QEvent::FocusOut) {
		// A popup (the editor's own menu) or another window takes the keyboard only for a while.
		const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
		if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
			finishEditing(this, editor, true);
	}
	return QAbstractItemDelegate::eventFilter(watched, event);
}

// Over the name, as tall as the editor needs, within the tile.
void TileDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
	const QRect tile = layout.tile(option.rect);
	QRect place = layout.name(option.rect);
	const int height = std::max(place.height(), editor->sizeHint().height());
	place.setTop(std::max(tile.top(), place.center().y() - height / 2));
	place.setHeight(std::min(height, tile.bottom() + 1 - place.top()));
	editor->setGeometry(place);
}

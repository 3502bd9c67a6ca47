#include "TileDelegate.hpp"
#include "SceneModel.hpp"
#include "TilePictures.hpp"

#include "common/ModuleText.hpp"
#include "preview/FittedDrawing.hpp"

#include <QPainter>
#include <QStyle>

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

void TileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
	const QRect cell = option.rect;
	const Mark mark =
		markOf(index.data(SceneModel::ProgramRole).toBool(), index.data(SceneModel::PreviewRole).toBool());
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing, true);

	const QRectF frame = QRectF(layout.tile(cell)).adjusted(1, 1, -1, -1);
	painter->setPen(QPen(mark.colour, TileLayout::border));
	painter->setBrush(Qt::NoBrush);
	painter->drawRoundedRect(frame, 4, 4);

	painter->setRenderHint(QPainter::Antialiasing, false);
	paintPicture(painter, layout.picture(cell), index);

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
	// the state border, unlike the solid red and green marks.
	const bool keyboard =
		(focusFrameShown && (option.state & QStyle::State_HasFocus)) || (framed.isValid() && framed == index);
	if (keyboard) {
		painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2, Qt::DashLine));
		painter->drawRect(QRectF(layout.tile(cell)).adjusted(3, 3, -3, -3));
	}
	painter->restore();
}

/*
 * Shows a line of text while a click does not switch scenes, with a padlock beside it when
 * switching is locked. setAction derives everything from one text: label, accessible name,
 * tooltip, and whether the widget shows at all.
 */
#include "ClickMark.hpp"

#include "common/ModuleText.hpp"
#include "common/WidgetNames.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// A padlock in the text's colour, drawn rather than taken from a font or a
// theme, which may have none.
QPixmap padlock(int height, const QColor &colour, qreal ratio)
{
	const int width = height * 3 / 4;
	// The pixmap is sized in device pixels but painted in logical ones: at height 16 and ratio 2
	// it holds 24 by 32 pixels, drawn on as 12 by 16.
	QPixmap pixmap(QSize(width, height) * ratio);
	pixmap.setDevicePixelRatio(ratio);
	pixmap.fill(Qt::transparent);
	QPainter painter(&pixmap);
	painter.setRenderHint(QPainter::Antialiasing, true);
	const qreal pen = std::max(1.5, height / 8.0);
	painter.setPen(QPen(colour, pen));
	const QRectF shackle(width * 0.22, pen / 2, width * 0.56, height * 0.6);
	// Qt counts arc angles in sixteenths of a degree: this is the upper half, from the right end
	// over to the left.
	painter.drawArc(shackle, 0, 180 * 16);
	painter.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), height * 0.45));
	painter.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), height * 0.45));
	painter.setPen(Qt::NoPen);
	painter.setBrush(colour);
	painter.drawRoundedRect(QRectF(0, height * 0.45, width, height * 0.55), 1.5, 1.5);
	return pixmap;
}

} // namespace

ClickMark::ClickMark(QWidget *parent) : QWidget(parent)
{
	setObjectName(QLatin1String(WidgetName::clickMark));
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(2, 0, 2, 0);
	layout->setSpacing(4);
	icon = new QLabel(this);
	label = new QLabel(this);
	// Ignoring the text's width keeps a long translation from forcing the panel wider.
	label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
	layout->addWidget(icon, 0);
	layout->addWidget(label, 1);
	setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
	hide();
}

void ClickMark::setAction(ClickAction action)
{
	const bool locked = action == ClickAction::Locked;
	const QString text = locked                               ? moduleText("LockMark")
			     : action == ClickAction::DoubleClick ? moduleText("DoubleClickMark")
								  : QString();
	label->setText(text);
	setAccessibleName(text);
	setToolTip(text);
	if (locked) {
		const int height = fontMetrics().height() - 2;
		icon->setPixmap(padlock(height, palette().color(QPalette::WindowText), devicePixelRatioF()));
	}
	icon->setVisible(locked);
	setVisible(!text.isEmpty());
}

QString ClickMark::text() const
{
	// isHidden asks about the mark itself; isVisible would also be false while a parent is not
	// shown, and SceneGrid reads this text right after setAction.
	return isHidden() ? QString() : label->text();
}

#include "SceneTile.hpp"
#include "common/WidgetNames.hpp"

#include "common/ModuleText.hpp"
#include "preview/PreviewSurface.hpp"

#include <QFontMetrics>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct TileMark {
	QString text;
	const char *colour;
	const char *spokenKey; // what a screen reader hears: the name and the state
};

// Program wins over preview for the colour; only the neutral text is translated.
TileMark tileMark(bool isProgram, bool isPreview)
{
	if (isProgram && isPreview)
		return {QStringLiteral("PROGRAM / PREVIEW"), "#e55353", "SpokenProgramPreview"};
	if (isProgram)
		return {QStringLiteral("PROGRAM"), "#e55353", "SpokenProgram"};
	if (isPreview)
		return {QStringLiteral("PREVIEW"), "#40bd78", "SpokenPreview"};
	return {moduleText("Scene"), "#737780", nullptr};
}

void setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
	if (widget->styleSheet() != sheet)
		widget->setStyleSheet(sheet);
}

} // namespace

SceneTile::SceneTile(const QString &uuid, const std::function<void(const QString &)> &onActivate, QWidget *parent)
	: QFrame(parent), uuid(uuid)
{
	setObjectName(QLatin1String(WidgetName::tile));
	setMinimumWidth(minWidth);
	// A tile hidden because it is partly out of view keeps its place in the grid.
	QSizePolicy policy = sizePolicy();
	policy.setRetainSizeWhenHidden(true);
	setSizePolicy(policy);

	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(margin, margin, margin, margin);
	layout->setSpacing(rowGap);

	// A new surface starts switched on; a tile renders nothing until the grid finds it in view.
	surface = new PreviewSurface(this, PreviewSurface::Picture::Offscreen);
	surface->setObjectName(QLatin1String(WidgetName::tilePreview));
	surface->setMinimumSize(minPreviewWidth, minPreviewHeight);
	surface->setDisplayEnabled(false);
	surface->setCursor(Qt::PointingHandCursor);

	stateLabel = new QLabel(this);
	stateLabel->setObjectName(QLatin1String(WidgetName::tileState));
	stateLabel->setAlignment(Qt::AlignCenter);
	stateLabel->setFixedHeight(QFontMetrics(stateLabel->font()).height() + 2);

	nameButton = new QPushButton(this);
	nameButton->setObjectName(QLatin1String(WidgetName::tileName));
	nameButton->setFlat(true);
	nameButton->setCursor(Qt::PointingHandCursor);
	// The grid takes the keyboard as one control, tile by tile, not button by button.
	nameButton->setFocusPolicy(Qt::NoFocus);
	nameButton->installEventFilter(this);
	surface->installEventFilter(this);
	fitNameHeight();

	layout->addWidget(surface, 0);
	layout->addWidget(stateLabel, 0);
	layout->addWidget(nameButton, 0);
	// Once its preview has a native window, the tile gets one too and carries the
	// preview with it wherever the grid moves it; the grid above stays plain.
	setAttribute(Qt::WA_DontCreateNativeAncestors);
	surface->setAttribute(Qt::WA_DontCreateNativeAncestors, false);

	surface->onClicked = [this, onActivate] { onActivate(this->uuid); };
	connect(nameButton, &QAbstractButton::clicked, this, [this, onActivate] { onActivate(this->uuid); });
}

SceneTile::~SceneTile() = default;

// Only what differs from what the tile shows is set: setting a style sheet
// polishes the tile and its children again, and a refresh that finds nothing
// changed must not cost that for every tile.
void SceneTile::setScene(obs_source_t *scene, bool isProgram, bool isPreview)
{
	surface->setSource(obs_source_get_ref(scene), false);

	const QString newName = QString::fromUtf8(obs_source_get_name(scene));
	if (newName != name || nameButton->accessibleName().isEmpty()) {
		name = newName;
		setToolTip(name);
		nameButton->setToolTip(name);
		nameButton->setAccessibleName(moduleText("SelectScene").arg(name));
		surface->setAccessibleName(name);
		elideName();
	}

	const TileMark mark = tileMark(isProgram, isPreview);
	if (stateLabel->text() != mark.text)
		stateLabel->setText(mark.text);
	// A change reaches a screen reader as a name change of the tile, so the
	// focused tile is read again when its scene goes to program or preview.
	const QString spoken = mark.spokenKey ? moduleText(mark.spokenKey).arg(name) : name;
	if (accessibleName() != spoken)
		setAccessibleName(spoken);
	// Built once: every refresh of the grid comes here for every tile.
	static const QString frameSheet =
		QStringLiteral("QFrame#%1 {border: %2px solid %3; border-radius: 4px;}")
			.arg(QLatin1String(WidgetName::tile), QString::number(border), QStringLiteral("%1"));
	setStyleSheetIfChanged(this, frameSheet.arg(QLatin1String(mark.colour)));
	setStyleSheetIfChanged(stateLabel, QStringLiteral("QLabel {color: %1; font-weight: bold;}").arg(mark.colour));
}

// Always from the full name, so elision never starts from a shortened text.
void SceneTile::elideName()
{
	const QFontMetrics metrics(nameButton->font());
	const int available = std::max(40, std::min(width() - 24, nameRoom()));
	// A button takes "&" for a shortcut mark; doubled, it is shown as it is.
	QString shown = metrics.elidedText(name, Qt::ElideMiddle, available);
	shown.replace(QLatin1Char('&'), QLatin1String("&&"));
	if (nameButton->text() != shown)
		nameButton->setText(shown);
}

// The width the button's style leaves for its text, padding and border taken off.
int SceneTile::nameRoom() const
{
	QStyleOptionButton option;
	option.initFrom(nameButton);
	option.features = QStyleOptionButton::Flat;
	return nameButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, nameButton).width();
}

// As tall as the button says it needs under the current style and font, so a
// theme's padding never cuts the name off. A theme or font changed while the
// grid is shown grows the tile with it, the grid's width unchanged.
void SceneTile::fitNameHeight()
{
	const int needed = nameButton->sizeHint().height();
	if (nameButton->minimumHeight() != needed || nameButton->maximumHeight() != needed) {
		nameButton->setFixedHeight(needed);
		fitHeight();
	}
}

void SceneTile::fitSize(int tileWidth, int newPreviewHeight)
{
	previewHeight = newPreviewHeight;
	if (surface->minimumHeight() != previewHeight || surface->maximumHeight() != previewHeight)
		surface->setFixedHeight(previewHeight);
	if (minimumWidth() != tileWidth || maximumWidth() != tileWidth)
		setFixedWidth(tileWidth);
	fitHeight();
}

// From the heights the tile fixes for its rows, not from their geometry, which
// is only brought up to date by the next layout.
void SceneTile::fitHeight()
{
	if (previewHeight <= 0)
		return;
	const int height = previewHeight + stateLabel->minimumHeight() + nameButton->minimumHeight() + rowsRoom;
	if (minimumHeight() != height || maximumHeight() != height)
		setFixedHeight(height);
}

void SceneTile::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	elideName();
}

// The keyboard's tile: a dashed frame in the theme's highlight colour inside
// the state border, unlike the solid red and green marks.
void SceneTile::paintEvent(QPaintEvent *event)
{
	QFrame::paintEvent(event);
	if (!hasFocus() && !framed)
		return;
	QPainter painter(this);
	QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
	painter.setPen(pen);
	painter.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
}

void SceneTile::setFramed(bool on)
{
	if (framed == on)
		return;
	framed = on;
	update();
}

bool SceneTile::filterDoubleClick(QEvent *event)
{
	if (!onDoubleClicked)
		return false;
	if (event->type() == QEvent::MouseButtonDblClick &&
	    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
		swallowRelease = true;
		onDoubleClicked(uuid);
		return true;
	}
	if (event->type() == QEvent::MouseButtonRelease && swallowRelease) {
		swallowRelease = false;
		return true;
	}
	return false;
}

bool SceneTile::eventFilter(QObject *watched, QEvent *event)
{
	if ((watched == surface || watched == nameButton) && filterDoubleClick(event))
		return true;
	if (watched == nameButton) {
		switch (event->type()) {
		case QEvent::Polish:
		case QEvent::StyleChange:
		case QEvent::FontChange:
			fitNameHeight();
			elideName();
			break;
		case QEvent::Resize:
			elideName();
			break;
		default:
			break;
		}
	}
	return QFrame::eventFilter(watched, event);
}

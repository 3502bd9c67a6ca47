#include "SceneTile.hpp"

#include "module/ModuleText.hpp"
#include "preview/PreviewSurface.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct TileMark {
	QString text;
	const char *colour;
};

// Program wins over preview for the colour; only the neutral text is translated.
TileMark tileMark(bool isProgram, bool isPreview)
{
	if (isProgram && isPreview)
		return {QStringLiteral("PROGRAM / PREVIEW"), "#e55353"};
	if (isProgram)
		return {QStringLiteral("PROGRAM"), "#e55353"};
	if (isPreview)
		return {QStringLiteral("PREVIEW"), "#40bd78"};
	return {moduleText("Scene"), "#737780"};
}

} // namespace

SceneTile::SceneTile(const QString &uuid, const std::function<void(const QString &)> &onActivate, QWidget *parent)
	: QFrame(parent), uuid(uuid)
{
	setObjectName(QStringLiteral("sceneTile"));
	setMinimumWidth(76);

	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(5, 5, 5, 5);
	layout->setSpacing(3);

	// A new surface starts switched on; a tile renders nothing until the grid finds it in view.
	surface = new PreviewSurface(this);
	surface->setMinimumSize(64, 36);
	surface->setDisplayEnabled(false);
	surface->setCursor(Qt::PointingHandCursor);

	stateLabel = new QLabel(this);
	stateLabel->setAlignment(Qt::AlignCenter);
	stateLabel->setFixedHeight(QFontMetrics(stateLabel->font()).height() + 2);

	nameButton = new QPushButton(this);
	nameButton->setFlat(true);
	nameButton->setFixedHeight(QFontMetrics(nameButton->font()).height() + 6);
	nameButton->setCursor(Qt::PointingHandCursor);

	layout->addWidget(surface, 0);
	layout->addWidget(stateLabel, 0);
	layout->addWidget(nameButton, 0);
	// Qt gives the preview's siblings native windows too; like the preview, they
	// must not turn the tile and the grid above it into native windows.
	stateLabel->setAttribute(Qt::WA_DontCreateNativeAncestors);
	nameButton->setAttribute(Qt::WA_DontCreateNativeAncestors);

	surface->onClicked = [this, onActivate] { onActivate(this->uuid); };
	connect(nameButton, &QAbstractButton::clicked, this, [this, onActivate] { onActivate(this->uuid); });
}

SceneTile::~SceneTile() = default;

void SceneTile::setScene(obs_source_t *scene, bool isProgram, bool isPreview)
{
	name = QString::fromUtf8(obs_source_get_name(scene));
	surface->setSource(obs_source_get_ref(scene), false);

	setToolTip(name);
	nameButton->setToolTip(name);
	nameButton->setAccessibleName(moduleText("SelectScene").arg(name));
	surface->setAccessibleName(name);
	elideName();

	const TileMark mark = tileMark(isProgram, isPreview);
	stateLabel->setText(mark.text);
	setStyleSheet(QStringLiteral("QFrame#sceneTile {border: 2px solid %1; border-radius: 4px;}").arg(mark.colour));
	stateLabel->setStyleSheet(QStringLiteral("QLabel {color: %1; font-weight: bold;}").arg(mark.colour));
}

// Always from the full name, so elision never starts from a shortened text.
void SceneTile::elideName()
{
	const QFontMetrics metrics(nameButton->font());
	const int available = std::max(40, width() - 24);
	nameButton->setText(metrics.elidedText(name, Qt::ElideMiddle, available));
}

void SceneTile::resizeEvent(QResizeEvent *event)
{
	QFrame::resizeEvent(event);
	elideName();
}

#include "SceneArt.hpp"

#include "SoftwareRenderer.hpp"

#include <standin/ObsStandin.hpp>

#include <QFont>
#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <cmath>

namespace standin::detail {

namespace {

std::atomic<bool> artEnabled{false};

double secondsSinceStart()
{
	static const auto start = std::chrono::steady_clock::now();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

bool sceneArtEnabled()
{
	return artEnabled;
}

void drawSceneArt(SoftwareRenderer &renderer, obs_source_t *source, float width, float height)
{
	const char *uuid = obs_source_get_uuid(source);
	const QString name = QString::fromUtf8(obs_source_get_name(source));
	// Each scene moves at its own phase, so neighbouring thumbnails differ.
	const double phase = double(qHash(QString::fromUtf8(uuid ? uuid : "")) % 628) / 100.0;
	const double t = secondsSinceStart() * 1.6 + phase;

	renderer.paint([&](QPainter &painter) {
		const double w = width, h = height;
		// A darker band at the bottom and a lighter one at the top give the canvas some depth.
		painter.fillRect(QRectF(0, h * 0.78, w, h * 0.22), QColor(0, 0, 0, 60));
		painter.fillRect(QRectF(0, 0, w, h * 0.06), QColor(255, 255, 255, 40));

		QFont font;
		font.setPixelSize(std::max(1, int(h * 0.13)));
		font.setBold(true);
		painter.setFont(font);
		painter.setPen(QColor(0, 0, 0, 90));
		const QRectF textBox(w * 0.05, h * 0.18, w * 0.9, h * 0.4);
		painter.drawText(textBox.translated(h * 0.008, h * 0.008), Qt::AlignCenter | Qt::TextWordWrap, name);
		painter.setPen(Qt::white);
		painter.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, name);

		// The moving marker: a ball that travels to and fro along the lower band.
		const double radius = h * 0.07;
		const double x = w * 0.1 + (w * 0.8) * (0.5 + 0.5 * std::sin(t));
		const double y = h * 0.89;
		painter.setPen(Qt::NoPen);
		painter.setBrush(QColor(255, 255, 255, 230));
		painter.drawEllipse(QPointF(x, y), radius, radius);
	});
}

} // namespace standin::detail

namespace standin {

void setSceneArt(bool on)
{
	detail::artEnabled = on;
}

} // namespace standin

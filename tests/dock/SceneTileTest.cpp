// A tile on its own: how it is built, how it elides its name and whom its
// clicks reach.
#include "DockProbe.hpp"

#include "dock/SceneTile.hpp"

#include <standin/ObsStandin.hpp>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString longName = QStringLiteral("Opening titles with the sponsor loop and countdown");

class Tile : public ::testing::Test {
protected:
	void SetUp() override
	{
		scene = standin::createScene(longName.toUtf8().constData());
		tile = std::make_unique<SceneTile>(
			QStringLiteral("tile-uuid"), [this](const QString &uuid) { activations.push_back(uuid); },
			nullptr);
		tile->setScene(scene, false, false);
	}

	void TearDown() override
	{
		tile.reset();
		standin::hostRelease(scene);
		EXPECT_TRUE(standin::outstanding().clean()) << standin::outstanding().describe();
	}

	QString shownName() const { return tileName(tile.get())->text(); }
	QFontMetrics nameMetrics() const { return QFontMetrics(tileName(tile.get())->font()); }

	obs_source_t *scene = nullptr;
	std::unique_ptr<SceneTile> tile;
	std::vector<QString> activations;
};

TEST_F(Tile, IsBuiltSwitchedOffWithItsParts)
{
	EXPECT_EQ(tile->objectName(), QStringLiteral("sceneTile"));
	EXPECT_EQ(tile->minimumWidth(), 76);
	QWidget *surface = tileSurface(tile.get());
	ASSERT_NE(surface, nullptr);
	EXPECT_EQ(surface->minimumSize(), QSize(64, 36));
	EXPECT_EQ(surface->cursor().shape(), Qt::PointingHandCursor);
	EXPECT_EQ(tileName(tile.get())->cursor().shape(), Qt::PointingHandCursor);
	EXPECT_TRUE(tileName(tile.get())->isFlat());
	EXPECT_EQ(tileState(tile.get())->alignment(), Qt::AlignCenter);

	// Shown on its own, a new tile renders nothing until the grid switches it on.
	const long created = standin::displaysCreated();
	tile->resize(200, 180);
	tile->show();
	QCoreApplication::processEvents();
	EXPECT_TRUE(surface->isVisible());
	EXPECT_EQ(standin::displaysCreated(), created);
	EXPECT_EQ(support::displayOf(surface), nullptr);
	EXPECT_EQ(standin::showingCount(scene), 0);
}

TEST_F(Tile, ElidesTheFullNameInTheMiddleForItsWidth)
{
	tile->show();
	tile->resize(76, 180);
	QCoreApplication::processEvents();
	ASSERT_EQ(tile->width(), 76);

	// 76 - 24 leaves 52 pixels; the case only shows that if 52 differs from its neighbours.
	const QFontMetrics metrics = nameMetrics();
	const QString at52 = metrics.elidedText(longName, Qt::ElideMiddle, 52);
	ASSERT_NE(at52, metrics.elidedText(longName, Qt::ElideMiddle, 40));
	ASSERT_NE(at52, metrics.elidedText(longName, Qt::ElideMiddle, 64));
	EXPECT_EQ(shownName(), at52);
	EXPECT_LE(metrics.horizontalAdvance(shownName()), 52);
	EXPECT_TRUE(shownName().startsWith(longName.left(1)));
	EXPECT_TRUE(shownName().endsWith(longName.right(1)));
	EXPECT_TRUE(shownName().contains(QChar(0x2026)));
	EXPECT_EQ(tile->toolTip(), longName);
	EXPECT_EQ(tileName(tile.get())->toolTip(), longName);

	// Wider again: elision starts from the whole name, not the shortened one.
	tile->resize(600, 180);
	QCoreApplication::processEvents();
	EXPECT_EQ(shownName(), longName);
}

TEST_F(Tile, NameNeverGetsLessThanFortyPixels)
{
	tile->setMinimumWidth(0);
	tile->show();
	tile->resize(50, 180);
	QCoreApplication::processEvents();
	ASSERT_EQ(tile->width(), 50);
	EXPECT_EQ(shownName(), nameMetrics().elidedText(longName, Qt::ElideMiddle, 40));
}

// A button reads "&" as the mark of a shortcut key: "Q&A" would show as "QA"
// with an underlined A, and Alt+A would activate the tile.
TEST_F(Tile, AmpersandsInTheNameAreShownAsTheyAre)
{
	obs_source_t *named = standin::createScene("Q&A && more");
	tile->setScene(named, false, false);
	tile->resize(400, 120);
	EXPECT_EQ(shownName(), QStringLiteral("Q&&A &&&& more"));
	EXPECT_TRUE(tileName(tile.get())->shortcut().isEmpty());
	tile->setScene(scene, false, false);
	standin::hostRelease(named);
}

TEST_F(Tile, LeftClicksOnPreviewAndNameReportItsUuidOnce)
{
	tile->resize(200, 180);
	tile->show();
	QWidget *surface = tileSurface(tile.get());

	QTest::mouseClick(surface, Qt::LeftButton);
	ASSERT_EQ(activations.size(), 1u);
	EXPECT_EQ(activations.back(), QStringLiteral("tile-uuid"));

	QTest::mouseClick(tileName(tile.get()), Qt::LeftButton);
	ASSERT_EQ(activations.size(), 2u);
	EXPECT_EQ(activations.back(), QStringLiteral("tile-uuid"));

	QTest::mouseClick(surface, Qt::RightButton);
	QTest::mouseClick(surface, Qt::MiddleButton);
	QTest::mousePress(surface, Qt::LeftButton);
	QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(-3, surface->height() / 2));
	EXPECT_EQ(activations.size(), 2u);
}

} // namespace

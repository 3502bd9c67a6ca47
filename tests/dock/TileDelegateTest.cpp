// A tile as the grid paints it and as a mouse meets it: a view that may not
// draw holds no scene, the name elided in the middle for its width, its
// ampersands drawn as they are, the marks' colours on the rounded frame and
// the state line, and a left click on a tile reporting its scene once.
#include "LoneDockTest.hpp"

#include "common/TileGeometry.hpp"
#include "grid/SceneGridView.hpp"
#include "grid/TileDelegate.hpp"

#include <standin/ObsStandin.hpp>
#include <support/GridTiles.hpp>

#include <QFontMetrics>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

const QString longName = QStringLiteral("Opening titles with the sponsor loop and countdown");
const QString ampersands = QStringLiteral("Q&A && more");

// The rows below a tile's picture: the state line, then the name (TileGeometry).
QRect stateRow(const GridTile &tile, int lineHeight)
{
	return QRect(tile.picture.left(), tile.picture.bottom() + 1 + TileGeometry::rowGap, tile.picture.width(),
		     lineHeight + 2);
}

QRect nameRow(const GridTile &tile, int lineHeight)
{
	const QRect above = stateRow(tile, lineHeight);
	return QRect(above.left(), above.bottom() + 1 + TileGeometry::rowGap, above.width(), lineHeight + 10);
}

// What Qt paints in `row` of the view's viewport.
QImage painted(const QListView *grid, const QRect &row)
{
	return grid->viewport()->grab(row).toImage().convertToFormat(QImage::Format_ARGB32);
}

// `text` as QPainter draws it, centred in a row of that size on the tile's background.
QImage drawnText(const QSize &size, QRgb background, const QFont &font, const QColor &pen, const QString &text,
		 int flags = Qt::AlignCenter)
{
	QImage image(size, QImage::Format_ARGB32);
	image.fill(background);
	QPainter painter(&image);
	painter.setFont(font);
	painter.setPen(pen);
	painter.drawText(QRect(QPoint(0, 0), size), flags, text);
	painter.end();
	return image;
}

// Whether any pixel differs from the first: a row with text in it.
bool hasInk(const QImage &image)
{
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x)
			if (image.pixel(x, y) != image.pixel(0, 0))
				return true;
	return false;
}

// The band of a tile's frame as QPainter strokes it: the tile's rounded
// frame, antialiased, on the tile's background, and whether the painted tile
// has exactly those pixels in the band between its edge and its rows, the
// rounded corners included.
bool paintsFrameAsStroked(const QListView *grid, const GridTile &tile, QRgb background, QRgb colour)
{
	QImage reference(tile.tile.size(), QImage::Format_ARGB32);
	reference.fill(background);
	QPainter painter(&reference);
	painter.setRenderHint(QPainter::Antialiasing, true);
	painter.setPen(QPen(QColor::fromRgba(colour), TileGeometry::border));
	painter.drawRoundedRect(QRectF(reference.rect()).adjusted(1, 1, -1, -1), 4, 4);
	painter.end();
	const QImage shot = painted(grid, tile.tile);
	if (shot.size() != reference.size())
		return false;
	const QRect inside = reference.rect().adjusted(
		TileGeometry::border + TileGeometry::margin, TileGeometry::border + TileGeometry::margin,
		-(TileGeometry::border + TileGeometry::margin), -(TileGeometry::border + TileGeometry::margin));
	for (int y = 0; y < reference.height(); ++y)
		for (int x = 0; x < reference.width(); ++x)
			if (!inside.contains(x, y) && shot.pixel(x, y) != reference.pixel(x, y))
				return false;
	return true;
}

// The tile's own background: the margin left of its rows.
QRgb tileBackground(const QListView *grid, const GridTile &tile, int lineHeight)
{
	const QRect row = nameRow(tile, lineHeight);
	return painted(grid, QRect(row.left() - 2, row.center().y(), 1, 1)).pixel(0, 0);
}

class Tiles : public LoneDockTest {
protected:
	Tiles() { startScenes = {"Scene 1", "Scene 2", "Scene 3", longName.toStdString(), ampersands.toStdString()}; }

	int lineHeight() const { return probe.grid->fontMetrics().height(); }

	// The name of the scene's tile as Qt paints it, and as QPainter draws `expected` there.
	void expectName(const QString &scene, const QString &expected)
	{
		const GridTile tile = probe.tile(scene);
		ASSERT_TRUE(tile.valid());
		ASSERT_TRUE(probe.viewport()->rect().contains(tile.tile));
		const QRect row = nameRow(tile, lineHeight());
		const QImage reference =
			drawnText(row.size(), tileBackground(probe.grid, tile, lineHeight()), probe.grid->font(),
				  probe.grid->palette().color(QPalette::WindowText), expected);
		ASSERT_TRUE(hasInk(reference));
		EXPECT_TRUE(painted(probe.grid, row) == reference)
			<< "the name does not show \"" << expected.toStdString() << "\"";
	}

	std::vector<SceneRow> hostRows()
	{
		std::vector<SceneRow> rows;
		for (obs_source_t *scene : host().scenes())
			rows.push_back({QString::fromUtf8(obs_source_get_uuid(scene)),
					QString::fromUtf8(obs_source_get_name(scene)), false, false});
		return rows;
	}
};

/* ---- Pictures: none until the view may draw ------------------------------------ */

// A view shown on its own draws no picture and holds no scene until it may;
// meanwhile each picture's place shows the dark preview background.
TEST_F(Tiles, AViewThatMayNotDrawHoldsNoSceneAndShowsTheBackground)
{
	SceneGridView view(nullptr);
	view.scenes().update(hostRows());
	view.resize(300, 200);
	view.show();
	processEvents();
	const std::vector<GridTile> inView = support::tilesInView(&view);
	ASSERT_GE(inView.size(), 2u);
	ASSERT_LT(inView.size(), host().scenes().size()) << "some tiles out of view";

	const auto expectNoScene = [&] {
		EXPECT_EQ(view.tilePictures().drawn(), 0u);
		EXPECT_TRUE(standin::offscreenRenders().empty());
		for (obs_source_t *scene : host().scenes())
			EXPECT_EQ(standin::showingCount(scene), 0) << obs_source_get_name(scene);
		for (const GridTile &tile : inView)
			EXPECT_EQ(support::pictureColour(&view, tile), 0xff181818u) << tile.name.toStdString();
	};
	{
		SCOPED_TRACE("not yet allowed");
		expectNoScene();
	}

	// Allowed: each tile in view, and only those, shows its scene and holds it shown.
	view.setDrawingAllowed(true);
	processEvents();
	EXPECT_EQ(view.tilePictures().drawn(), inView.size());
	for (const GridTile &tile : support::gridTiles(&view)) {
		SCOPED_TRACE(tile.name.toStdString());
		obs_source_t *scene = host().scene(tile.name.toStdString());
		const bool shown = view.viewport()->rect().intersects(tile.tile);
		EXPECT_EQ(standin::showingCount(scene), shown ? 1 : 0);
		if (shown) {
			EXPECT_EQ(support::pictureColour(&view, tile), standin::sourceColor(scene));
		}
	}

	view.setDrawingAllowed(false);
	processEvents();
	{
		SCOPED_TRACE("no longer allowed");
		expectNoScene();
	}
}

/* ---- The name ------------------------------------------------------------------ */

struct ElisionCase {
	int viewportWidth;
	int nameWidth; // the tile's width less its frame and margins
};

// 70: a grid narrower than the smallest tile still gives the name that tile's room.
const ElisionCase elisionCases[] = {{70, 62}, {100, 81}, {270, 116}};

TEST_F(Tiles, ElidesTheFullNameInTheMiddleForItsWidth)
{
	const QFontMetrics metrics(probe.grid->font());
	for (const ElisionCase &c : elisionCases) {
		SCOPED_TRACE(c.viewportWidth);
		if (c.viewportWidth == elisionCases[0].viewportWidth)
			ASSERT_NO_FATAL_FAILURE(showLive(c.viewportWidth));
		else
			ASSERT_NO_FATAL_FAILURE(resizeViewport(c.viewportWidth));
		ASSERT_EQ(probe.tile(longName).picture.width(), c.nameWidth);

		// The case only shows the width if the text differs from that of a name
		// 10 pixels narrower and of one 15 wider.
		const QString elided = metrics.elidedText(longName, Qt::ElideMiddle, c.nameWidth);
		ASSERT_NE(elided, metrics.elidedText(longName, Qt::ElideMiddle, c.nameWidth - 10));
		ASSERT_NE(elided, metrics.elidedText(longName, Qt::ElideMiddle, c.nameWidth + 15));
		ASSERT_TRUE(elided.contains(QChar(0x2026)));
		ASSERT_NE(elided, metrics.elidedText(longName, Qt::ElideRight, c.nameWidth));
		expectName(longName, elided);
	}

	// Wider again: elision starts from the whole name, not the shortened one.
	dock->setTileSize(TileSize::Large);
	ASSERT_NO_FATAL_FAILURE(resizeViewport(399));
	ASSERT_GE(probe.tile(longName).picture.width(), metrics.horizontalAdvance(longName));
	expectName(longName, longName);

	// What a tooltip and a screen reader give is always the full name.
	const GridTile tile = probe.tile(longName);
	EXPECT_EQ(probe.grid->model()->index(tile.row, 0).data(Qt::ToolTipRole).toString(), longName);
	EXPECT_EQ(support::spokenName(probe.grid, tile), longName);
}

// A button read "&" as the mark of a shortcut key: "Q&A" showed as "QA" with an
// underlined A. The tile draws the name as the host has it.
TEST_F(Tiles, AmpersandsInTheNameAreDrawnAsTheyAre)
{
	ASSERT_NO_FATAL_FAILURE(showLive(400));
	const GridTile tile = probe.tile(ampersands);
	ASSERT_TRUE(tile.valid());
	ASSERT_GE(tile.picture.width(), QFontMetrics(probe.grid->font()).horizontalAdvance(ampersands));
	// The check tells the two apart.
	const QRect row = nameRow(tile, lineHeight());
	const QColor ink = probe.grid->palette().color(QPalette::WindowText);
	ASSERT_FALSE(drawnText(row.size(), 0xffffffff, probe.grid->font(), ink, ampersands) ==
		     drawnText(row.size(), 0xffffffff, probe.grid->font(), ink, ampersands,
			       Qt::AlignCenter | Qt::TextShowMnemonic));
	expectName(ampersands, ampersands);
	EXPECT_EQ(support::spokenName(probe.grid, tile), ampersands);
}

/* ---- The marks ------------------------------------------------------------------ */

struct MarkCase {
	const char *what;
	bool studioMode;
	const char *previewScene; // in studio mode
	const char *scene;        // whose tile is checked
	bool program, preview;
	const char *text;
	QRgb colour;
};

// Scene 1 is the program scene.
const MarkCase markCases[] = {
	{"program", false, nullptr, "Scene 1", true, false, "PROGRAM", 0xffe55353},
	{"neither", false, nullptr, "Scene 2", false, false, "Scene", 0xff737780},
	{"preview", true, "Scene 2", "Scene 2", false, true, "PREVIEW", 0xff40bd78},
	{"program in studio mode", true, "Scene 2", "Scene 1", true, false, "PROGRAM", 0xffe55353},
	{"program and preview", true, "Scene 1", "Scene 1", true, true, "PROGRAM / PREVIEW", 0xffe55353},
	{"neither in studio mode", true, "Scene 1", "Scene 3", false, false, "Scene", 0xff737780},
};

// The frame and the bold state line in the mark's colour; program wins over preview.
TEST_F(Tiles, EachMarkShowsInItsColourOnTheFrameAndTheStateLine)
{
	ASSERT_NO_FATAL_FAILURE(showLive(400));
	QFont bold = probe.grid->font();
	bold.setBold(true);
	for (const MarkCase &c : markCases) {
		SCOPED_TRACE(c.what);
		host().setStudioMode(c.studioMode);
		if (c.previewScene)
			host().setPreviewScene(host().scene(c.previewScene));
		dock->updateView();
		processEvents();

		const TileDelegate::Mark mark = TileDelegate::markOf(c.program, c.preview);
		EXPECT_EQ(mark.text, QString::fromLatin1(c.text));
		EXPECT_EQ(mark.colour.rgba(), c.colour);

		const GridTile tile = probe.tile(QString::fromLatin1(c.scene));
		ASSERT_TRUE(tile.valid());
		EXPECT_EQ(support::frameColour(probe.grid, tile), c.colour);
		EXPECT_TRUE(paintsFrameAsStroked(probe.grid, tile, tileBackground(probe.grid, tile, lineHeight()),
						 c.colour))
			<< "the frame is not the rounded frame QPainter strokes, pixel for pixel";
		const QRect row = stateRow(tile, lineHeight());
		const QImage reference = drawnText(row.size(), tileBackground(probe.grid, tile, lineHeight()), bold,
						   QColor::fromRgba(c.colour), QString::fromLatin1(c.text));
		ASSERT_TRUE(hasInk(reference));
		EXPECT_TRUE(painted(probe.grid, row) == reference) << "the state line does not show " << c.text;
	}
}

/* ---- Clicks --------------------------------------------------------------------- */

// A left click anywhere on a tile, its picture, state line or name, reports its
// scene once; other buttons, a release off the tile, and the gap between two
// tiles or below the last one report nothing.
TEST_F(Tiles, LeftClicksOnATileReportItsSceneOnce)
{
	SceneGridView view(nullptr);
	std::vector<QString> activations;
	view.onClick = [&](const QString &uuid) { activations.push_back(uuid); };
	view.scenes().update(hostRows());
	view.resize(300, 1500);
	view.show();
	processEvents();
	ASSERT_GE(view.columns(), 2);
	const GridTile first = support::gridTiles(&view).at(0);
	const GridTile second = support::gridTiles(&view).at(1);
	ASSERT_EQ(first.tile.top(), second.tile.top());
	const QString uuid = QString::fromUtf8(obs_source_get_uuid(host().scene(second.name.toStdString())));
	QWidget *viewport = view.viewport();

	const int line = view.fontMetrics().height();
	const QPoint onTile[] = {second.centre(), stateRow(second, line).center(), nameRow(second, line).center(),
				 second.tile.topLeft() + QPoint(1, 1), second.tile.bottomRight() - QPoint(1, 1)};
	for (const QPoint &at : onTile) {
		SCOPED_TRACE(std::to_string(at.x()) + ", " + std::to_string(at.y()));
		activations.clear();
		QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
		ASSERT_EQ(activations.size(), 1u);
		EXPECT_EQ(activations.back(), uuid);
	}

	activations.clear();
	QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, second.centre());
	QTest::mouseClick(viewport, Qt::MiddleButton, Qt::NoModifier, second.centre());
	const QPoint inTheGap(second.tile.left() - TileGeometry::gap, second.centre().y());
	ASSERT_EQ(first.cell.right() + 1, second.cell.left());
	QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, second.centre());
	QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, inTheGap);
	QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, inTheGap);
	QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
			  QPoint(first.centre().x(), first.tile.top() - TileGeometry::gap + 1));
	const GridTile last = support::gridTiles(&view).back();
	QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, last.centre() + QPoint(0, last.cell.height()));
	EXPECT_TRUE(activations.empty()) << activations.size() << " reported";
}

} // namespace

// The single preview's native window stays exactly over its widget whenever
// the plain widgets above it move: the host's docks and main window, moved the
// way a user moves them, and the panel's own boxes. Qt places a native child
// window itself only when its own widget moves or resizes; a step whose `own`
// is false moves only widgets above the preview, and there the module's
// follower has to put the window back.
#include "DockHostTest.hpp"

#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <ostream>
#include <vector>

namespace {

// Where a native window is, in the client area of its top-level window, as
// the window system has it.
QRect inTopLevel(const QWindow *window)
{
	const QWindow *top = window;
	while (top->parent())
		top = top->parent();
	return QRect(window->mapToGlobal(QPoint(0, 0)) - top->mapToGlobal(QPoint(0, 0)), window->size());
}

// Where the widget is, in the client area of its top-level window.
QRect inTopLevel(const QWidget *widget)
{
	return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Where the host puts its Scenes panel, beside another dock of the same area:
// after it, to its right in the bottom area and below it at the sides.
enum class Area { Left, Bottom, Right };

class PreviewWindow;

struct Step {
	const char *what;
	void (*act)(PreviewWindow &);
	// Qt itself moves or resizes the preview's widget in its parent.
	bool own;
};

struct MoveCase {
	const char *name;
	Area area;
	// Floats the Scenes panel: a native window changes its parent window.
	bool floats;
	std::vector<Step> steps;
};

void PrintTo(const MoveCase &c, std::ostream *out)
{
	*out << c.name;
}

class PreviewWindow : public DockHostTest, public ::testing::WithParamInterface<MoveCase> {
public:
	QMainWindow *mainWindow() { return host().mainWindow(); }
	QDockWidget *scenesDock() { return host().scenesDock(); }
	QDockWidget *sourcesDock() { return mainWindow()->findChild<QDockWidget *>(QStringLiteral("sourcesDock")); }

	void settle() { processEvents(); }

	void chooseMode(Mode mode)
	{
		UserActions::chooseItem(probe.modeCombo, probe.modeCombo->findData(static_cast<int>(mode)));
		processEvents();
	}

	// As the window system resizes the main window when the user drags its frame.
	void resizeMainWindow(const QSize &size)
	{
		mainWindow()->resize(size);
		ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow()->size() == size; }, 5000));
		processEvents();
	}

	// A double-click on the Scenes panel's title bar, which floats a docked
	// panel and docks a floating one.
	void doubleClickTitle()
	{
		QDockWidget *dock = scenesDock();
		const bool floating = dock->isFloating();
		const QPoint title(dock->widget()->x() + 30, dock->widget()->y() / 2);
		ASSERT_GT(title.y(), 0) << "no title bar above the panel's contents";
		QTest::mouseDClick(dock, Qt::LeftButton, Qt::NoModifier, title);
		ASSERT_TRUE(QTest::qWaitFor(
			[&] {
				return dock->isFloating() != floating && dock->window()->windowHandle() &&
				       dock->window()->windowHandle()->isExposed();
			},
			5000));
		processEvents();
	}

	// The separator between the Sources and Scenes docks dragged by `dx`, with
	// the mouse on the main window.
	void dragSeparator(int dx)
	{
		QWindow *window = mainWindow()->windowHandle();
		const QRect sources = sourcesDock()->geometry();
		const QRect scenes = scenesDock()->geometry();
		const QPoint from((sources.right() + scenes.left() + 1) / 2, scenes.center().y());
		const int left = scenes.left();
		QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
		QTest::mouseMove(window, from + QPoint(dx / 2, 0));
		QTest::mouseMove(window, from + QPoint(dx, 0));
		QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
		ASSERT_TRUE(QTest::qWaitFor([&] { return scenesDock()->geometry().left() != left; }, 5000));
		processEvents();
	}

protected:
	standin::HostOptions hostOptions() override
	{
		standin::HostOptions options = DockHostTest::hostOptions();
		const Area area = GetParam().area;
		options.shapeWindow = [area](QMainWindow *window) {
			auto *scenes = window->findChild<QDockWidget *>(QStringLiteral("scenesDock"));
			auto *sources = new QDockWidget(QStringLiteral("Sources"), window);
			sources->setObjectName(QStringLiteral("sourcesDock"));
			sources->setWidget(new QLabel(QStringLiteral("Sources"), sources));
			const Qt::DockWidgetArea where = area == Area::Left     ? Qt::LeftDockWidgetArea
							 : area == Area::Bottom ? Qt::BottomDockWidgetArea
										: Qt::RightDockWidgetArea;
			window->addDockWidget(where, sources);
			window->addDockWidget(where, scenes);
			window->statusBar()->hide();
		};
		return options;
	}
};

TEST_P(PreviewWindow, StaysOverItsWidgetWhenWidgetsAboveItMove)
{
	const MoveCase &c = GetParam();
	// Qt's offscreen platform cannot give a native window another parent
	// window: a floating dock that holds one crashes it. The X11 run floats.
	if (c.floats && QGuiApplication::platformName() == QLatin1String("offscreen"))
		GTEST_SKIP() << "the offscreen platform cannot float a dock holding a native window";

	ASSERT_NO_FATAL_FAILURE(showLivePreview());
	ASSERT_NO_FATAL_FAILURE(chooseMode(FollowProgram));
	QWidget *preview = probe.preview;
	ASSERT_TRUE(preview->isVisible());
	ASSERT_TRUE(support::rendering(preview)) << "the preview has no display";
	QWindow *window = preview->windowHandle();
	ASSERT_NE(window, nullptr);
	ASSERT_EQ(inTopLevel(window), inTopLevel(preview));

	for (const Step &step : c.steps) {
		SCOPED_TRACE(step.what);
		const QWidget *topBefore = preview->window();
		const QRect before = inTopLevel(preview);
		const QRect ownBefore = preview->geometry();
		ASSERT_NO_FATAL_FAILURE(step.act(*this));

		ASSERT_TRUE(preview->isVisible());
		ASSERT_EQ(preview->windowHandle(), window) << "the preview has a new native window";
		ASSERT_TRUE(preview->window() != topBefore || inTopLevel(preview) != before)
			<< "the step moved nothing above the preview";
		EXPECT_EQ(preview->geometry() != ownBefore, step.own) << "whether Qt moved or resized the preview's own widget";
		// The window system may place the window a moment later.
		const bool placed = QTest::qWaitFor([&] { return inTopLevel(window) == inTopLevel(preview); }, 1000);
		EXPECT_TRUE(placed);
		EXPECT_EQ(inTopLevel(window), inTopLevel(preview)) << "the native window is not over its widget";
	}
}

void taller(PreviewWindow &t)
{
	t.resizeMainWindow(t.mainWindow()->size() + QSize(0, 90));
}

void wider(PreviewWindow &t)
{
	t.resizeMainWindow(t.mainWindow()->size() + QSize(120, 0));
}

void showStatusBar(PreviewWindow &t)
{
	t.mainWindow()->statusBar()->show();
	t.settle();
}

void hideStatusBar(PreviewWindow &t)
{
	t.mainWindow()->statusBar()->hide();
	t.settle();
}

void dragSeparatorLeft(PreviewWindow &t)
{
	t.dragSeparator(-60);
}

void fixedScene(PreviewWindow &t)
{
	t.chooseMode(FixedScene);
}

void followPreview(PreviewWindow &t)
{
	t.chooseMode(FollowPreview);
}

// The grid shows while the window grows, then the single preview again.
void tallerUnderTheGrid(PreviewWindow &t)
{
	t.chooseMode(AllScenes);
	taller(t);
	t.chooseMode(FollowProgram);
}

void doubleClickTitle(PreviewWindow &t)
{
	t.doubleClickTitle();
}

// clang-format off
const MoveCase moveCases[] = {
	// The host's first layout has its docks at the bottom: they keep their
	// height as the window grows, and only move down.
	{"BottomDockWindowTaller",  Area::Bottom, false, {{"window taller", taller, false}}},
	{"RightDockWindowWider",    Area::Right,  false, {{"window wider", wider, false}}},
	{"BottomDockStatusBar",     Area::Bottom, false, {{"status bar shown", showStatusBar, false},
							  {"status bar hidden", hideStatusBar, false}}},
	{"BottomDockUnderTheGrid",  Area::Bottom, false, {{"window taller under the grid", tallerUnderTheGrid, false}}},
	{"LeftDockWindowTaller",    Area::Left,   false, {{"window taller", taller, true}}},
	{"SeparatorDragged",        Area::Bottom, false, {{"separator dragged", dragSeparatorLeft, true}}},
	{"FixedSceneBox",           Area::Left,   false, {{"fixed-scene box shown", fixedScene, true},
							  {"fixed-scene box hidden", followPreview, true}}},
	// Floated and docked again, the panel still follows its dock.
	{"BottomDockFloatedDocked", Area::Bottom, true,  {{"floated", doubleClickTitle, true},
							  {"docked", doubleClickTitle, true},
							  {"window taller", taller, false}}},
	{"RightDockFloatedDocked",  Area::Right,  true,  {{"floated", doubleClickTitle, true},
							  {"docked", doubleClickTitle, true},
							  {"window wider", wider, false}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Moves, PreviewWindow, ::testing::ValuesIn(moveCases),
			 [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

} // namespace

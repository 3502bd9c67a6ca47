// A left-button release inside the surface reports a click; the release always
// goes on to the base handler, which passes it up to the parent.
#include "SurfaceTest.hpp"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <ostream>

namespace {

// The surface's parent, counting the releases that reach it.
class ReleaseCounter : public QWidget {
public:
	int releases = 0;

protected:
	void mouseReleaseEvent(QMouseEvent *event) override
	{
		releases++;
		QWidget::mouseReleaseEvent(event);
	}
};

// One press and release with the outcome expected. On the 300 x 200 surface, 299 and 199 are the
// last pixels inside, so a release at x 300 or y -1 is already outside and reports nothing.
struct Click {
	const char *name;
	Qt::MouseButton button;
	QPoint press;
	QPoint release;
	bool handler;
	int calls;

	// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
	// raw bytes.
	friend void PrintTo(const Click &value, std::ostream *out) { *out << value.name; }
};

// The surface is 300 x 200.
const Click clicks[] = {
	{"LeftInside", Qt::LeftButton, {150, 100}, {150, 100}, true, 1},
	{"LeftAtFarCorner", Qt::LeftButton, {299, 199}, {299, 199}, true, 1},
	{"LeftDraggedOutRight", Qt::LeftButton, {150, 100}, {300, 100}, true, 0},
	{"LeftDraggedOutAbove", Qt::LeftButton, {150, 100}, {150, -1}, true, 0},
	{"Right", Qt::RightButton, {150, 100}, {150, 100}, true, 0},
	{"Middle", Qt::MiddleButton, {150, 100}, {150, 100}, true, 0},
	{"LeftWithoutHandler", Qt::LeftButton, {150, 100}, {150, 100}, false, 0},
};

class SurfaceClick : public SurfaceTest, public ::testing::WithParamInterface<Click> {};

TEST_P(SurfaceClick, ReleaseReportsOnlyLeftClicksInside)
{
	const Click &click = GetParam();
	// The counter becomes the window before makeSurface runs, so that the surface is made under
	// it; the raw pointer stays good after the move because window then owns the widget.
	auto counter = std::make_unique<ReleaseCounter>();
	ReleaseCounter *parent = counter.get();
	window = std::move(counter);
	PreviewSurface *surface = makeSurface({300, 200});
	int calls = 0;
	if (click.handler)
		surface->onClicked = [&calls] { calls++; };

	QTest::mousePress(surface, click.button, Qt::NoModifier, click.press);
	QTest::mouseRelease(surface, click.button, Qt::NoModifier, click.release);

	EXPECT_EQ(calls, click.calls);
	// One release reaches the parent in each row, also where no click was reported: wrong button,
	// outside, or no handler.
	EXPECT_EQ(parent->releases, 1);
}

INSTANTIATE_TEST_SUITE_P(Clicks, SurfaceClick, ::testing::ValuesIn(clicks),
			 [](const ::testing::TestParamInfo<Click> &info) { return std::string(info.param.name); });

// The release position counts after rounding to whole pixels.
struct Rounded {
	const char *name;
	QPointF position;
	int calls;

	friend void PrintTo(const Rounded &value, std::ostream *out) { *out << value.name; }
};

// -0.4 rounds to 0 and is inside, -0.6 rounds to -1 and is not; 299.4 rounds to 299, the last
// column, while 299.5 rounds up to 300, just past it.
const Rounded roundings[] = {
	{"JustLeftOfTheLeftEdge", {-0.4, 100}, 1},
	{"HalfAPixelLeftOfTheLeftEdge", {-0.6, 100}, 0},
	{"JustLeftOfTheRightEdge", {299.4, 100}, 1},
	{"OnTheRightEdgeAfterRounding", {299.5, 100}, 0},
};

class SurfaceRoundedClick : public SurfaceTest, public ::testing::WithParamInterface<Rounded> {};

TEST_P(SurfaceRoundedClick, PositionIsRounded)
{
	const Rounded &click = GetParam();
	PreviewSurface *surface = makeSurface({300, 200});
	int calls = 0;
	surface->onClicked = [&calls] { calls++; };

	// Built by hand because QTest takes whole-pixel QPoint positions. No press precedes it: the
	// release alone is enough for a click to be reported.
	QMouseEvent release(QEvent::MouseButtonRelease, click.position, surface->mapToGlobal(click.position),
			    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
	QCoreApplication::sendEvent(surface, &release);
	EXPECT_EQ(calls, click.calls);
}

INSTANTIATE_TEST_SUITE_P(Positions, SurfaceRoundedClick, ::testing::ValuesIn(roundings),
			 [](const ::testing::TestParamInfo<Rounded> &info) { return std::string(info.param.name); });

} // namespace

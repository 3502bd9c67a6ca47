// The showing reference follows the binding, the program flag, visibility and
// the owner's switch; a raise on the new binding always comes before the drop
// on the old one.
#include "SurfaceTest.hpp"

#include <QCoreApplication>
#include <QPlatformSurfaceEvent>

#include <ostream>
#include <string>

namespace {

// The showing log as "A+1 B-0": source, direction, count after the call.
std::string showingCalls()
{
	// Reads everything logged since the last clearShowingLog, oldest entry first. An empty log
	// gives an empty string, which is how tests state that no call was made.
	std::string text;
	for (const standin::ShowingCall &call : standin::showingLog()) {
		if (!text.empty())
			text += ' ';
		text += call.source + (call.increment ? '+' : '-') + std::to_string(call.countAfter);
	}
	return text;
}

// One step from a first binding to a second. The test clears the log between the two, so `calls`
// lists only what the second bind causes.
struct Rebinding {
	const char *name;
	char from; // 'A', 'B' or 0 for no source
	bool fromProgram;
	char to;
	bool toProgram;
	const char *calls;

	// GoogleTest finds this friend by argument-dependent lookup and prints the row's name in
	// failure messages instead of the raw bytes of the struct.
	friend void PrintTo(const Rebinding &value, std::ostream *out) { *out << value.name; }
};

// The calls in a row follow from which side is shown, that is, has a source and is not the
// program. ProgramFlagSet keeps A but stops showing it, so its count falls from 1 to 0: "A-0".
// OtherSource is shown on both sides, so B rises to 1 before A falls to 0: "B+1 A-0". The same
// source shown on both sides gives no call at all.
const Rebinding rebindings[] = {
	{"SameSourceSameFlag", 'A', false, 'A', false, ""},
	{"SameSourceSameProgramFlag", 'A', true, 'A', true, ""},
	{"NothingToNothing", 0, false, 0, false, ""},
	{"ProgramFlagSet", 'A', false, 'A', true, "A-0"},
	{"ProgramFlagCleared", 'A', true, 'A', false, "A+1"},
	{"OtherSource", 'A', false, 'B', false, "B+1 A-0"},
	{"OtherSourceFromProgram", 'A', true, 'B', false, "B+1"},
	{"OtherSourceIntoProgram", 'A', false, 'B', true, "A-0"},
	{"FirstSource", 0, false, 'A', false, "A+1"},
	{"Unbound", 'A', false, 0, false, "A-0"},
	{"UnboundIntoProgram", 'A', false, 0, true, "A-0"},
};

class SurfaceRebinding : public SurfaceTest, public ::testing::WithParamInterface<Rebinding> {};

TEST_P(SurfaceRebinding, ShowingCallsAndReferences)
{
	const Rebinding &step = GetParam();
	obs_source_t *a = makeScene("A");
	obs_source_t *b = makeScene("B");
	// Any letter other than 'A' or 'B', the 0 of an unbound side included, maps to null.
	auto scene = [&](char which) { return which == 'A' ? a : which == 'B' ? b : nullptr; };
	PreviewSurface *surface = makeSurface({300, 200});

	bind(surface, scene(step.from), step.fromProgram);
	// Clearing the log leaves the counts alone: a source shown by the first bind still stands at
	// 1, so its drop is logged as "A-0".
	standin::clearShowingLog();
	bind(surface, scene(step.to), step.toProgram);

	EXPECT_EQ(showingCalls(), step.calls);
	// The surface holds exactly one reference, to the bound source only, and
	// shows it only outside program mode.
	for (obs_source_t *source : {a, b}) {
		// When the step ends unbound, scene() returns null and matches neither source, so both
		// must be back at zero references.
		const bool bound = source == scene(step.to);
		EXPECT_EQ(standin::clientRefCount(source), bound ? 1 : 0) << obs_source_get_name(source);
		EXPECT_EQ(standin::showingCount(source), bound && !step.toProgram ? 1 : 0)
			<< obs_source_get_name(source);
	}
}

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// characters GoogleTest accepts there, hence no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Rebindings, SurfaceRebinding, ::testing::ValuesIn(rebindings),
			 [](const ::testing::TestParamInfo<Rebinding> &info) { return std::string(info.param.name); });

TEST_F(SurfaceTest, NeverShownSurfaceHasNoDisplayAndShowsNothing)
{
	obs_source_t *scene = makeScene("A");
	PreviewSurface *surface = makeSurface({300, 200}, false);
	bind(surface, scene);
	surface->setDisplayEnabled(false);
	surface->setDisplayEnabled(true);
	surface->updateShowing();
	surface->resize(320, 240);

	// The creation count runs on across tests, so it is compared with the value SetUp stored and
	// not with zero.
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);
	EXPECT_EQ(showingCalls(), "");
	// The surface keeps its reference to the bound source even while it shows nothing; only the
	// showing reference depends on visibility.
	EXPECT_EQ(standin::clientRefCount(scene), 1);
}

// Hidden, the surface drops its showing reference and switches its display
// off; under X11 it keeps the display, whose window and surface the host's
// graphics would never free. The scene stays bound throughout.
TEST_F(SurfaceTest, HidingDropsShowingAndDisablesTheDisplay)
{
	obs_source_t *scene = makeScene("A");
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, scene);
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	// Drops the "A+1" logged by bind. The log is not cleared again below, so each expected string
	// extends the one before it.
	standin::clearShowingLog();

	surface->hide();
	EXPECT_EQ(showingCalls(), "A-0");
	EXPECT_FALSE(standin::displayInfo(display).enabled);
	EXPECT_EQ(standin::clientRefCount(scene), 1);

	surface->show();
	EXPECT_EQ(showingCalls(), "A-0 A+1");
	EXPECT_TRUE(standin::displayInfo(display).enabled);

	// Hiding the window hides the surface with it.
	window->hide();
	EXPECT_EQ(showingCalls(), "A-0 A+1 A-0");
	EXPECT_FALSE(standin::displayInfo(display).enabled);
	window->show();
	EXPECT_EQ(showingCalls(), "A-0 A+1 A-0 A+1");
	EXPECT_TRUE(standin::displayInfo(display).enabled);

	// The pointer alone would not prove that the display survived, since a new one could reuse the
	// address; the creation count rules that out.
	EXPECT_EQ(onlyDisplay(), display);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore + 1);
}

// The window system is about to destroy the native window's surface (as a
// window is made anew, and under Wayland as it hides): the display goes at
// once, before its surface, and the next paint of the surface on screen makes
// it again.
TEST_F(SurfaceTest, ASurfaceAboutToBeDestroyedTakesTheDisplayWithIt)
{
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, makeScene("A"));
	ASSERT_NE(onlyDisplay(), nullptr);

	ASSERT_NE(surface->windowHandle(), nullptr);
	QPlatformSurfaceEvent going(QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed);
	QCoreApplication::sendEvent(surface->windowHandle(), &going);
	EXPECT_EQ(standin::outstanding().displays, 0);

	surface->repaint();
	ASSERT_NE(onlyDisplay(), nullptr) << "not made again";
	EXPECT_EQ(standin::displaysCreated(), displaysBefore + 2);
}

TEST_F(SurfaceTest, ShowingAgainWhileSwitchedOffKeepsTheDisplayDisabled)
{
	obs_source_t *scene = makeScene("A");
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, scene);
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);

	// The switch is turned off while the surface is hidden, so show() must take the switch into
	// account and not simply undo what hide() did.
	surface->hide();
	surface->setDisplayEnabled(false);
	surface->show();
	EXPECT_FALSE(standin::displayInfo(display).enabled);
	EXPECT_EQ(standin::showingCount(scene), 0);
}

TEST_F(SurfaceTest, SwitchingOffAndOnKeepsTheDisplay)
{
	obs_source_t *scene = makeScene("A");
	PreviewSurface *surface = makeSurface({300, 200});
	bind(surface, scene);
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	standin::clearShowingLog();

	surface->setDisplayEnabled(false);
	EXPECT_FALSE(standin::displayInfo(display).enabled);
	EXPECT_EQ(showingCalls(), "A-0");
	// Switching off twice must not drop the showing reference twice, so the log stays as it was.
	surface->setDisplayEnabled(false);
	EXPECT_EQ(showingCalls(), "A-0");

	surface->setDisplayEnabled(true);
	EXPECT_TRUE(standin::displayInfo(display).enabled);
	EXPECT_EQ(showingCalls(), "A-0 A+1");
	EXPECT_EQ(onlyDisplay(), display);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore + 1);
}

// A tile's surface starts switched off: it gets its display only when switched on.
TEST_F(SurfaceTest, SwitchedOffBeforeShownCreatesNoDisplayUntilSwitchedOn)
{
	obs_source_t *scene = makeScene("A");
	PreviewSurface *surface = makeSurface({300, 200}, false);
	surface->setDisplayEnabled(false);
	bind(surface, scene);
	// The surface was not hidden explicitly, so it appears together with its window. Waiting until
	// it is exposed matters: otherwise a missing display could just mean that the window was not
	// on screen yet.
	window->show();
	waitExposed(surface);
	EXPECT_EQ(standin::displaysCreated(), displaysBefore);
	EXPECT_EQ(standin::showingCount(scene), 0);

	surface->setDisplayEnabled(true);
	// No events run between the switch and this check, so the display must be created within
	// setDisplayEnabled itself.
	obs_display_t *display = onlyDisplay();
	ASSERT_NE(display, nullptr);
	EXPECT_TRUE(standin::displayInfo(display).enabled);
	EXPECT_EQ(standin::showingCount(scene), 1);
}

} // namespace

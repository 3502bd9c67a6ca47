// What the host opens or takes for obs_frontend_open_projector,
// obs_frontend_take_source_screenshot and obs_frontend_open_source_filters, as
// the real host's OpenSavedProjector, Screenshot and OpenFilters do.

#include "FrontendHost.hpp"

#include <standin/Host.hpp>
#include <standin/ObsStandin.hpp>

#include <QGuiApplication>

#include <obs.h>

#include <gmock/gmock.h>

#include <optional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The arguments of one call to obs_frontend_open_projector, with the request that the host should
// record for it.
struct Projector {
	const char *name;
	const char *type;
	int monitor;
	const char *geometry;
	const char *source;
	std::optional<standin::ProjectorRequest> opened; // none: nothing opens
};

class HostProjector : public FrontendHost, public ::testing::WithParamInterface<Projector> {};

// A monitor number that stands for the one after the last screen.
constexpr int afterTheLastScreen = -100;

TEST_P(HostProjector, OpensWhatTheHostWouldOpen)
{
	const Projector &projector = GetParam();
	// Gives the host an input that is not a scene, which the "Source" case looks up by name.
	obs_source_t *input = standin::createInput("Camera");

	int monitor = projector.monitor;
	// The number of screens is known only once the application runs, so the table holds a marker.
	// Screens count from 0, which makes the count itself the first number without a screen: with
	// one screen, monitor 1.
	if (monitor == afterTheLastScreen) {
		monitor = int(QGuiApplication::screens().size());
		// Numbers above nine have a case of their own, so this one must stay at or below nine to
		// test the missing screen.
		ASSERT_LE(monitor, 9) << "more screens than the host would look at";
	}

	obs_frontend_open_projector(projector.type, monitor, projector.geometry, projector.source);

	const std::vector<standin::ProjectorRequest> opened = host().projectorsOpened();
	if (!projector.opened) {
		EXPECT_THAT(opened, IsEmpty());
	} else {
		// Asserted before the element is read, since an empty list has no first entry.
		ASSERT_EQ(opened.size(), 1u);
		EXPECT_EQ(opened[0].type, projector.opened->type);
		EXPECT_EQ(opened[0].monitor, projector.opened->monitor);
		EXPECT_EQ(opened[0].geometry, projector.opened->geometry);
		EXPECT_EQ(opened[0].name, projector.opened->name);
	}
	standin::hostRelease(input);
}

// Types match whatever their case, so "scene" is recorded as "Scene", while a null or unknown type
// falls back to "Preview". The geometry is kept only for monitor -1, a window; monitor 0 records
// it as empty. Null texts are recorded as empty strings, and a scene that can't be found opens
// nothing.
INSTANTIATE_TEST_SUITE_P(
	, HostProjector,
	::testing::Values(
		Projector{"SceneInAWindow", "scene", -1, "AdnQyw==", "Scene 2", {{"Scene", -1, "AdnQyw==", "Scene 2"}}},
		Projector{"SceneOnAMonitorIgnoresTheGeometry",
			  "Scene",
			  0,
			  "AdnQyw==",
			  "Scene 1",
			  {{"Scene", 0, "", "Scene 1"}}},
		Projector{"SourceOfAnInput", "Source", -1, nullptr, "Camera", {{"Source", -1, "", "Camera"}}},
		Projector{"SceneOfNoSuchName", "Scene", -1, "", "Nowhere", std::nullopt},
		Projector{"SceneWithoutAName", "Scene", -1, "", nullptr, std::nullopt},
		Projector{"MultiviewIgnoresTheName", "MULTIVIEW", -1, "", "Scene 1", {{"Multiview", -1, "", ""}}},
		Projector{"StudioProgram", "StudioProgram", 0, nullptr, nullptr, {{"StudioProgram", 0, "", ""}}},
		Projector{"NoTypeIsAPreview", nullptr, -1, "AdnQyw==", nullptr, {{"Preview", -1, "AdnQyw==", ""}}},
		Projector{"AnUnknownTypeIsAPreview", "Sideways", -1, nullptr, "Scene 1", {{"Preview", -1, "", ""}}},
		Projector{"MonitorBeyondTheLastScreen", "Preview", afterTheLastScreen, nullptr, nullptr, std::nullopt},
		Projector{"MonitorAboveNine", "Preview", 10, nullptr, nullptr, std::nullopt}),
	[](const ::testing::TestParamInfo<Projector> &info) { return std::string(info.param.name); });

// Pairs a frontend function with the Host method that lists its results, so one test body serves
// both.
struct SourceWindow {
	const char *name;
	void (*open)(obs_source_t *source);
	std::vector<std::string> (standin::Host::*opened)() const;
};

class HostSourceWindow : public FrontendHost, public ::testing::WithParamInterface<SourceWindow> {};

TEST_P(HostSourceWindow, IsRecordedBySourceNameAndNotForANullSource)
{
	// The null call stands between two real ones, so the expected list shows that it adds no entry
	// and that the order of the calls is kept.
	GetParam().open(host().scene("Scene 2"));
	GetParam().open(nullptr);
	GetParam().open(host().scene("Scene 1"));

	// The outer parentheses are needed because the call operator binds tighter than the member
	// pointer operator.
	EXPECT_THAT((host().*GetParam().opened)(), ElementsAre("Scene 2", "Scene 1"));
	EXPECT_THAT(host().projectorsOpened(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
	, HostSourceWindow,
	::testing::Values(SourceWindow{"Screenshot", obs_frontend_take_source_screenshot,
				       &standin::Host::screenshotsTaken},
			  SourceWindow{"Filters", obs_frontend_open_source_filters, &standin::Host::filtersOpened}),
	[](const ::testing::TestParamInfo<SourceWindow> &info) { return std::string(info.param.name); });

} // namespace

// The frame as the host runs it: one tick, the program output of each video
// mix with the main rendered callbacks after each, in registration order, on
// the graphics thread and with the frame's one frame time; then the displays.

#include "GraphicsFixture.hpp"

#include <algorithm>
#include <string>
#include <thread>

namespace {

class VideoMixes : public GraphicsFixture {
protected:
	// A main rendered callback that notes who was called, when and where.
	struct Call {
		std::string name;
		uint64_t frameTime;
		std::thread::id thread;
	};
	struct Noting {
		std::string name;
		std::vector<Call> *calls;
		std::mutex *mutex;
		static void rendered(void *param)
		{
			auto *self = static_cast<Noting *>(param);
			std::lock_guard lock(*self->mutex);
			self->calls->push_back(
				Call{self->name, obs_get_video_frame_time(), std::this_thread::get_id()});
		}
	};

	void TearDown() override
	{
		obs_remove_main_rendered_callback(Noting::rendered, &first);
		obs_remove_main_rendered_callback(Noting::rendered, &second);
		GraphicsFixture::TearDown();
	}

	// Both callbacks, `first` registered first.
	void addBoth()
	{
		obs_add_main_rendered_callback(Noting::rendered, &first);
		obs_add_main_rendered_callback(Noting::rendered, &second);
	}

	std::vector<Call> taken()
	{
		std::lock_guard lock(mutex);
		std::vector<Call> all;
		all.swap(calls);
		return all;
	}

	static std::vector<std::string> names(const std::vector<Call> &calls)
	{
		std::vector<std::string> result;
		for (const Call &call : calls)
			result.push_back(call.name);
		return result;
	}

	std::mutex mutex;
	std::vector<Call> calls;
	Noting first{"first", &calls, &mutex};
	Noting second{"second", &calls, &mutex};
};

struct TickCount {
	int ticks = 0;
	static void tick(void *param, float) { ++static_cast<TickCount *>(param)->ticks; }
};

TEST_F(VideoMixes, EachMixRunsTheCallbacksInOrderWithTheFramesOneTime)
{
	TickCount ticks;
	obs_add_tick_callback(TickCount::tick, &ticks);
	obs_display_t *display = createDisplay(16, 16);
	addBoth();
	for (int mixes : {1, 2, 3, 1}) {
		SCOPED_TRACE(std::to_string(mixes) + " mixes");
		standin::setVideoMixes(mixes);
		const uint64_t before = obs_get_video_frame_time();
		const long framesBefore = standin::displayInfo(display).framesRendered;
		const int ticksBefore = ticks.ticks;
		standin::renderFrame();

		const std::vector<Call> frame = taken();
		std::vector<std::string> expected;
		for (int mix = 0; mix < mixes; ++mix)
			expected.insert(expected.end(), {"first", "second"});
		EXPECT_EQ(names(frame), expected);
		for (const Call &call : frame)
			EXPECT_EQ(call.frameTime, before + obs_get_frame_interval_ns()) << call.name;
		// The rest of the frame is once a frame, however many mixes.
		EXPECT_EQ(ticks.ticks - ticksBefore, 1);
		EXPECT_EQ(standin::displayInfo(display).framesRendered - framesBefore, 1);
	}
	obs_remove_tick_callback(TickCount::tick, &ticks);
	EXPECT_EQ(standin::displayViolations(), 0);
}

TEST_F(VideoMixes, CallbacksOfEveryMixRunOnTheGraphicsThread)
{
	standin::setVideoMixes(2);
	addBoth();
	standin::startGraphics();
	standin::waitFrames(3);
	standin::stopGraphics();

	const std::vector<Call> all = taken();
	ASSERT_GE(all.size(), 12u) << "three frames of two mixes of two callbacks";
	EXPECT_EQ(all.size() % 4, 0u) << "whole frames only";
	for (const Call &call : all) {
		EXPECT_EQ(call.thread, all.front().thread) << call.name;
		EXPECT_NE(call.thread, std::this_thread::get_id()) << call.name;
	}
	// Four calls a frame, the frame's time in each.
	for (size_t i = 0; i + 4 <= all.size(); i += 4) {
		SCOPED_TRACE("frame at call " + std::to_string(i));
		EXPECT_EQ(names({all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(i) + 4}),
			  (std::vector<std::string>{"first", "second", "first", "second"}));
		for (size_t j = i; j < i + 4; ++j)
			EXPECT_EQ(all[j].frameTime, all[i].frameTime);
		if (i > 0) {
			EXPECT_EQ(all[i].frameTime, all[i - 4].frameTime + obs_get_frame_interval_ns());
		}
	}
}

} // namespace

#pragma once

// The host's graphics context: one lock that the graphics thread holds for the
// render part of every frame and that obs_enter_graphics takes from any other
// thread. Graphics objects may be made, used and freed only inside it.

#include <mutex>

namespace standin::detail {

class GraphicsContext {
public:
	static void enter();
	static void leave();
	// True while the calling thread is inside the context.
	static bool entered();
	// Reports a call made outside the context; false then.
	static bool check(const char *call);

	struct Scope {
		Scope() { enter(); }
		~Scope() { leave(); }
		Scope(const Scope &) = delete;
		Scope &operator=(const Scope &) = delete;
	};
};

} // namespace standin::detail

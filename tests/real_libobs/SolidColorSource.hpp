#pragma once

#include <obs.h>

#include <atomic>
#include <cstdint>
#include <thread>

// A video source of the test's own, 1920x1080, that fills its size with one
// colour through the host's solid-colour effect and counts where it is drawn.
// The wrapper holds one strong reference for its lifetime.
class SolidColorSource {
public:
	// Registers the source type; once, after obs_startup.
	static void registerType();

	// `rgb` is 0xRRGGBB.
	SolidColorSource(const char *name, uint32_t rgb);
	~SolidColorSource();
	SolidColorSource(const SolidColorSource &) = delete;
	SolidColorSource &operator=(const SolidColorSource &) = delete;

	obs_source_t *source() const { return handle; }
	uint32_t rgb() const { return colour; }
	uint64_t renders() const;
	// Renders that ran on a thread other than the host's graphics thread.
	uint64_t rendersOffGraphicsThread() const;

	struct Counters {
		uint32_t rgba = 0;
		std::atomic<uint64_t> renders{0};
		std::atomic<uint64_t> offGraphicsThread{0};
	};

private:
	obs_source_t *handle = nullptr;
	Counters *counters = nullptr;
	uint32_t colour;
};

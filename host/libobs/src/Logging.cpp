// Version, logging and memory: the base services every caller of libobs uses.
#include "Internal.hpp"

#include <standin/ObsStandin.hpp>

#include <util/base.h>
#include <util/bmem.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::atomic<uint32_t> reportedVersion{MAKE_SEMANTIC_VERSION(33, 0, 0)};
std::atomic<long> allocations{0};

// Guards capturedLines and keeps the order on stderr the same as the order captured.
std::mutex logMutex;
std::vector<standin::LogLine> capturedLines;

const char *levelName(int level)
{
	switch (level) {
	case LOG_ERROR:
		return "error";
	case LOG_WARNING:
		return "warning";
	case LOG_INFO:
		return "info";
	default:
		return "debug";
	}
}

} // namespace

namespace standin {

void setVersion(uint32_t version)
{
	reportedVersion = version;
}

std::vector<LogLine> logLines()
{
	std::lock_guard<std::mutex> lock(logMutex);
	return capturedLines;
}

void clearLog()
{
	std::lock_guard<std::mutex> lock(logMutex);
	capturedLines.clear();
}

} // namespace standin

uint32_t obs_get_version(void)
{
	return reportedVersion;
}

const char *obs_get_version_string(void)
{
	// Matches the version reported, kept per thread so the text stays valid.
	thread_local char text[32];
	// Read once, so the three parts come from the same version even if setVersion runs meanwhile.
	// The major number is in the top 8 bits, the minor in the next 8 and the patch in the low 16:
	// 33, 0, 0 gives "33.0.0".
	uint32_t v = reportedVersion;
	snprintf(text, sizeof(text), "%u.%u.%u", v >> 24, (v >> 16) & 0xff, v & 0xffff);
	return text;
}

void blogva(int log_level, const char *format, va_list args)
{
	va_list copy;
	// The measuring pass uses up its argument list, so it works on a copy and leaves args for the
	// real formatting.
	va_copy(copy, args);
	int length = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);

	// A format error gives a negative length; the line is then still logged, as empty text.
	std::string text(length > 0 ? size_t(length) : 0, '\0');
	if (length > 0)
		vsnprintf(text.data(), text.size() + 1, format, args);

	std::lock_guard<std::mutex> lock(logMutex);
	fprintf(stderr, "%s: %s\n", levelName(log_level), text.c_str());
	capturedLines.push_back({log_level, std::move(text)});
}

void blog(int log_level, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	blogva(log_level, format, args);
	va_end(args);
}

// Writes straight to stderr without logMutex or the captured lines, then aborts, so callers need
// no path for its return.
void bcrash(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vfprintf(stderr, format, args);
	va_end(args);
	fputc('\n', stderr);
	abort();
}

void *bmalloc(size_t size)
{
	// As libobs does, a zero-size request still returns a unique block.
	void *block = malloc(size ? size : 1);
	if (!block)
		bcrash("Out of memory while trying to allocate %lu bytes", (unsigned long)size);
	allocations++;
	return block;
}

void *brealloc(void *ptr, size_t size)
{
	// Only a null pointer adds a block; resizing an existing one leaves the count as it was.
	if (!ptr)
		allocations++;
	void *block = realloc(ptr, size ? size : 1);
	if (!block)
		bcrash("Out of memory while trying to allocate %lu bytes", (unsigned long)size);
	return block;
}

void bfree(void *ptr)
{
	if (ptr)
		allocations--;
	free(ptr);
}

void *bmemdup(const void *ptr, size_t size)
{
	void *copy = bmalloc(size);
	// With size 0 the source is not touched, so it may be null, and the caller still gets a block
	// to free.
	if (size)
		memcpy(copy, ptr, size);
	return copy;
}

// Blocks handed out and not yet freed; a balanced run brings it back to its earlier value.
long bnum_allocs(void)
{
	return allocations;
}

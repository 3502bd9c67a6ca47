#pragma once

#include <string>

#include <sys/types.h>

// A private virtual X server for this process, on a display number the server
// picks itself (-displayfd), so parallel test runs never collide.
class XvfbServer {
public:
	XvfbServer() = default;
	~XvfbServer();
	XvfbServer(const XvfbServer &) = delete;
	XvfbServer &operator=(const XvfbServer &) = delete;

	// Starts the server and waits until it accepts clients. On failure returns
	// false and describes why in `error`.
	bool start(std::string &error);
	// ":N", valid after a successful start.
	const std::string &displayName() const { return name; }

private:
	void stop();

	pid_t pid = -1;
	std::string name;
};

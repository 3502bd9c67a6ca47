/*
 * Runs Xvfb as a child process and learns its display number through a pipe. start() forks, waits
 * for a complete line on the read end and turns it into a display name. stop() ends the child and
 * reaps it, both after a failed start and on destruction.
 */
#include "XvfbServer.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The server reports its display number once it is ready; a server that cannot
// start closes the pipe without writing.
constexpr int readyTimeoutMs = 30000;

} // namespace

XvfbServer::~XvfbServer()
{
	stop();
}

bool XvfbServer::start(std::string &error)
{
	int fds[2];
	if (pipe(fds) != 0) {
		error = std::string("pipe: ") + std::strerror(errno);
		return false;
	}
	// Only the read end closes on exec; the write end has to survive it, since Xvfb writes its
	// number there.
	fcntl(fds[0], F_SETFD, FD_CLOEXEC);

	pid = fork();
	if (pid < 0) {
		error = std::string("fork: ") + std::strerror(errno);
		close(fds[0]);
		close(fds[1]);
		return false;
	}
	if (pid == 0) {
		// The server must not outlive a test program that crashes.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		const std::string fd = std::to_string(fds[1]);
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
		       "-noreset", static_cast<char *>(nullptr));
		_exit(127);
	}
	// With the parent's copy closed, read() reports end of file once the child is gone, instead of
	// leaving the loop to its timeout.
	close(fds[1]);

	std::string number;
	pollfd readable = {fds[0], POLLIN, 0};
	while (number.empty() || number.back() != '\n') {
		if (poll(&readable, 1, readyTimeoutMs) <= 0)
			break;
		char chunk[16];
		const ssize_t got = read(fds[0], chunk, sizeof(chunk));
		if (got <= 0)
			break;
		number.append(chunk, static_cast<size_t>(got));
	}
	close(fds[0]);

	if (number.empty() || number.back() != '\n') {
		error = "Xvfb did not start (is the xvfb package installed?)";
		stop();
		return false;
	}
	// Drops the newline, so "99\n" gives ":99".
	number.pop_back();
	name = ":" + number;
	return true;
}

void XvfbServer::stop()
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	pid = -1;
}

/*
 * Turns SIGINT and SIGTERM into a callback on the event loop. The handler writes the signal number
 * as one byte to a socket pair, and a notifier on the other end reads it and calls quit. The pair
 * is file-wide state, so one object at a time may exist.
 */
#include "QuitSignals.hpp"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};

void onSignal(int signal)
{
	// A handler may interrupt any code, so it does nothing beyond write(), which is
	// async-signal-safe.
	const unsigned char number = static_cast<unsigned char>(signal);
	[[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
}

} // namespace

QuitSignals::QuitSignals(std::function<void(int)> quit_) : quit(std::move(quit_))
{
	// Without the pair no handler is installed, and both signals keep their previous effect.
	if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0)
		return;
	notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
	QObject::connect(notifier, &QSocketNotifier::activated, this, [this]() {
		unsigned char number = 0;
		if (::read(pipeEnds[0], &number, 1) == 1 && quit)
			quit(number);
	});
	struct sigaction action = {};
	action.sa_handler = onSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
	// The handlers go first, so that none writes to a descriptor closed below.
	std::signal(SIGINT, SIG_DFL);
	std::signal(SIGTERM, SIG_DFL);
	delete notifier;
	notifier = nullptr;
	for (int &end : pipeEnds) {
		if (end >= 0)
			::close(end);
		end = -1;
	}
}

#pragma once

// SIGINT and SIGTERM end the host as closing its window does: the signal only
// wakes the event loop (through a pipe), which then runs `quit` on the
// user-interface thread, so the host's exit sequence runs in full.

#include <QObject>

#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
public:
	explicit QuitSignals(std::function<void(int signal)> quit);
	~QuitSignals() override;

private:
	std::function<void(int)> quit;
	QSocketNotifier *notifier = nullptr;
};

#include "UiThread.hpp"

#include <standin/ObsStandin.hpp>

#include <util/base.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace standin::frontend {

namespace {
std::atomic<int> violations{0};

std::mutex queueMutex;
std::deque<std::function<void()>> queuedWork; // under queueMutex
QObject *drainer = nullptr;                   // under queueMutex; lives on the UI thread

const QEvent::Type drainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Receives one plain event per batch of work; the event carries nothing, so
// everything the work holds passes between the threads under queueMutex alone.
class WorkDrainer : public QObject {
public:
	~WorkDrainer() override
	{
		std::lock_guard<std::mutex> lock(queueMutex);
		drainer = nullptr;
		queuedWork.clear();
	}

	bool event(QEvent *event) override
	{
		if (event->type() != drainEvent)
			return QObject::event(event);
		std::deque<std::function<void()>> batch;
		{
			std::lock_guard<std::mutex> lock(queueMutex);
			batch.swap(queuedWork);
		}
		for (auto &work : batch)
			work();
		return true;
	}
};
} // namespace

bool checkUiThread(const char *call)
{
	if (standin::onUiThread())
		return true;
	blog(LOG_ERROR, "[standin] thread: %s called off the UI thread", call);
	++violations;
	return false;
}

int threadViolations()
{
	return violations.load();
}

void resetThreadViolations()
{
	violations = 0;
}

void openUiWorkQueue()
{
	QCoreApplication *app = QCoreApplication::instance();
	std::lock_guard<std::mutex> lock(queueMutex);
	if (drainer || !app)
		return;
	// Deleted with the application object, which outlives every host.
	drainer = new WorkDrainer;
	drainer->setParent(app);
}

void postToUiThread(std::function<void()> work)
{
	std::lock_guard<std::mutex> lock(queueMutex);
	if (!drainer)
		return;
	queuedWork.push_back(std::move(work));
	// One event drains everything queued before it runs.
	if (queuedWork.size() == 1)
		QCoreApplication::postEvent(drainer, new QEvent(drainEvent));
}

} // namespace standin::frontend

/*
 * Turns the Qt event loop by hand, for callers that do not run one themselves.
 */
#include "support/EventPump.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace support {

void pumpEvents(int rounds)
{
	for (int i = 0; i < rounds; ++i) {
		QCoreApplication::sendPostedEvents();
		// Deferred deletions are asked for by type because the plain call can leave them queued.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	}
}

} // namespace support

#pragma once

namespace support {

// Delivers everything queued so far, and what that queues in turn, up to
// `rounds` turns of the event loop: posted calls, zero-delay timers and
// deferred deletions.
void pumpEvents(int rounds = 5);

} // namespace support

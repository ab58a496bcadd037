/*
 * Runs the queued events first, then the deferred deletes, which processEvents() alone can leave
 * pending.
 */
#include "tests/support/MessageRecorder.h"

#include <QCoreApplication>
#include <QEvent>

namespace velmora::test {

void processQueued() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace velmora::test

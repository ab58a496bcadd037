#pragma once

#include <QObject>

class QWidget;
#include <functional>

namespace velmora {

// Work the program does ahead of need while it waits on its user (the splash's seconds, the
// notes dialog): small pieces, one per turn of the event loop, so that a paint or a timer
// that falls due waits for one piece at most, never for the whole. A piece that fails
// (memory running out) is dropped silently: its work is then done when it is needed.
namespace IdleWork {

// Queues a piece after those already queued. It is skipped if `context` is gone by its turn.
void add(QObject* context, std::function<void()> piece);
// Queues it once the window is the active one and has been painted so: a window manager
// activates a new window after its first paint, and the window then paints its focus mark; a
// piece run before that would hold the paint back. A window not made active within a second
// gets it then.
void addWhenActive(QWidget* window, std::function<void()> piece);
// Starts running the queued pieces, and those queued later, once control is back in the
// event loop. Starting again changes nothing.
void start();
// Whether pieces are queued that have not run yet.
bool pending();
// Drops the queued pieces and stops, for a new run in the same process.
void reset();

} // namespace IdleWork
} // namespace velmora

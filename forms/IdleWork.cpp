#include "forms/IdleWork.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <deque>

namespace velmora::IdleWork {

namespace {

struct Piece {
    QPointer<QObject> context;
    std::function<void()> work;
};

struct Queue {
    std::deque<Piece> pieces;
    bool started = false;
    bool scheduled = false;
    // Bumped by reset, so that a turn scheduled before it does nothing.
    unsigned run = 0;
};

Queue& queue() {
    // Never destroyed: its pieces may hold Qt objects, which must not outlive the application.
    static Queue& q = *new Queue;
    return q;
}

void runOne(unsigned run);

void schedule() {
    Queue& q = queue();
    if (q.scheduled || !q.started || q.pieces.empty() || QCoreApplication::instance() == nullptr)
        return;
    q.scheduled = true;
    // A zero-interval timer runs after the events already waiting, paints included.
    QTimer::singleShot(0, QCoreApplication::instance(), [run = q.run] { runOne(run); });
}

void runOne(unsigned run) {
    Queue& q = queue();
    if (run != q.run)
        return;
    q.scheduled = false;
    while (!q.pieces.empty()) {
        Piece piece = std::move(q.pieces.front());
        q.pieces.pop_front();
        if (piece.context.isNull())
            continue;
        try {
            piece.work();
        } catch (...) {
            // Done ahead of need only: what failed here is done when it is needed.
        }
        break;
    }
    schedule();
}

} // namespace

void add(QObject* context, std::function<void()> piece) {
    queue().pieces.push_back({context, std::move(piece)});
    schedule();
}

void start() {
    queue().started = true;
    schedule();
}

bool pending() {
    return !queue().pieces.empty();
}

void reset() {
    Queue& q = queue();
    q.pieces.clear();
    q.started = false;
    q.scheduled = false;
    ++q.run;
}

} // namespace velmora::IdleWork

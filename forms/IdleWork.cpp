#include "forms/IdleWork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>

namespace velmora::IdleWork {

namespace {

struct Piece {
    QPointer<QObject> context;
    std::function<void()> work;
};

struct Queue {
    std::deque<Piece> pieces;
    // Pieces waiting for their window's activation.
    int waiting = 0;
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

namespace {

// Waits for its window's activation, then queues the piece behind the paint it brings.
class Activation : public QObject {
public:
    Activation(QWidget* window, std::function<void()> piece)
        : QObject(window), window_(window), piece_(std::move(piece)) {
        window->installEventFilter(this);
        ++queue().waiting;
        QTimer::singleShot(1000, this, [this] { queuePiece(); });
    }
    ~Activation() override {
        if (piece_)
            unwait();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate)
            // After the events the activation posts, its repaint among them.
            QMetaObject::invokeMethod(
                this, [this] { queuePiece(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void queuePiece() {
        if (!piece_)
            return;
        unwait();
        add(window_, std::move(piece_));
        piece_ = nullptr;
        deleteLater();
    }

    // Reset may have forgotten the waiting already.
    static void unwait() {
        if (queue().waiting > 0)
            --queue().waiting;
    }

    QWidget* window_;
    std::function<void()> piece_;
};

} // namespace

void addWhenActive(QWidget* window, std::function<void()> piece) {
    if (window->isActiveWindow()) {
        add(window, std::move(piece));
        return;
    }
    new Activation(window, std::move(piece));
}

void start() {
    queue().started = true;
    schedule();
}

bool pending() {
    return !queue().pieces.empty() || queue().waiting > 0;
}

void reset() {
    Queue& q = queue();
    q.pieces.clear();
    q.waiting = 0;
    q.started = false;
    q.scheduled = false;
    ++q.run;
}

} // namespace velmora::IdleWork

#include "PlaceKeeper.h"

#include "Twips.h"

#include <QEvent>
#include <QWidget>

namespace velmora {

namespace {

constexpr Qt::WindowStates NotNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// Where a frame of the given size is centred on the screen's available area.
QPoint centredFrame(QSize frame) {
    QRect rect(QPoint(0, 0), frame);
    rect.moveCenter(twips::availableArea().center());
    return rect.topLeft();
}

} // namespace

PlaceKeeper* PlaceKeeper::keep(QWidget* window) {
    return new PlaceKeeper(window);
}

PlaceKeeper::PlaceKeeper(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

bool PlaceKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!place_) {
            // Centred by its frame where the frame is known already, else by its client area
            // until the window manager frames it. The platform may still shift the window to
            // put its frame where it was asked for, with no move event: look again then.
            place_ = twips::centredPlace(window_);
            size_ = window_->size();
            frame_ = window_->frameGeometry().size();
            scheduleReturn();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        observe();
        break;
    default:
        break;
    }
    return false;
}

// Looks at where the window manager has put the window, and decides whether it goes back.
void PlaceKeeper::observe() {
    if (!place_ || pending_ || !window_->isVisible())
        return;
    if (window_->windowState() & NotNormal) {
        scheduleReturn();
        return;
    }
    const QRect frame = window_->frameGeometry();
    if (window_->size() != size_) {
        // A frame over the whole available area is a maximise whose state has not been
        // announced yet (window managers send the geometry and the state in either order).
        if (frame.contains(twips::availableArea())) {
            scheduleReturn();
            return;
        }
        // The user resized the window; dragging its left or top edge moves it too.
        place_ = frame.topLeft();
        size_ = window_->size();
        frame_ = frame.size();
        centred_ = false;
        refused_.reset();
        return;
    }
    if (frame.size() != frame_) {
        // The window manager has framed the window (or changed its frame): centre the whole
        // window, not its client area.
        frame_ = frame.size();
        if (centred_)
            place_ = twips::centredPlace(window_);
    }
    if (frame.topLeft() == *place_)
        return;
    if (refused_ == frame.topLeft()) {
        // The window manager put it back where it was after a return: not a move to undo
        // but its rule, which the window follows rather than fight.
        place_ = frame.topLeft();
        centred_ = false;
        refused_.reset();
        return;
    }
    refused_ = frame.topLeft();
    scheduleReturn();
}

// The return waits until the window manager's own handling of the event is done.
void PlaceKeeper::scheduleReturn() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { returnToPlace(); }, Qt::QueuedConnection);
}

void PlaceKeeper::returnToPlace() {
    pending_ = false;
    if (!place_ || !window_->isVisible())
        return;
    const Qt::WindowStates state = window_->windowState();
    if (state & NotNormal) {
        window_->setWindowState(state & ~NotNormal);
        if (state & Qt::WindowMinimized) {
            window_->raise();
            window_->activateWindow();
        }
    }
    if (window_->size() != size_)
        window_->resize(size_);
    // Never off the screen, nor partly: a place that no longer fits is centred again.
    if (!twips::availableArea().contains(QRect(*place_, frame_))) {
        place_ = centredFrame(frame_);
        centred_ = true;
    }
    if (window_->frameGeometry().topLeft() != *place_)
        window_->move(*place_);
}

} // namespace velmora

#include "forms/PlaceKeeper.h"

#include "forms/Twips.h"

#include <QEvent>
#include <QWidget>

namespace velmora {

namespace {

constexpr Qt::WindowStates NotNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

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
            takeFrame();
            place_ = QRect(twips::centredPlace(frame_) + frameOffset_, window_->size());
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

void PlaceKeeper::takeFrame() {
    const QRect frame = window_->frameGeometry();
    frame_ = frame.size();
    frameOffset_ = window_->geometry().topLeft() - frame.topLeft();
}

// Looks at where the window manager has put the window, and decides whether it goes back.
// Places are compared by the client area, which the window system reports exactly; the frame
// the toolkit reckons can lag behind a change of decorations (a maximised window has none).
void PlaceKeeper::observe() {
    if (!place_ || pending_ || !window_->isVisible())
        return;
    if (window_->windowState() & NotNormal) {
        scheduleReturn();
        return;
    }
    const QRect client = window_->geometry();
    if (client.size() != place_->size()) {
        // Coming back from a maximise the old geometry may still be reported for a while; and
        // a frame the size of the whole available area is a maximise whose state has not been
        // announced yet, or came after the state was taken back: window managers send the
        // geometry and the state in either order, and the new position may come later still.
        const QSize frame = window_->frameGeometry().size();
        const QSize area = twips::availableArea().size();
        if (restoring_ || (frame.width() >= area.width() && frame.height() >= area.height())) {
            scheduleReturn();
            return;
        }
        // The user resized the window; dragging its left or top edge moves it too.
        place_ = client;
        takeFrame();
        centred_ = false;
        refused_.reset();
        return;
    }
    restoring_ = false;
    if (window_->frameGeometry().size() != frame_) {
        // Once the window manager has framed the window, the whole window is centred, not its
        // client area. Later changes of the frame (the decorations of a maximised window,
        // reckoned late) move nothing.
        const bool firstFrame = frame_ == place_->size();
        takeFrame();
        if (firstFrame && centred_)
            place_->moveTopLeft(twips::centredPlace(frame_) + frameOffset_);
    }
    if (client.topLeft() == place_->topLeft())
        return;
    if (refused_ == client.topLeft()) {
        // The window manager put it back where it was after a return: not a move to undo
        // but its rule, which the window follows rather than fight.
        place_->moveTopLeft(client.topLeft());
        centred_ = false;
        refused_.reset();
        return;
    }
    refused_ = client.topLeft();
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
        // The window manager now gives back the normal geometry and frame; what it reports
        // until then is no resize by the user. Set before the call: the widget announces its
        // new state at once, while the maximised geometry is still the one known.
        restoring_ = true;
        refused_.reset();
        window_->setWindowState(state & ~NotNormal);
        if (state & Qt::WindowMinimized) {
            window_->raise();
            window_->activateWindow();
        }
        return;
    }
    // Never off the screen, nor partly: a place that no longer fits is centred again.
    if (!twips::availableArea().contains(QRect(place_->topLeft() - frameOffset_, frame_))) {
        place_->moveTopLeft(twips::centredPlace(frame_) + frameOffset_);
        centred_ = true;
    }
    if (window_->geometry() != *place_)
        window_->setGeometry(*place_);
}

} // namespace velmora

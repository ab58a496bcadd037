#include "forms/FrameCentring.h"

#include "forms/Twips.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velmora {

FrameCentring::FrameCentring(QWidget* window)
    : QObject(window), window_(window), restored_(window->size()) {
    window->installEventFilter(this);
}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && !done_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::WindowStateChange)) {
        tries_ = 0;
        QMetaObject::invokeMethod(
            this, [this] { look(); }, Qt::QueuedConnection);
    }
    return false;
}

void FrameCentring::look() {
    constexpr Qt::WindowStates NotNormal =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (done_ || !window_->isVisible() || (window_->windowState() & NotNormal))
        return;
    const QRect frame = window_->frameGeometry();
    // The restored size comes after the state, and the frame's extents with no event of their
    // own: until both are in, look again shortly, a few times.
    if (window_->size() != restored_ || frame.size() == window_->size()) {
        if (tries_++ < 20)
            QTimer::singleShot(50, this, [this] { look(); });
        return;
    }
    done_ = true;
    window_->move(twips::centredPlace(frame.size()));
}

} // namespace velmora

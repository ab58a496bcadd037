#include "forms/FocusFollower.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace velmora {

FocusFollower::FocusFollower(QScrollArea* view, QWidget* contents)
    : QObject(view), view_(view), viewport_(view->viewport()), contents_(contents) {
    viewport_->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now, false); });
    // Tab with no other control to go to leaves the focus where it is, with no change to
    // follow: the key itself brings the focused control into sight.
    for (QWidget* control : contents->findChildren<QWidget*>())
        if (control->focusPolicy() & Qt::TabFocus)
            control->installEventFilter(this);
}

bool FocusFollower::eventFilter(QObject* watched, QEvent* event) {
    // The view's size comes from the window system after the window opens. Compared by
    // address alone: the viewport also sees events while the view is taken down.
    if (watched == viewport_ && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this, [this] { follow(view_ ? view_->window()->focusWidget() : nullptr, true); },
            Qt::QueuedConnection);
    if (watched != viewport_ && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab ||
         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab))
        QMetaObject::invokeMethod(
            this, [this] { follow(QApplication::focusWidget(), false); }, Qt::QueuedConnection);
    return false;
}

void FocusFollower::follow(QWidget* focused, bool fromCorner) {
    if (focused == nullptr || !view_ || !contents_ || !contents_->isAncestorOf(focused))
        return;
    if (fromCorner) {
        view_->horizontalScrollBar()->setValue(0);
        view_->verticalScrollBar()->setValue(0);
    }
    view_->ensureWidgetVisible(focused, 0, 0);
}

} // namespace velmora

#include "forms/Form.h"

#include "forms/Accessible.h"
#include "forms/IdleWork.h"
#include "forms/RunTime.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velmora {

Form::~Form() {
    if (window_ != nullptr) {
        window_->removeEventFilter(this);
        delete window_;
        window_ = nullptr;
    }
}

void Form::release() {
    RunTime::guard([this] { Form_Terminate(); });
}

void Form::load() {
    installAccessibleInterfaces();
    painted_ = false;
    window_ = createWindow();
    window_->installEventFilter(this);
    RunTime::formLoaded();
    Form_Load();
}

void Form::Show() {
    if (!isLoaded())
        load();
    if (isLoaded() && !window_->isVisible()) {
        window_->show();
        // The first paint is told by the native window's first expose: a window whose
        // controls cover it (a scroll area) gets no paint event of its own.
        if (QWindow* native = window_->windowHandle())
            native->installEventFilter(this);
    }
}

void Form::Unload() {
    if (!isLoaded() || unloading_)
        return;
    unloading_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{unloading_};
    Form_Unload();

    QWidget* window = std::exchange(window_, nullptr);
    window->removeEventFilter(this);
    // The window's timers end with it, even before the deferred delete runs.
    for (QTimer* timer : window->findChildren<QTimer*>())
        timer->stop();
    window->hide();
    // Unload may run inside a handler of one of the window's own controls.
    window->deleteLater();
    RunTime::formUnloaded();
}

HDC Form::hDC() const {
    return window_ != nullptr ? static_cast<HDC>(window_->winId()) : 0;
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close) {
        // The close box unloads the form; the run time destroys the window itself.
        event->ignore();
        RunTime::guard([this] { Unload(); });
        return true;
    }
    // The window's own paint, or the native window's first expose, which its first paint
    // follows; a platform may expose a window inside its show, before that is watched.
    const bool shown = (watched == window_ && event->type() == QEvent::Paint) ||
                       (event->type() == QEvent::Expose && window_ != nullptr &&
                        watched == window_->windowHandle() && window_->windowHandle()->isExposed());
    if (shown && !painted_) {
        painted_ = true;
        // Queued: the whole window is painted and on screen before this runs.
        QTimer::singleShot(0, window_, [this, window = window_] {
            if (window_ == window)
                RunTime::guard([this] { afterFirstPaint(); });
            // A window is on screen: the program can work ahead while it waits on its user.
            IdleWork::start();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora

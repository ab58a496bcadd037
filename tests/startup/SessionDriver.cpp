// Preloaded (LD_PRELOAD) into the real program by tst_sessionend. It drives the program to one
// of its windows without waiting out the splash, then either ends the process with exit(1)
// from inside the event loop, as Qt's xcb and wayland plugins do when the display goes away,
// or says "ready" on standard output so that the test can take the display away itself; or,
// at the statistics window, presses its button, answers the press's boxes, copies the readings
// as Ctrl+C does and writes what the clipboard then holds to standard output (in the locale's
// code page), and closes the window.
//
// VELMORA_DRIVER_STAGE:  notes (the Read Me dialog), statistics (the statistics window) or box
//                        (the first information box of a press, over the statistics window).
// VELMORA_DRIVER_ACTION: exit, ready, or copy (at the statistics window).
// Without VELMORA_DRIVER_STAGE the library does nothing.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

// The top-level windows that have been painted: a window's timer is hurried only after its
// first paint, so that every window the program opens is painted on the way.
class PaintWatch : public QObject {
public:
    bool painted(const QWidget* window) const { return painted_.contains(window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted_.insert(static_cast<QWidget*>(watched)->window());
        return false;
    }

private:
    QSet<const QWidget*> painted_;
};

PaintWatch* paints = nullptr;

bool stageReached(const QByteArray& stage) {
    if (stage == "box") {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && modal->isVisible() && qobject_cast<QMessageBox*>(modal);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (stage == "notes" && window->windowTitle() == QLatin1String("Read Me"))
            return true;
        if (stage == "statistics" &&
            window->findChild<QPushButton*>(QStringLiteral("showcommand")) != nullptr)
            return true;
    }
    return false;
}

// One step of a press and its copy: the button pressed, a box answered, or, once the button
// reads Refresh, the readings copied, written out and the window closed. True at the end.
bool pressAndCopy(QWidget* window) {
    static bool pressed = false;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (box->isVisible())
            box->accept();
        return false;
    }
    auto* button = window->findChild<QPushButton*>(QStringLiteral("showcommand"));
    if (button == nullptr)
        return false;
    if (!pressed) {
        pressed = true;
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        return false;
    }
    if (button->text() != QLatin1String("Refresh"))
        return false;
    for (QAction* copy : window->actions()) {
        if (copy->text() != QLatin1String("Copy Readings"))
            continue;
        copy->trigger();
        const QByteArray text = QApplication::clipboard()->text().toLocal8Bit();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        std::fflush(stdout);
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        return true;
    }
    return false;
}

void poll(const QByteArray& stage, const QByteArray& action, QTimer* poller) {
    static bool pressed = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // The splash's timer ticks now instead of after its 9 s, once the splash is painted.
        if (!paints->painted(window))
            continue;
        for (QTimer* timer : window->findChildren<QTimer*>())
            if (timer->isActive() && timer->interval() > 1000)
                timer->start(0);
        if (stage == "box" && !pressed) {
            if (auto* button = window->findChild<QPushButton*>(QStringLiteral("showcommand"))) {
                pressed = true;
                // Queued, so that the press and its box run from the event loop.
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    }
    if (!stageReached(stage))
        return;
    if (action == "copy") {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() &&
                window->findChild<QPushButton*>(QStringLiteral("showcommand")) != nullptr &&
                pressAndCopy(window))
                poller->stop();
        return;
    }
    if (action == "exit")
        std::exit(1);
    poller->stop();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

void startDriving() {
    const QByteArray stage = qgetenv("VELMORA_DRIVER_STAGE");
    if (stage.isEmpty())
        return;
    const QByteArray action = qgetenv("VELMORA_DRIVER_ACTION");
    // The application object is still being built: start once its event loop runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [stage, action] {
            paints = new PaintWatch;
            paints->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(paints);
            auto* poller = new QTimer(QCoreApplication::instance());
            poller->setInterval(10);
            QObject::connect(poller, &QTimer::timeout,
                             [stage, action, poller] { poll(stage, action, poller); });
            poller->start();
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)

#include "Program.h"

#include "GraphicalSession.h"
#include "Pictures.h"
#include "RunTime.h"
#include "VelmoraModule.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

constexpr const char* NoSessionMessage =
    "velmora: needs a graphical session (no X11 or Wayland display was found)\n";
constexpr const char* SessionEndedMessage = "velmora: the graphical session ended\n";

// Qt's window-system plugins (xcb, wayland) end the process with exit(1) from inside the event
// loop when the display goes away; nothing else calls exit() while the loop runs.
bool eventLoopRunning = false;

void sayWhenTheSessionEnds() {
    if (!eventLoopRunning)
        return;
    std::fputs(SessionEndedMessage, stderr);
    // The windows are gone with the display and Qt's globals are being torn down under a live
    // application object: end here, before the remaining exit handlers and static destructors.
    std::fflush(nullptr);
    std::_Exit(1);
}

// Qt cannot open its window system (for example a display that does not answer): say so in
// one line and leave, instead of aborting.
void fatalToOneLine(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(NoSessionMessage, stderr);
        std::_Exit(1);
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int runProgram(int argc, char** argv, const std::function<void(QApplication&)>& beforeStart) {
    if (!graphicalSessionAvailable(argc, argv)) {
        std::fputs(NoSessionMessage, stderr);
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(fatalToOneLine);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(RunTime::title());
    QApplication::setOrganizationName(RunTime::title());
    QApplication::setWindowIcon(appIcon());
    if (beforeStart)
        beforeStart(app);

    static const bool atExitSet = std::atexit(sayWhenTheSessionEnds) == 0;
    Q_UNUSED(atExitSet)
    RunTime::start(&VelmoraModule::Main);
    eventLoopRunning = true;
    const int status = QApplication::exec();
    eventLoopRunning = false;
    // The forms and their widgets go while the application object still exists.
    RunTime::releaseForms();
    return status;
}

} // namespace velmora

#include "Program.h"

#include "Fonts.h"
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
    useProgramFonts();
    if (beforeStart)
        beforeStart(app);

    RunTime::start(&VelmoraModule::Main);
    const int status = QApplication::exec();
    RunTime::releaseForms();
    return status;
}

} // namespace velmora

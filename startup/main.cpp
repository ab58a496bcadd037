#include "GraphicalSession.h"
#include "Pictures.h"
#include "RunTime.h"
#include "VelmoraModule.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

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

int main(int argc, char** argv) {
    if (!velmora::graphicalSessionAvailable(argc, argv)) {
        std::fputs(NoSessionMessage, stderr);
        return 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(fatalToOneLine);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(velmora::RunTime::title());
    QApplication::setOrganizationName(velmora::RunTime::title());
    QApplication::setWindowIcon(velmora::appIcon());

    velmora::RunTime::start(&velmora::VelmoraModule::Main);
    const int status = QApplication::exec();
    velmora::RunTime::releaseForms();
    return status;
}

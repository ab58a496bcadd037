#include "Program.h"

#include "GraphicalSession.h"
#include "Pictures.h"
#include "RunTime.h"
#include "VelmoraModule.h"
#include "WindowClass.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <optional>

namespace velmora {

namespace {

// The desktop entry's id, which the window system's class and the Wayland app id repeat so
// that a desktop ties the running windows to their launcher.
constexpr const char* DesktopId = "org.velmora.Velmora";

} // namespace

int runProgram(int argc, char** argv, const std::function<void(QApplication&)>& beforeStart) {
    if (!graphicalSessionAvailable(argc, argv)) {
        std::fputs(sessionMessage({SessionFault::NoDisplay, {}}).c_str(), stderr);
        return 1;
    }
    std::optional<WindowSystemWatch> watch(std::in_place);
    QApplication app(argc, argv);
    // A screen of 256 colours or fewer cannot be painted on.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (const auto fault = faultOfScreen(screen != nullptr ? screen->depth() : 0)) {
        watch->dropHeld();
        std::fputs(sessionMessage(*fault).c_str(), stderr);
        return 1;
    }
    watch.reset();
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
    nameWindowClasses();
    QApplication::setApplicationName(RunTime::title());
    QApplication::setOrganizationName(RunTime::title());
    QApplication::setWindowIcon(appIcon());
    if (beforeStart)
        beforeStart(app);

    RunTime::start(&VelmoraModule::Main);
    const int status = QApplication::exec();
    RunTime::releaseForms();
    return status;
}

} // namespace velmora

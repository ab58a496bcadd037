#include "startup/Program.h"

#include "forms/IdleWork.h"
#include "forms/Pictures.h"
#include "forms/RunTime.h"
#include "startup/CommandLine.h"
#include "startup/Console.h"
#include "startup/FontConfiguration.h"
#include "startup/Fonts.h"
#include "startup/GraphicalSession.h"
#include "startup/ReadingsCommand.h"
#include "startup/VelmoraModule.h"
#include "startup/WindowClass.h"
#include "text/CodePage.h"

#include <QApplication>
#include <QScreen>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace velmora {

namespace {

// The desktop entry's id, which the window system's class and the Wayland app id repeat so
// that a desktop ties the running windows to their launcher.
constexpr const char* DesktopId = "org.velmora.Velmora";

constexpr const char* SessionEndedMessage = "velmora: the graphical session ended\n";

// Qt's window-system plugins end the process when the display goes away: xcb with exit(1)
// from inside the event loop, wayland with _exit(1), past any exit handler. Nothing else ends
// the process while the loop runs.
std::atomic<bool> eventLoopRunning = false;
QtMessageHandler qtMessages = nullptr;

[[noreturn]] void endWithTheSession() {
    // The plugins' threads may get here together: the first one says it and ends the process.
    static std::atomic<bool> ending = false;
    if (ending.exchange(true))
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    std::fputs(SessionEndedMessage, stderr);
    // The windows are gone with the display and Qt's globals may be torn down under a live
    // application object: end here, before any further exit handler or static destructor.
    std::fflush(nullptr);
    std::_Exit(1);
}

void atExit() {
    if (eventLoopRunning)
        endWithTheSession();
}

// Both plugins say that the connection broke just before they end the process; the program
// says it in its own one line and ends at once.
void sessionMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("The X11 connection broke")) ||
                                 message.startsWith(QLatin1String("The Wayland connection broke"))))
        endWithTheSession();
    // Qt waits for the threads it starts: for its pool's painting, for its session bus, which
    // the accessibility bridge asks for. One it could not start is waited for without end, so
    // the program ends in one line instead. Qt tells it as critical.
    const QByteArray text = message.toUtf8();
    if (const auto fault =
            faultInQtMessage({}, std::string_view(text.constData(), text.size()), {});
        fault && fault->kind == SessionFault::NoThread) {
        std::fputs(sessionMessage(*fault).c_str(), stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    qtMessages(type, context, message);
}

} // namespace

int runProgram(int argc, char** argv, const std::function<void(QApplication&)>& beforeStart) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Windows:
        break;
    case CommandLine::Action::Readings:
    case CommandLine::Action::Json:
        return runReadingsCommand(argc, argv, line);
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
    case CommandLine::Action::Wrong:
        // The locale's code page, which the application object would set, for an argument
        // quoted back as it was typed.
        std::setlocale(LC_ALL, "");
        if (line.action == CommandLine::Action::Wrong) {
            Console::error(QStringLiteral("velmora: ") +
                           CodePage::decode(QByteArray::fromStdString(line.wrong)));
            return 2;
        }
        return Console::out(QString::fromStdString(line.action == CommandLine::Action::Help
                                                       ? helpText()
                                                       : versionText()),
                            Console::Encoding::CodePage)
                   ? 0
                   : 1;
    }
    if (!graphicalSessionAvailable(argc, argv)) {
        std::fputs(sessionMessage({SessionFault::NoDisplay, {}}).c_str(), stderr);
        return 1;
    }
    std::optional<WindowSystemWatch> watch(std::in_place);
    // Read while the window system starts, which takes longer.
    FontConfigurationLoad fontConfiguration;
    QApplication app(argc, argv);
    fontConfiguration.wait();
    // A screen of 256 colours or fewer cannot be painted on.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (const auto fault = faultOfScreen(screen != nullptr ? screen->depth() : 0)) {
        watch->dropHeld();
        std::fputs(sessionMessage(*fault).c_str(), stderr);
        return 1;
    }
    watch.reset();
    // Qt's raster engine fills a large picture or gradient (a stretched frame, a long scroll
    // bar) on threads of its global pool, one per 64 rows, and waits for them: each takes a
    // stack, an event descriptor and, once it allocates, an arena of address space. One thread,
    // kept once started, does that work for windows of this size, so that no later paint
    // depends on starting another.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    qtMessages = qInstallMessageHandler(sessionMessages);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
    nameWindowClasses();
    QApplication::setApplicationName(RunTime::title());
    QApplication::setOrganizationName(RunTime::title());
    // Every window's icon, drawn at its sizes; no window needs it to be painted.
    IdleWork::add(&app, [] { QApplication::setWindowIcon(appIcon()); });
    useProgramFonts();
    if (beforeStart)
        beforeStart(app);

    static const bool atExitSet = std::atexit(atExit) == 0;
    Q_UNUSED(atExitSet)
    RunTime::start(&VelmoraModule::Main);
    eventLoopRunning = true;
    const int status = QApplication::exec();
    eventLoopRunning = false;
    qInstallMessageHandler(qtMessages);
    // The forms and their widgets go while the application object still exists.
    RunTime::releaseForms();
    return status;
}

} // namespace velmora

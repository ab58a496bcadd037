// One fresh process for the cold-press benchmark. Modes:
//   record    prints the calls the first press makes (RawCalls' line form);
//   press     prints the nanoseconds of the first press on the real backend, then the medians
//             of later presses in the same process: as they come (most readings unchanged, so
//             most boxes keep their text) and with every box emptied before the press, so
//             that the press fills all seventeen as the first one does, each made as the first
//             is, from the event loop after the window has repainted and idled; last, the
//             median of refilling presses made back to back, with the processor's caches warm;
//   raw FILE  prints the nanoseconds of the calls listed in FILE, made directly.
// The press modes run the program as a user meets it: the splash, painted, with the program
// left idle as long as it has work to do ahead (the splash stays up for 9 s), the notes
// dialog, painted, closed, and the statistics window, painted, before the press. The press's
// two message boxes are answered at once.
#include "benchmarks/Median.h"
#include "benchmarks/RawCalls.h"
#include "controls/FittingTextBox.h"
#include "forms/IdleWork.h"
#include "forms/QtDisplayFacts.h"
#include "notes/frmTip.h"
#include "splash/frmSplash.h"
#include "startup/Program.h"
#include "statistics/VelmoraForm.h"
#include "system/linux/LinuxSystemQueries.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace velmora;

namespace {

constexpr int LaterPresses = 31;

int rawCalls(int argc, char** argv) {
    QApplication app(argc, argv);
    installQtDisplayFacts(); // as the run time does once the application exists
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const auto calls = deserialise(file.readAll().toStdString());
    QElapsedTimer timer;
    timer.start();
    const std::size_t sink = makeRawCalls(calls);
    const qint64 ns = timer.nsecsElapsed();
    std::printf("%lld %zu\n", static_cast<long long>(ns), sink % 2);
    return 0;
}

bool painted(const Form& f) {
    const QWindow* window = f.isLoaded() ? f.window()->windowHandle() : nullptr;
    return window != nullptr && window->isExposed();
}

// Walks the program from its splash to the press, one step each time its condition holds.
class Driver : public QObject {
public:
    explicit Driver(bool record) : record_(record) {
        auto* poll = new QTimer(this);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, this, [this] { step(); });
        poll->start();
        deadline_.start();
    }

private:
    void step() {
        if (deadline_.elapsed() > 20000) {
            std::fputs("the program did not reach its statistics window\n", stderr);
            QCoreApplication::exit(1);
            return;
        }
        frmSplash& splash = form<frmSplash>();
        if (stage_ == 0 && painted(splash) && !IdleWork::pending()) {
            // The splash's tick, as after its 9 s.
            QMetaObject::invokeMethod(splash.Timer1, "timeout");
            stage_ = 1;
        } else if (stage_ == 1 && painted(form<frmTip>()) && !IdleWork::pending()) {
            RunTime::guard([] { form<frmTip>().Unload(); });
            stage_ = 2;
        } else if (stage_ == 2 && painted(form<VelmoraForm>())) {
            // One more turn, so that the window's first paint is over.
            stage_ = 3;
        } else if (stage_ == 3 && !IdleWork::pending()) {
            // The window's idle work done, as a user's first press finds it.
            press();
        }
    }

    // The first press, then one later press on each later poll, so that every press meets
    // the window as a user's does: repainted, then idle for a few milliseconds.
    void press() {
        VelmoraForm& window = form<VelmoraForm>();
        if (pressed_ == 0) {
            RecordingSources recording;
            linux_backend::LinuxSystemQueries recorded(recording);
            if (record_)
                setSystemQueries(&recorded);
            first_ = timedClick(window);
            setSystemQueries(nullptr);
            if (window.showcommand->text() != QLatin1String("Refresh") ||
                messages_.boxes.size() != 2) {
                QCoreApplication::exit(1);
                return;
            }
            if (record_) {
                std::fputs(serialise(recording.calls).c_str(), stdout);
                finish();
                return;
            }
        } else if (pressed_ <= LaterPresses) {
            later_.push_back(timedClick(window));
        } else {
            refilled_.push_back(timedClick(window));
        }
        ++pressed_;
        // Emptied now, so that the boxes are repainted empty before the next press fills them.
        if (pressed_ > LaterPresses)
            emptyBoxes(window);
        if (pressed_ <= 2 * LaterPresses)
            return;
        std::vector<qint64> warm;
        for (int i = 0; i < LaterPresses; ++i) {
            emptyBoxes(window);
            warm.push_back(timedClick(window));
        }
        std::printf("%lld %lld %lld %lld\n", static_cast<long long>(first_),
                    static_cast<long long>(median(later_)),
                    static_cast<long long>(median(refilled_)),
                    static_cast<long long>(median(warm)));
        finish();
    }

    static qint64 timedClick(VelmoraForm& window) {
        QElapsedTimer timer;
        timer.start();
        window.showcommand->click();
        return timer.nsecsElapsed();
    }

    static void emptyBoxes(VelmoraForm& window) {
        for (FittingTextBox* box : window.window()->findChildren<FittingTextBox*>())
            box->setFittedText(QString());
    }

    void finish() {
        std::fflush(stdout);
        QCoreApplication::exit(messages_.boxes.size() == 2 ? 0 : 1);
        stage_ = 4;
    }

    bool record_;
    int stage_ = 0;
    int pressed_ = 0;
    qint64 first_ = 0;
    std::vector<qint64> later_, refilled_;
    QElapsedTimer deadline_;
    test::MessageRecorder messages_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "raw") == 0)
        return argc > 2 ? rawCalls(argc, argv) : 2;
    // The notes dialog reads its setting: keep it away from the user's store.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const bool record = std::strcmp(mode, "record") == 0;
    Driver* driver = nullptr;
    // The program as a user starts it, with no argument: its mode is the probe's own.
    int programArguments = 1;
    const int status = runProgram(programArguments, argv, [&](QApplication& app) {
        driver = new Driver(record);
        driver->setParent(&app);
    });
    return status;
}

// One fresh process for the cold-press benchmark. Modes:
//   record    prints the calls the first press makes (RawCalls' line form);
//   press     prints the nanoseconds of the first press on the real backend;
//   raw FILE  prints the nanoseconds of the calls listed in FILE, made directly.
// The press's two message boxes are answered at once.
#include "LinuxSystemQueries.h"
#include "MessageRecorder.h"
#include "RawCalls.h"
#include "VelmoraForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <cstring>

using namespace velmora;

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const char* mode = argv[1];
    QApplication app(argc, argv);
    test::RunFixture run;
    QElapsedTimer timer;

    if (std::strcmp(mode, "raw") == 0 && argc > 2) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const auto calls = deserialise(file.readAll().toStdString());
        timer.start();
        const std::size_t sink = makeRawCalls(calls);
        const qint64 ns = timer.nsecsElapsed();
        std::printf("%lld %zu\n", static_cast<long long>(ns), sink % 2);
        return 0;
    }

    VelmoraForm& window = form<VelmoraForm>();
    window.Show();
    RecordingSources recording;
    linux_backend::LinuxSystemQueries recorded(recording);
    const bool record = std::strcmp(mode, "record") == 0;
    if (record)
        setSystemQueries(&recorded);
    timer.start();
    window.showcommand->click();
    const qint64 ns = timer.nsecsElapsed();
    setSystemQueries(nullptr);
    if (window.showcommand->text() != QLatin1String("Refresh"))
        return 1;
    if (record)
        std::fputs(serialise(recording.calls).c_str(), stdout);
    else
        std::printf("%lld\n", static_cast<long long>(ns));
    return 0;
}

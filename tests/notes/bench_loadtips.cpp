// Loads a 50 MB notes file of short CR LF lines with LoadTips and prints its throughput beside
// that of the work no loader can avoid: reading the file into memory and decoding it to text
// in one piece. Built with the tests, run by hand (best on a Release build):
//     bench_loadtips [megabytes] [rounds]

#include "RunTime.h"
#include "TipSettings.h"
#include "frmTip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmora;

namespace {

bool writeNotes(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    chunk.reserve(1 << 20);
    qint64 written = 0;
    for (int n = 0; written < bytes; ++n) {
        chunk += "Note ";
        chunk += QByteArray::number(n);
        chunk += (n % 3 == 0) ? ": keep it short\r\n" : ": press Next Tip for more\r\n";
        if (chunk.size() >= (1 << 20)) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    written += file.write(chunk);
    return file.flush();
}

// The best of several rounds, in seconds.
double best(int rounds, const std::function<double()>& round) {
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i)
        fastest = std::min(fastest, round());
    return fastest;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The dialog reads its setting: keep it away from the user's store.
    QSettings::setPath(TipSettings::format(), QSettings::UserScope, work.filePath("config"));
    const QString notes = work.filePath("notes.txt");
    if (!writeNotes(notes, megabytes * 1000 * 1000))
        return 1;
    const double mb = static_cast<double>(QFileInfo(notes).size()) / 1e6;

    qsizetype lines = 0;
    const double reference = best(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        QFile file(notes);
        if (!file.open(QIODevice::ReadOnly))
            std::exit(1);
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromLocal8Bit(bytes);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        lines = text.count(u'\r');
        return seconds;
    });

    qsizetype loaded = 0;
    const double loadTips = best(rounds, [&] {
        RunTime::reset();
        // The program's folder holds no notes file, so the load step leaves the list empty.
        RunTime::setProgramFolder(QDir::toNativeSeparators(work.path()));
        frmTip& tip = form<frmTip>();
        tip.Show();
        QElapsedTimer timer;
        timer.start();
        const std::int16_t result = tip.LoadTips(notes);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (result != -1)
            std::exit(1);
        loaded = tip.TipList.count();
        RunTime::reset();
        return seconds;
    });

    std::printf("notes file: %.1f MB, %lld lines; best of %d rounds\n", mb,
                static_cast<long long>(lines), rounds);
    std::printf("reference (read whole + decode): %8.1f MB/s\n", mb / reference);
    std::printf("LoadTips into TipList:           %8.1f MB/s  (%lld notes, %.0f%% of reference)\n",
                mb / loadTips, static_cast<long long>(loaded), 100.0 * reference / loadTips);
    return loaded == lines ? 0 : 1;
}

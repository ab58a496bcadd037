// Loads a 50 MB notes file of short CR LF lines with LoadTips, beside reading the file into
// memory and decoding it to text in one piece, each once in a fresh process as a user's run
// loads it, in turn in the same run: the speed of each in MB/s of the file (goal: LoadTips at
// 0.9x of the reference or better) and the peak resident memory each adds, as a factor of the
// file's size (goal: LoadTips at 2.5x or less; the list keeps the bytes and a number a note).
#include "benchmarks/Median.h"
#include "notes/TipSettings.h"
#include "notes/frmTip.h"
#include "runtime/RunTime.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace velmora;

namespace {

QTemporaryDir* work = nullptr;
QString notesPath;
double megabytes = 0;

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

// Resident memory in KiB: now, and the peak since the last reset of the peak.
struct Resident {
    double now = 0;
    double peak = 0;
};

Resident resident() {
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            r.now = line.mid(6).trimmed().split(' ').value(0).toDouble();
        else if (line.startsWith("VmHWM:"))
            r.peak = line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return r;
}

struct Measure {
    double seconds = -1;
    double peakMB = 0; // the peak resident memory added
};

// Times `work` and the peak resident memory it adds: the kernel's peak is reset to the
// current use first (clear_refs 5).
template <class Work> Measure measure(Work measured) {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    const Resident before = resident();
    QElapsedTimer timer;
    timer.start();
    if (!measured())
        return {};
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    return {seconds, (resident().peak - before.now) * 1024.0 / 1e6};
}

// The reference: the whole file read in one piece, then decoded in one piece.
Measure readWholeAndDecode() {
    return measure([] {
        QFile file(notesPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString text = QString::fromLocal8Bit(file.readAll());
        benchmark::DoNotOptimize(text.size());
        return true;
    });
}

// LoadTips into the dialog's list; the dialog is made before.
Measure loadTips() {
    RunTime::reset();
    // The program's folder holds no notes file, so the load step leaves the list empty.
    RunTime::setProgramFolder(QDir::toNativeSeparators(work->path()));
    frmTip& tip = form<frmTip>();
    tip.Show();
    return measure([&] { return tip.LoadTips(notesPath) == -1 && tip.TipList.count() > 0; });
}

// Runs one of the two in a fresh process of this program.
Measure inFreshProcess(const char* which) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--fresh"), QString::fromLatin1(which), work->path(), notesPath});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2)
        return {};
    return {figures[0].toDouble(), figures[1].toDouble()};
}

// In turn in each round, so that a load on the machine falls on both. Speed in MB/s; peak
// memory as the factor of the file's size.
void LoadTipsBesideReadAndDecode(benchmark::State& state) {
    std::vector<double> loadSpeed, referenceSpeed, loadPeak, referencePeak;
    for (auto _ : state) {
        const Measure reference = inFreshProcess("reference");
        const Measure load = inFreshProcess("load");
        if (reference.seconds <= 0 || load.seconds <= 0) {
            state.SkipWithError("the notes file could not be read");
            return;
        }
        referenceSpeed.push_back(megabytes / reference.seconds);
        loadSpeed.push_back(megabytes / load.seconds);
        referencePeak.push_back(reference.peakMB / megabytes);
        loadPeak.push_back(load.peakMB / megabytes);
        state.SetIterationTime(load.seconds);
    }
    state.counters["file_MB"] = megabytes;
    state.counters["LoadTips_MB_per_s"] = median(loadSpeed);
    state.counters["read_decode_MB_per_s"] = median(referenceSpeed);
    state.counters["speed_x"] = median(loadSpeed) / median(referenceSpeed);
    state.counters["speed_goal_x"] = 0.9;
    state.counters["LoadTips_peak_x_file"] = median(loadPeak);
    state.counters["read_decode_peak_x_file"] = median(referencePeak);
    state.counters["peak_goal_x_file"] = 2.5;
}
BENCHMARK(LoadTipsBesideReadAndDecode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fresh process for one measure: --fresh reference|load FOLDER FILE; prints the seconds
    // and the peak MB added.
    if (argc == 5 && std::strcmp(argv[1], "--fresh") == 0) {
        QTemporaryDir unused;
        work = &unused;
        const QString folder = QString::fromLocal8Bit(argv[3]);
        notesPath = QString::fromLocal8Bit(argv[4]);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
        const Measure m = std::strcmp(argv[2], "load") == 0 ? loadTips() : readWholeAndDecode();
        std::printf("%.9f %.3f\n", m.seconds, m.peakMB);
        return m.seconds > 0 ? 0 : 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    work = &dir;
    // The dialog reads its setting: keep it away from the user's store.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    notesPath = dir.filePath("notes.txt");
    if (!writeNotes(notesPath, 50LL * 1000 * 1000))
        return 1;
    megabytes = static_cast<double>(QFileInfo(notesPath).size()) / 1e6;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

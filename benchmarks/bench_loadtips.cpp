// Loads a 50 MB notes file of short CR LF lines with LoadTips, beside the work no loader can
// avoid: reading the file into memory and decoding it to text in one piece. Both rows report
// MB/s of the same file in the same run.
#include "RunTime.h"
#include "TipSettings.h"
#include "frmTip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void report(benchmark::State& state, double seconds) {
    state.counters["MB_per_s"] = megabytes * static_cast<double>(state.iterations()) / seconds;
}

void ReadWholeAndDecode(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFile file(notesPath);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the notes file");
            return;
        }
        const QString text = QString::fromLocal8Bit(file.readAll());
        benchmark::DoNotOptimize(text.size());
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    report(state, total);
}
BENCHMARK(ReadWholeAndDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void LoadTipsIntoTipList(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        RunTime::reset();
        // The program's folder holds no notes file, so the load step leaves the list empty.
        RunTime::setProgramFolder(QDir::toNativeSeparators(work->path()));
        frmTip& tip = form<frmTip>();
        tip.Show();
        QElapsedTimer timer;
        timer.start();
        const std::int16_t result = tip.LoadTips(notesPath);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (result != -1) {
            state.SkipWithError("LoadTips failed");
            return;
        }
        state.counters["notes"] = static_cast<double>(tip.TipList.count());
        RunTime::reset();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    report(state, total);
}
BENCHMARK(LoadTipsIntoTipList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

// The notes dialog from its load to the first paint of its note, with a notes file of one
// 30 MB line beside one of a 1 KB line, measured alternately in the same run. The goal is the
// long note within 2x of the short one.
#include "benchmarks/Median.h"
#include "controls/CaptionLabel.h"
#include "forms/RunTime.h"
#include "notes/frmTip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace velmora;

namespace {

QTemporaryDir* work = nullptr;

// A folder holding a notes file of one line of `bytes` bytes, words and blanks.
QString notesFolder(const QString& name, qsizetype bytes) {
    const QString folder = work->filePath(name);
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/TIPOFDAY.TXT"));
    const QByteArray words("Velmora shows how the machine you sit at is configured. ");
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(words.repeated(bytes / words.size() + 1).left(bytes)) != bytes)
        return {};
    return QDir::toNativeSeparators(folder);
}

// Stamps the end of the note's first paint as it comes: the event loop goes on with the idle
// work that follows a paint before it returns.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& timer) : timer_(timer) {}
    bool painted = false;
    qint64 nanoseconds = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted)
            return false;
        // The label paints its note here, so that the figure holds the paint itself.
        watched->event(event);
        painted = true;
        nanoseconds = timer_.nsecsElapsed();
        return true;
    }

private:
    const QElapsedTimer& timer_;
};

// Seconds from the dialog's load to the first paint of its note, or a negative value when
// the note is not painted.
double loadToFirstPaint(const QString& folder) {
    RunTime::reset();
    RunTime::setProgramFolder(folder);
    QElapsedTimer timer;
    timer.start();
    frmTip& tip = form<frmTip>();
    tip.Show();
    FirstPaint watcher(timer);
    tip.lblTipText->installEventFilter(&watcher);
    while (!watcher.painted && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double seconds = static_cast<double>(watcher.nanoseconds) / 1e9;
    const bool shown = watcher.painted && tip.TipList.count() == 1;
    tip.lblTipText->removeEventFilter(&watcher);
    RunTime::reset();
    return shown ? seconds : -1;
}

void LoadToFirstPaint(benchmark::State& state) {
    const QString shortNote = notesFolder(QStringLiteral("short"), 1000);
    const QString longNote = notesFolder(QStringLiteral("long"), 30 * 1000 * 1000);
    if (shortNote.isEmpty() || longNote.isEmpty()) {
        state.SkipWithError("cannot write the notes files");
        return;
    }
    // The fonts' first load, and the first reading of each file, are not the dialog's.
    loadToFirstPaint(shortNote);
    loadToFirstPaint(longNote);
    std::vector<double> shortTimes, longTimes;
    for (auto _ : state) {
        const double s = loadToFirstPaint(shortNote);
        const double l = loadToFirstPaint(longNote);
        if (s < 0 || l < 0) {
            state.SkipWithError("the note was not painted");
            return;
        }
        shortTimes.push_back(s);
        longTimes.push_back(l);
        state.SetIterationTime(l);
    }
    state.counters["note_30MB_ms"] = median(longTimes) * 1e3;
    state.counters["note_1KB_ms"] = median(shortTimes) * 1e3;
    state.counters["x_1KB"] = median(longTimes) / median(shortTimes);
    // The slowest round of the long note beside the short one of the same round.
    double worst = 0;
    for (std::size_t k = 0; k < longTimes.size(); ++k)
        worst = std::max(worst, longTimes[k] / shortTimes[k]);
    state.counters["x_1KB_worst_round"] = worst;
    state.counters["goal_x"] = 2;
}
BENCHMARK(LoadToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

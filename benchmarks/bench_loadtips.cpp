// Loads a 50 MB notes file of short CR LF lines with LoadTips, beside reading the file into
// memory and decoding it to text in one piece, each once in a fresh process as a user's run
// loads it, in turn in the same run: the speed of each in MB/s of the file (goal: LoadTips at
// 0.9x of the reference or better) and the peak resident memory each adds, as a factor of the
// file's size (goal: LoadTips at 2.5x or less; the list keeps the bytes and a number a note).
// Then, for files of 1 KB, 1 MB, 50 MB and 500 MB, each in a fresh process: from the splash
// unmapped to the notes dialog mapped with its first note, beside a plain Qt program that reads
// and decodes the same file whole (QFile::readAll, QString::fromLocal8Bit) and maps a window
// with its first line in a label (goal: the dialog at 0.9x of the reference's speed or
// better, at every size, and its time linear in the size).
#include "benchmarks/Median.h"
#include "forms/RunTime.h"
#include "notes/NotesSetting.h"
#include "notes/frmTip.h"
#include "splash/frmSplash.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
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

// Stamps the first expose of a window after its clock has started.
class FirstExpose : public QObject {
public:
    QElapsedTimer clock;
    double seconds = -1;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && clock.isValid() && seconds < 0) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window != nullptr && window->isExposed()) {
                seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
                QCoreApplication::exit(0);
            }
        }
        return false;
    }
};

// The splash's tick, which unmaps the splash, to the notes dialog mapped, the notes file in
// the program's folder.
double splashToDialog(const QString& folder) {
    RunTime::setProgramFolder(QDir::toNativeSeparators(folder));
    frmSplash& splash = form<frmSplash>();
    splash.Show();
    QElapsedTimer wait;
    wait.start();
    while ((splash.window()->windowHandle() == nullptr ||
            !splash.window()->windowHandle()->isExposed()) &&
           wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    FirstExpose watch;
    qApp->installEventFilter(&watch);
    QTimer::singleShot(0, [&] {
        watch.clock.start();
        splash.Timer1_Timer();
    });
    QTimer::singleShot(120000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    qApp->removeEventFilter(&watch);
    const bool shown = form<frmTip>().isLoaded() && form<frmTip>().TipList.count() > 0;
    return shown ? watch.seconds : -1;
}

// The reference: the file read and decoded whole, then a window with its first line mapped.
double plainReadAndShow(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLocal8Bit(file.readAll());
    QWidget window;
    auto* label = new QLabel(text.left(text.indexOf(u'\r')), &window);
    label->setWordWrap(true);
    label->setGeometry(12, 56, 233, 290);
    window.resize(361, 286);
    FirstExpose watch;
    watch.clock = clock;
    qApp->installEventFilter(&watch);
    window.show();
    QTimer::singleShot(120000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    qApp->removeEventFilter(&watch);
    return watch.seconds;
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

// A folder of its own holding TIPOFDAY.TXT of `bytes` bytes, made once per size.
QString folderOf(qint64 bytes) {
    const QString folder = work->filePath(QStringLiteral("size-%1").arg(bytes));
    const QString path = folder + QStringLiteral("/TIPOFDAY.TXT");
    if (!QFileInfo::exists(path) && !(QDir().mkpath(folder) && writeNotes(path, bytes)))
        return {};
    return folder;
}

double freshSeconds(const char* which, const QString& folder) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--fresh"), QString::fromLatin1(which), folder,
                 folder + QStringLiteral("/TIPOFDAY.TXT")});
    if (!child.waitForFinished(180000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().split(' ').value(0).toDouble();
}

void SplashToDialogBesidePlainQt(benchmark::State& state) {
    const qint64 bytes = state.range(0);
    const QString folder = folderOf(bytes);
    if (folder.isEmpty()) {
        state.SkipWithError("cannot write the notes file");
        return;
    }
    std::vector<double> dialog, reference;
    for (auto _ : state) {
        const double r = freshSeconds("plain", folder);
        const double d = freshSeconds("dialog", folder);
        if (r <= 0 || d <= 0) {
            state.SkipWithError("a window was not mapped");
            return;
        }
        reference.push_back(r);
        dialog.push_back(d);
        state.SetIterationTime(d);
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    state.counters["file_MB"] = mb;
    state.counters["dialog_ms"] = median(dialog) * 1e3;
    state.counters["plain_Qt_ms"] = median(reference) * 1e3;
    state.counters["speed_x"] = median(reference) / median(dialog);
    state.counters["speed_goal_x"] = 0.9;
    state.counters["dialog_ms_per_MB"] = median(dialog) * 1e3 / mb;
}
BENCHMARK(SplashToDialogBesidePlainQt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(1000)
    ->Arg(1000LL * 1000)
    ->Arg(50LL * 1000 * 1000)
    ->Arg(500LL * 1000 * 1000);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fresh process for one measure: --fresh reference|load|dialog|plain FOLDER FILE; prints the
    // seconds and the peak MB added.
    if (argc == 5 && std::strcmp(argv[1], "--fresh") == 0) {
        QTemporaryDir unused;
        work = &unused;
        const QString folder = QString::fromLocal8Bit(argv[3]);
        notesPath = QString::fromLocal8Bit(argv[4]);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
        Measure m;
        if (std::strcmp(argv[2], "dialog") == 0)
            m.seconds = splashToDialog(folder);
        else if (std::strcmp(argv[2], "plain") == 0)
            m.seconds = plainReadAndShow(notesPath);
        else
            m = std::strcmp(argv[2], "load") == 0 ? loadTips() : readWholeAndDecode();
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

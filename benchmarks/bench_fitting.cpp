// Fits notes of growing length into the notes dialog's label (font stepped down, then cut with
// a mark), beside the one piece of work any label showing the note does: laying it out once
// in a document as wide as the box. Fitting a note too long for the box costs a number of
// layouts that grows with the logarithm of its length, never one per character.
#include "controls/CaptionLabel.h"
#include "forms/RunTime.h"
#include "notes/frmTip.h"
#include "startup/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

QString note(qsizetype length) {
    const QString words = QStringLiteral("Press Refresh to read every field again; a reading "
                                         "that does not fit is shown smaller and then cut. ");
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

CaptionLabel& noteLabel() {
    frmTip& tip = form<frmTip>();
    tip.Show();
    return *tip.lblTipText;
}

void LayOutOnce(benchmark::State& state) {
    CaptionLabel& label = noteLabel();
    const QString text = note(state.range(0));
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(label.font());
        document.setDocumentMargin(0);
        document.setHtml(CaptionLabel::richText(text));
        document.setTextWidth(label.width());
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(LayOutOnce)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void FitIntoTheLabel(benchmark::State& state) {
    CaptionLabel& label = noteLabel();
    const QString text = note(state.range(0));
    for (auto _ : state) {
        label.setCaption(text);
        benchmark::DoNotOptimize(label.text().size());
    }
    state.counters["elided"] = label.isElided() ? 1 : 0;
}
BENCHMARK(FitIntoTheLabel)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    useProgramFonts();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // The dialog reads its setting and its notes file: keep both away from the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    RunTime::setProgramFolder(QDir::toNativeSeparators(dir.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

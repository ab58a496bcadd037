// A press of the statistics button on the real Linux backend, beside the raw system calls it
// makes, measured in the same run: a later press in a warm process, and the first press of a
// fresh process beside later ones and beside the same calls made cold in another fresh
// process.
#include "benchmarks/Median.h"
#include "benchmarks/RawCalls.h"
#include "forms/QtDisplayFacts.h"
#include "statistics/VelmoraForm.h"
#include "system/linux/LinuxSystemQueries.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

std::string runProbe(const std::string& arguments) {
    const std::string command = std::string(PRESS_PROBE) + " " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot start the press probe");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (::pclose(pipe) != 0)
        throw std::runtime_error("the press probe failed: " + command);
    return out;
}

void LaterPress(benchmark::State& state) {
    test::RunFixture run;
    VelmoraForm& window = form<VelmoraForm>();
    window.Show();
    window.showcommand->click(); // the first press, with its two boxes

    RecordingSources recording;
    linux_backend::LinuxSystemQueries recorded(recording);
    setSystemQueries(&recorded);
    window.showcommand->click();
    setSystemQueries(nullptr);

    double pressSeconds = 0, rawSeconds = 0;
    std::size_t sink = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        window.showcommand->click();
        const auto pressed = Clock::now();
        sink += makeRawCalls(recording.calls);
        const auto raw = Clock::now();
        const double press = std::chrono::duration<double>(pressed - start).count();
        pressSeconds += press;
        rawSeconds += std::chrono::duration<double>(raw - pressed).count();
        state.SetIterationTime(press);
    }
    benchmark::DoNotOptimize(sink);
    const double n = static_cast<double>(state.iterations());
    state.counters["press_us"] = pressSeconds / n * 1e6;
    state.counters["raw_calls_us"] = rawSeconds / n * 1e6;
    state.counters["press_x_raw"] = pressSeconds / rawSeconds;
    state.counters["calls"] = static_cast<double>(recording.calls.size());
    if (run.messages.boxes.size() != 2)
        state.SkipWithError("a later press showed a message box");
}
BENCHMARK(LaterPress)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The first press of a fresh process, run as a user meets it (the program left idle under its
// splash and notes dialog first), beside later presses in the same process, and beside the
// same calls made directly in another fresh process. The goal is the first press within 1.5x
// of a later one that does the same work, made the same way: a later press as it comes
// rewrites only the boxes whose readings changed, so the reference is a later press that fills
// every box again, made like the first from the event loop after the window has repainted
// and idled. Presses made back to back, with the processor's caches warm, are printed beside.
void ColdFirstPress(benchmark::State& state) {
    QTemporaryFile list;
    if (!list.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    list.write(QByteArray::fromStdString(runProbe("record")));
    list.flush();
    const std::string rawArguments = "raw " + list.fileName().toStdString();

    std::vector<double> first, later, refilled, warm, raw;
    for (auto _ : state) {
        std::istringstream pressed(runProbe("press"));
        double firstNs = 0, laterNs = 0, refilledNs = 0, warmNs = 0;
        pressed >> firstNs >> laterNs >> refilledNs >> warmNs;
        first.push_back(firstNs / 1e3);
        later.push_back(laterNs / 1e3);
        refilled.push_back(refilledNs / 1e3);
        warm.push_back(warmNs / 1e3);
        raw.push_back(std::stod(runProbe(rawArguments)) / 1e3);
        state.SetIterationTime(firstNs / 1e9);
    }
    state.counters["first_press_us"] = median(first);
    state.counters["later_press_us"] = median(later);
    state.counters["refilling_press_us"] = median(refilled);
    state.counters["first_x_refilling"] = median(first) / median(refilled);
    state.counters["goal_x"] = 1.5;
    state.counters["back_to_back_refilling_us"] = median(warm);
    state.counters["first_x_back_to_back"] = median(first) / median(warm);
    state.counters["raw_calls_us"] = median(raw);
    state.counters["first_x_raw"] = median(first) / median(raw);
}
BENCHMARK(ColdFirstPress)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installQtDisplayFacts(); // as the run time does once the application exists
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

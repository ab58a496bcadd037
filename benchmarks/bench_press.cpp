// A press of the statistics button on the real Linux backend, beside the raw system calls it
// makes, measured in the same run: a later press in a warm process, and the first press of a
// fresh process against the same calls made cold in another fresh process.
#include "LinuxSystemQueries.h"
#include "MessageRecorder.h"
#include "RawCalls.h"
#include "VelmoraForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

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

void ColdFirstPress(benchmark::State& state) {
    QTemporaryFile list;
    if (!list.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    list.write(QByteArray::fromStdString(runProbe("record")));
    list.flush();
    const std::string rawArguments = "raw " + list.fileName().toStdString();

    double pressSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        const double press = std::stod(runProbe("press")) / 1e9;
        const double raw = std::stod(runProbe(rawArguments)) / 1e9;
        pressSeconds += press;
        rawSeconds += raw;
        state.SetIterationTime(press);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["press_us"] = pressSeconds / n * 1e6;
    state.counters["raw_calls_us"] = rawSeconds / n * 1e6;
    state.counters["press_x_raw"] = pressSeconds / rawSeconds;
}
BENCHMARK(ColdFirstPress)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

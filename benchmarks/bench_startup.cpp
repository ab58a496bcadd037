// Process start to the first window shown, and peak resident memory until then: the program
// against a minimal Qt Widgets program built in the same tree, run alternately.
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    double seconds;
    long peakKiB;
};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

Run runProbe(const char* program, const char* argument = nullptr) {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    const long long started = monotonicNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + program);
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        throw std::runtime_error(std::string(program) + " did not show its window");
    const long long shown = std::stoll(text);
    return {static_cast<double>(shown - started) / 1e9, usage.ru_maxrss};
}

void StartToFirstWindow(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    double velmoraTime = 0, minimalTime = 0, textTime = 0;
    long velmoraPeak = 0, minimalPeak = 0, textPeak = 0;
    for (auto _ : state) {
        const Run velmora = runProbe(VELMORA_PROBE);
        const Run minimal = runProbe(MINIMAL_PROBE);
        const Run text = runProbe(MINIMAL_PROBE, "text");
        velmoraTime += velmora.seconds;
        minimalTime += minimal.seconds;
        textTime += text.seconds;
        velmoraPeak = std::max(velmoraPeak, velmora.peakKiB);
        minimalPeak = std::max(minimalPeak, minimal.peakKiB);
        textPeak = std::max(textPeak, text.peakKiB);
        state.SetIterationTime(velmora.seconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["velmora_ms"] = velmoraTime / n * 1e3;
    state.counters["minimal_ms"] = minimalTime / n * 1e3;
    state.counters["minimal_text_ms"] = textTime / n * 1e3;
    state.counters["time_x_minimal"] = velmoraTime / minimalTime;
    state.counters["time_x_minimal_text"] = velmoraTime / textTime;
    state.counters["velmora_KiB"] = static_cast<double>(velmoraPeak);
    state.counters["minimal_KiB"] = static_cast<double>(minimalPeak);
    state.counters["minimal_text_KiB"] = static_cast<double>(textPeak);
    state.counters["memory_x_minimal"] = static_cast<double>(velmoraPeak) / minimalPeak;
    state.counters["memory_x_minimal_text"] = static_cast<double>(velmoraPeak) / textPeak;
}
BENCHMARK(StartToFirstWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

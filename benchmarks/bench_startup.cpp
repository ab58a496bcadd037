// Process start to the splash mapped (its window first exposed), and the peak resident memory
// until then, on the offscreen platform and on a real X server (Xvfb, the xcb platform): the
// program against plain Qt programs built in the same tree, run in turn in each round, with
// the medians of the rounds reported. The goal is the program within 1.05x of the window of
// seventeen read-only line edits and a button, in time and in memory.
#include "benchmarks/Median.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double Goal = 1.05;

struct Run {
    double seconds;
    long peakKiB;
};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The environment of this process with some variables set and some removed.
class Environment {
public:
    Environment(const std::vector<std::pair<std::string, std::string>>& set,
                const std::vector<std::string>& removed) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            const auto named = [&](const auto& s) { return s == name; };
            const bool replaced = std::any_of(set.begin(), set.end(),
                                              [&](const auto& pair) { return named(pair.first); });
            if (!replaced && std::none_of(removed.begin(), removed.end(), named))
                texts_.push_back(text);
        }
        for (const auto& [name, value] : set)
            texts_.push_back(name + '=' + value);
        for (std::string& text : texts_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// Reads all of a pipe's output.
std::string readAll(int fd) {
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

Run runProbe(Environment& environment, const char* program, const char* argument = nullptr) {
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
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environment.get());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + program);
    }
    const std::string text = readAll(out[0]);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        throw std::runtime_error(std::string(program) + " did not show its window");
    const long long shown = std::stoll(text);
    return {static_cast<double>(shown - started) / 1e9, usage.ru_maxrss};
}

// An X server of its own for the run: Xvfb names its display through -displayfd.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The reading end may be descriptor 3 itself: closed before the writing end takes 3.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("Xvfb"),
                        const_cast<char*>("-displayfd"),
                        const_cast<char*>("3"),
                        const_cast<char*>("-screen"),
                        const_cast<char*>("0"),
                        const_cast<char*>("1280x1024x24"),
                        const_cast<char*>("-nolisten"),
                        const_cast<char*>("tcp"),
                        nullptr};
        const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            close(fds[0]);
            return;
        }
        // -displayfd writes the number once the server listens and keeps the descriptor
        // open: read up to the line's end.
        std::string number;
        char c = 0;
        for (ssize_t n; (n = read(fds[0], &c, 1)) != 0 && c != '\n';) {
            if (n > 0)
                number.push_back(c);
            else if (errno != EINTR)
                break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        if (!number.empty())
            display_ = ':' + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::optional<std::string>& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::optional<std::string> display_;
};

// Started on first use, ended with the process.
std::optional<std::string> xvfbDisplay() {
    static Xvfb server;
    return server.display();
}

struct Samples {
    std::vector<double> ms;
    std::vector<double> mb;
    void add(const Run& run) {
        ms.push_back(run.seconds * 1e3);
        mb.push_back(static_cast<double>(run.peakKiB) / 1024.0);
    }
};

void StartToSplashMapped(benchmark::State& state, Environment& environment) {
    Samples velmora, fields, label, empty;
    const auto round = [&] {
        // Each of the four in turn, so that a load on the machine falls on all of them.
        velmora.add(runProbe(environment, VELMORA_PROBE));
        fields.add(runProbe(environment, REFERENCE_PROBE, "fields"));
        label.add(runProbe(environment, REFERENCE_PROBE, "label"));
        empty.add(runProbe(environment, REFERENCE_PROBE));
    };
    try {
        round(); // the file cache and the display server's first client are nobody's
        velmora = fields = label = empty = Samples();
        for (auto _ : state) {
            round();
            state.SetIterationTime(velmora.ms.back() / 1e3);
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const double ms = median(velmora.ms), mb = median(velmora.mb);
    state.counters["velmora_ms"] = ms;
    state.counters["fields_ms"] = median(fields.ms);
    state.counters["label_ms"] = median(label.ms);
    state.counters["empty_ms"] = median(empty.ms);
    state.counters["x_fields"] = ms / median(fields.ms);
    state.counters["x_label"] = ms / median(label.ms);
    state.counters["velmora_MB"] = mb;
    state.counters["fields_MB"] = median(fields.mb);
    state.counters["label_MB"] = median(label.mb);
    state.counters["MB_x_fields"] = mb / median(fields.mb);
    state.counters["goal_x"] = Goal;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<std::string> elsewhere = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    Environment offscreen({{"QT_QPA_PLATFORM", "offscreen"}}, {"WAYLAND_DISPLAY"});
    benchmark::RegisterBenchmark(
        "StartToSplashMapped/offscreen",
        [&](benchmark::State& state) { StartToSplashMapped(state, offscreen); })
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    std::optional<Environment> xcb;
    benchmark::RegisterBenchmark("StartToSplashMapped/xcb",
                                 [&](benchmark::State& state) {
                                     if (!xcb) {
                                         const auto display = xvfbDisplay();
                                         if (!display) {
                                             state.SkipWithError("Xvfb could not be started");
                                             for (auto _ : state) {
                                             }
                                             return;
                                         }
                                         xcb.emplace(
                                             std::vector<std::pair<std::string, std::string>>{
                                                 {"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", *display}},
                                             elsewhere);
                                     }
                                     StartToSplashMapped(state, *xcb);
                                 })
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

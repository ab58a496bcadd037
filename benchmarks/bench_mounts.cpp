// The system queries of a press on the real Linux backend with 10,000 more mounts than the
// machine has, beside the same presses without them, measured in turn in the same run: each
// in a child process of a mount namespace of its own (the mounts are tmpfs mounts, each on a
// folder of its own), 40 presses after a first one, in processor time. The goal is a
// press with the mounts within 2x of one without. The first press, which reads the whole
// table, is shown apart.
#include "benchmarks/Median.h"
#include "benchmarks/RawCalls.h"
#include "system/linux/LinuxParsers.h"
#include "system/linux/LinuxSystemQueries.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace velmora;

namespace {

double processorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Figures {
    double firstPressMs = 0;
    double laterPressUs = 0; // the median of 40
    double tableReadUs = 0;  // reading and searching the whole mount table once
};

// Runs the presses in a child with `mounts` more mounts; false when the child could not make
// its namespace or its mounts.
bool measureInChild(int mounts, const std::string& folder, Figures& figures) {
    int channel[2];
    if (::pipe(channel) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(channel[0]);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(2);
        // A folder of its own for each mount, as the mounts of containers and automounters
        // have, in a tmpfs of their own.
        if (mounts > 0 && ::mount("velmora", folder.c_str(), "tmpfs", 0, nullptr) != 0)
            ::_exit(3);
        for (int i = 0; i < mounts; ++i) {
            const std::string point = folder + "/" + std::to_string(i);
            if (::mkdir(point.c_str(), 0700) != 0 ||
                ::mount("velmora", point.c_str(), "tmpfs", 0, "size=4k") != 0)
                ::_exit(3);
        }
        linux_backend::LinuxSystemQueries queries;
        std::size_t sink = 0;
        double start = processorSeconds();
        sink += pressQueries(queries);
        Figures measured;
        measured.firstPressMs = (processorSeconds() - start) * 1e3;
        std::vector<double> later;
        for (int i = 0; i < 40; ++i) {
            start = processorSeconds();
            sink += pressQueries(queries);
            later.push_back((processorSeconds() - start) * 1e6);
        }
        measured.laterPressUs = median(later);
        // What a press cost to read the whole table each time, as it did before it was
        // polled for a change.
        std::vector<double> wholeTable;
        for (int i = 0; i < 40; ++i) {
            start = processorSeconds();
            const auto text = linux_backend::LinuxSources::readRegularFile(
                "/proc/self/mountinfo",
                linux_backend::LinuxSources::textFileCap("/proc/self/mountinfo"));
            if (text)
                sink += linux_backend::mountPointOf(*text, {std::nullopt, 0, 0}).has_value();
            wholeTable.push_back((processorSeconds() - start) * 1e6);
        }
        measured.tableReadUs = median(wholeTable);
        benchmark::DoNotOptimize(sink);
        const bool written = ::write(channel[1], &measured, sizeof measured) ==
                             static_cast<ssize_t>(sizeof measured);
        ::_exit(written ? 0 : 4);
    }
    ::close(channel[1]);
    const bool read =
        ::read(channel[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PressWithManyMounts(benchmark::State& state) {
    char folder[] = "/tmp/velmora-mounts-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        state.SkipWithError("cannot make the mount folder");
        return;
    }
    constexpr int Mounts = 10000;
    std::vector<double> plain, many, plainFirst, manyFirst, table;
    for (auto _ : state) {
        Figures without, with;
        if (!measureInChild(0, folder, without) || !measureInChild(Mounts, folder, with)) {
            state.SkipWithError("no mount namespace with 10,000 mounts can be made here");
            break;
        }
        plain.push_back(without.laterPressUs);
        many.push_back(with.laterPressUs);
        plainFirst.push_back(without.firstPressMs);
        manyFirst.push_back(with.firstPressMs);
        table.push_back(with.tableReadUs);
    }
    ::rmdir(folder);
    state.counters["press_us"] = median(many);
    state.counters["reference_press_us"] = median(plain);
    state.counters["x_reference"] = median(many) / median(plain);
    state.counters["goal_x"] = 2;
    state.counters["first_press_ms"] = median(manyFirst);
    state.counters["reference_first_press_ms"] = median(plainFirst);
    state.counters["whole_table_read_us"] = median(table);
}
BENCHMARK(PressWithManyMounts)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

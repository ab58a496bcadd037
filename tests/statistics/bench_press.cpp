// Measures one later press of the statistics button (the five gatherers) on the real Linux
// backend, beside the raw system calls that such a press makes, in the same run.
#include "LinuxSystemQueries.h"
#include "MessageRecorder.h"
#include "VelmoraForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

using namespace velmora;
using namespace velmora::linux_backend;

namespace {

// Notes every source the backend reads, then reads it as the real sources do.
class RecordingSources : public LinuxSources {
public:
    // Paths stay in order and repeats are kept, because a file read twice costs two opens and must
    // be replayed twice.
    std::vector<std::string> files;
    std::vector<std::string> statvfsPaths;
    // These counts drive the loops of rawCalls; `others` takes both the page size and the
    // processor count, which are replayed alike.
    int users = 0, releases = 0, limits = 0, depths = 0, colours = 0, others = 0;

    std::optional<std::string> loginName(uid_t uid) override {
        ++users;
        return LinuxSources::loginName(uid);
    }
    // The path is noted before the read, so a file that cannot be opened is still listed and its
    // failed open is replayed too.
    std::optional<std::string> readTextFile(const std::string& path) override {
        files.push_back(path);
        return LinuxSources::readTextFile(path);
    }
    std::optional<FileSystemStats> fileSystemStats(const std::string& path) override {
        statvfsPaths.push_back(path);
        return LinuxSources::fileSystemStats(path);
    }
    std::optional<std::string> kernelRelease() override {
        ++releases;
        return LinuxSources::kernelRelease();
    }
    std::optional<std::uint64_t> addressSpaceLimit() override {
        ++limits;
        return LinuxSources::addressSpaceLimit();
    }
    // Only the number of depth requests is kept; the replay asks the primary screen, whatever id
    // was passed.
    std::optional<int> screenDepth(std::uintptr_t id) override {
        ++depths;
        return LinuxSources::screenDepth(id);
    }
    std::optional<std::uint32_t> paletteColour(int group, int role) override {
        ++colours;
        return LinuxSources::paletteColour(group, role);
    }
    std::uint32_t pageSize() override {
        ++others;
        return LinuxSources::pageSize();
    }
    std::uint32_t processorCount() override {
        ++others;
        return LinuxSources::processorCount();
    }
};

// The same calls made directly, their answers only touched so that nothing is left out.
std::size_t rawCalls(const RecordingSources& made) {
    std::size_t sink = 0;
    char scratch[4096];
    // Every lookup brings its own buffer, as getpwuid_r needs one; if the entry is not found,
    // `found` stays null and adds 0.
    for (int i = 0; i < made.users; ++i) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[1024];
        ::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found);
        sink += found != nullptr;
    }
    for (const std::string& path : made.files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A failed open has already cost its system call, so it counts, and there is nothing to
        // read or close.
        if (fd < 0)
            continue;
        ssize_t n;
        // Reading goes on until a read returns 0 or fails, so a file of 100 bytes takes two reads:
        // one for the content, one to meet the end.
        while ((n = ::read(fd, scratch, sizeof scratch)) > 0)
            sink += static_cast<std::size_t>(n);
        ::close(fd);
    }
    for (const std::string& path : made.statvfsPaths) {
        // Zeroed first, so that a failed call adds 0 rather than an undefined value.
        struct statvfs stats {};
        ::statvfs(path.c_str(), &stats);
        sink += stats.f_blocks;
    }
    for (int i = 0; i < made.releases; ++i) {
        utsname names{};
        ::uname(&names);
        sink += names.release[0];
    }
    for (int i = 0; i < made.limits; ++i) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        sink += limit.rlim_cur & 1;
    }
    for (int i = 0; i < made.depths; ++i)
        sink += QGuiApplication::primaryScreen()->depth();
    for (int i = 0; i < made.colours; ++i)
        sink += QGuiApplication::palette().color(QPalette::Active, QPalette::Midlight).rgb();
    // One sysconf call stands for a page size request and for a processor count request.
    for (int i = 0; i < made.others; ++i)
        sink += ::sysconf(_SC_PAGESIZE);
    return sink;
}

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen while QApplication is constructed, so the default has to be in
    // the environment before that. A platform named by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The number of timed rounds, 2000 unless the first argument gives another. Both averages
    // divide by it, so it must be above 0.
    const int presses = argc > 1 ? std::atoi(argv[1]) : 2000;

    test::RunFixture run;
    VelmoraForm& window = form<VelmoraForm>();
    window.Show();
    window.showcommand->click(); // the first press, with its two boxes
    // The button's caption turns to "Refresh" once the first press is through; without that, the
    // later clicks would not measure a later press.
    if (window.showcommand->text() != QLatin1String("Refresh")) {
        std::fprintf(stderr, "the first press did not complete\n");
        return 1;
    }

    // Which sources one later press reads.
    RecordingSources recording;
    // The recorder is in place for a single press and removed before the timing. Left in, its
    // lists would keep growing and their upkeep would be counted in the press.
    LinuxSystemQueries recorded(recording);
    setSystemQueries(&recorded);
    window.showcommand->click();
    setSystemQueries(nullptr);

    // Warm both paths, then measure each over the same number of rounds.
    for (int i = 0; i < 50; ++i) {
        // These rounds fill caches for both sides alike, so neither measurement carries the cost
        // of first use.
        window.showcommand->click();
        rawCalls(recording);
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < presses; ++i)
        window.showcommand->click();
    const double pressNs = double(timer.nsecsElapsed()) / presses;

    std::size_t sink = 0;
    timer.restart();
    // The replay uses the same number of rounds as the presses, so the two averages can be divided
    // by each other.
    for (int i = 0; i < presses; ++i)
        sink += rawCalls(recording);
    const double rawNs = double(timer.nsecsElapsed()) / presses;

    std::printf("sources read by one press: %zu files, %zu statvfs, %d user lookups\n",
                recording.files.size(), recording.statvfsPaths.size(), recording.users);
    std::printf("one later press:       %10.1f us\n", pressNs / 1000);
    std::printf("its raw system calls:  %10.1f us\n", rawNs / 1000);
    std::printf("press / raw calls:     %10.2f (goal: at most 3)\n", pressNs / rawNs);
    // The count covers the whole run, so a box raised by any timed press would show up here.
    // Printing a digit of the sum keeps the raw results in use.
    std::printf("boxes shown: %lld (checksum %zu)\n",
                static_cast<long long>(run.messages.boxes.size()), sink % 10);
    return 0;
}

#include "forms/QtDisplayFacts.h"
#include "system/linux/LinuxParsers.h"
#include "system/linux/LinuxSystemQueries.h"
#include "tests/support/MachineReadings.h"
#include "tests/support/TestData.h"
#include "tests/support/XServer.h"
#include "text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::linux_backend;
using namespace velmora::test;

namespace {

// The user database without an entry for the running user.
class NoUserEntry : public LinuxSources {
public:
    // The id is what the fallback must print: userWithoutEntryIsNamedByUserId expects the text
    // "4242" and a size of 5, its four digits and the terminator.
    uid_t effectiveUserId() override { return 4242; }
    std::optional<std::string> loginName(uid_t) override { return std::nullopt; }
};

// Gives one name for whatever user id is asked. The name is a plain field so that a test can
// change its length between two calls on the same queries object.
class FixedUser : public LinuxSources {
public:
    std::string name;
    std::optional<std::string> loginName(uid_t) override { return name; }
};

// A machine made of files and answers the test sets; whatever is not set cannot be read.
class FakeSources : public LinuxSources {
public:
    // Keyed by the exact path the backend asks for. A missing key is a file that cannot be read,
    // while a key with an empty text is a readable, empty file; tests that want the first must
    // leave the key out or erase it.
    std::map<std::string, std::string> files;
    // One answer for whatever path is asked; statsPath tells which path it was.
    std::optional<FileSystemStats> stats;
    // The last path asked for. It stays empty as long as sizes are taken through
    // programFileSystemStats, which is how a test tells the two routes apart.
    std::string statsPath;
    std::optional<std::string> release;
    std::optional<std::string> host;
    std::optional<std::uint64_t> rlimit;
    std::optional<std::string> libc;
    std::optional<int> colourBits;
    std::optional<std::uint32_t> colour;
    // Holds the index of the last colour asked for, so a test can see that it was passed on
    // unchanged; -1 means no colour was asked for.
    int colourIndex = -1;

    std::optional<std::string> readTextFile(const std::string& path) override {
        const auto found = files.find(path);
        return found == files.end() ? std::nullopt : std::optional(found->second);
    }
    // The path is noted before the answer is given, so it is known even when `stats` is unset and
    // the call counts as failed.
    std::optional<FileSystemStats> fileSystemStats(const std::string& path) override {
        statsPath = path;
        return stats;
    }
    std::optional<ProgramFile> program;
    std::optional<FileSystemStats> programStats;
    // Counted because the answer alone does not show whether a size came from the open program
    // file or from a path.
    int programStatsCalls = 0;
    std::optional<ProgramFile> programFile() override { return program; }
    std::optional<FileSystemStats> programFileSystemStats() override {
        ++programStatsCalls;
        return programStats;
    }
    std::optional<std::string> kernelRelease() override { return release; }
    std::optional<std::string> hostName() override { return host; }
    std::optional<std::uint64_t> addressSpaceLimit() override { return rlimit; }
    std::optional<std::string> systemLibraryFile() override { return libc; }
    // The window id plays no part here; difference between a window and the bare screen is tested
    // on a real X server instead.
    std::optional<int> screenColourBits(std::uintptr_t) override { return colourBits; }
    std::optional<std::uint32_t> sysColour(std::int32_t index) override {
        colourIndex = index;
        return colour;
    }
};

// The bytes are taken as they stand, without a text conversion, since the backend parses bytes
// too.
std::string fixture(const QString& name) {
    return velmora::test::fixtureBytes("linux", name).toStdString();
}

// Standard output of a finished program without its outer blanks. An empty result can mean that it
// did not start, ran past 10 seconds or printed nothing, and the exit code is not looked at, so a
// caller that depends on the text has to check that it is not empty.
QString command(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// What stands at the path the source reader is given.
enum class Source { Sized, Fifo, FifoWithWriter, Zero, Folder, Proc, Sys };

// Writes `text` to a control-group file; false when the kernel refuses it.
bool writeGroupFile(const QString& path, const QByteArray& text) {
    // Unbuffered, so that the kernel's refusal is the result of this very write. With a buffer,
    // write would report success and the error would come up only at the flush on closing.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
           file.write(text) == text.size();
}

// Run as a child of the test with a display: the colour figure of a window of the program and
// of the screen without a window, on one line.
constexpr const char* ColourProbe = "VELMORA_PRINT_COLOUR_FIGURE";
int printColourFigure() {
    QWindow window;
    // Makes the native window without showing it, which is enough for it to have an id and a
    // visual of its own.
    window.create();
    LinuxSystemQueries queries;
    std::printf("%d %d\n", queries.GetDeviceCaps(window.winId(), NUMCOLORS),
                queries.GetDeviceCaps(0, NUMCOLORS));
    return 0;
}

// Run as a copy of the test in a folder of its own: the drive, its size, the same once a
// filesystem is mounted over the folder, and once both are detached, a line each ("mount
// point|total bytes").
constexpr const char* DriveProbe = "VELMORA_PRINT_DRIVE";
int printDrive() {
    LinuxSystemQueries queries;
    const auto print = [&] {
        const Drive drive = queries.DriveOf("/");
        std::uint64_t available = 0, total = 0, free = 0;
        if (!queries.GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &free))
            return false;
        std::printf("%s|%llu\n", drive.shown.c_str(), static_cast<unsigned long long>(total));
        return true;
    };
    if (!print())
        return 1;
    const std::string folder = qgetenv(DriveProbe).toStdString();
    if (::mount("velmora-over", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
        return 2;
    if (!print())
        return 1;
    // Both detached, the one over the folder and the program's own, which it keeps busy.
    if (::umount2(folder.c_str(), MNT_DETACH) != 0 || ::umount2(folder.c_str(), MNT_DETACH) != 0)
        return 3;
    return print() ? 0 : 1;
}

} // namespace

// Lets the enum be stored in a QVariant, which is how a test table column carries it to QFETCH.
// The macro has to stand at global scope, after the type.
Q_DECLARE_METATYPE(Source)

class LinuxBackend : public QObject {
    Q_OBJECT
private slots:
    // --- The real machine, compared with independent readings ---

    void userNameAgreesWithUserDatabase() {
        // The id command consults the user database in a process of its own. An empty result is
        // ruled out first, because it would say nothing about the name.
        const QString expected = command("id", {"-un"});
        QVERIFY(!expected.isEmpty());
        std::array<char, 200> buffer{};
        // One less than the buffer, so a zero byte remains past what the call is told about. On
        // success the size comes back with the terminator counted: "alice" gives 6.
        std::int32_t size = 199;
        LinuxSystemQueries queries;
        QVERIFY(queries.GetUserNameA(buffer.data(), &size) != 0);
        QCOMPARE(QString::fromLocal8Bit(buffer.data()), expected);
        QCOMPARE(size, expected.toLocal8Bit().size() + 1);
    }

    // Builds the expected figures from the files themselves: total memory is MemTotal or a tighter
    // group limit, available memory is what is left of it, and the address space is bounded by the
    // process's own limit. Totals must agree exactly, moving figures within a margin.
    void memoryAgreesWithProc() {
        LinuxSystemQueries queries;
        MEMORYSTATUS status{};
        status.dwLength = 32;
        queries.GlobalMemoryStatus(&status);

        const qint64 memTotal = procKilobytes("/proc/meminfo", "MemTotal");
        const qint64 memAvailable = procKilobytes("/proc/meminfo", "MemAvailable");
        const GroupLimit group = groupLimit();
        // A limit of -1 means that no group sets one. A limit at or above MemTotal does not bind
        // either, which also covers the huge number that stands for "unlimited" in version 1.
        const bool limited = group.limit >= 0 && group.limit < memTotal;
        const qint64 total = limited ? group.limit : memTotal;
        QCOMPARE(qint64(status.dwTotalPhys), total);
        QVERIFY(status.dwAvailPhys <= status.dwTotalPhys);
        // Available memory moves while the test runs.
        const qint64 available =
            limited ? std::min(
                          memAvailable,
                          std::max<qint64>(total - groupUseWithoutCache(group.folder, group.v1), 0))
                    : memAvailable;
        // The margin is a twentieth of the machine's memory, about 0.8 GiB on a machine of 16 GiB,
        // as the two readings are taken at different moments with other programs running.
        QVERIFY2(std::abs(qint64(status.dwAvailPhys) - available) < memTotal / 20,
                 qPrintable(QString("%1 against %2").arg(status.dwAvailPhys).arg(available)));

        rlimit as{};
        QCOMPARE(::getrlimit(RLIMIT_AS, &as), 0);
        // An unlimited process has the whole user address space; a limit counts only as far as it
        // lies below that.
        const std::uint64_t space =
            as.rlim_cur == RLIM_INFINITY
                ? LinuxSystemQueries::userAddressSpace()
                : std::min<std::uint64_t>(as.rlim_cur, LinuxSystemQueries::userAddressSpace());
        QCOMPARE(status.dwTotalVirtual, space);
#if defined(__x86_64__)
        // This is 2^47 less one page of 4096 bytes. The test process must run without an
        // address-space limit below that for the figure to hold.
        QCOMPARE(status.dwTotalVirtual, 0x7FFFFFFFF000ull);
#endif
        const qint64 vmSize = procKilobytes("/proc/self/status", "VmSize");
        QVERIFY(vmSize > 0);
        const qint64 used = qint64(status.dwTotalVirtual - status.dwAvailVirtual);
        // The address space in use is read twice, some allocations apart, and the heap or a
        // library may map more in between; hence 256 MiB of room instead of equality.
        QVERIFY2(std::abs(used - vmSize) < 256 * 1024 * 1024,
                 qPrintable(QString("%1 against %2").arg(used).arg(vmSize)));
    }

    void memoryInAControlGroupOfItsOwn() {
        // A group of 1 GiB below the process's memory group, the process moved into it, and a
        // 64 MiB file written there: its cache is charged to the group and counts as available.
        const qint64 memTotal = procKilobytes("/proc/meminfo", "MemTotal");
        // The file is a sixteenth of the limit: it fits in the group with ease, yet is well above
        // the 8 MiB of slack allowed further down.
        constexpr qint64 Limit = 1073741824, FileSize = 64 * 1024 * 1024;
        // The group's limit has to lie clearly below MemTotal, or the backend would rightly report
        // the machine's memory instead.
        if (memTotal <= 2 * Limit)
            QSKIP("the machine has too little memory for a group below its size");
        QString own;
        bool v1 = false;
        // A version 1 memory line wins over the version 2 line whichever comes first: it
        // overwrites `own`, while the other is taken only as long as `own` is empty. Where both
        // hierarchies are mounted, a controller belongs to just one of them.
        for (const QString& line : readAll("/proc/self/cgroup").split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(':');
            if (parts.size() >= 3 && parts[1].split(',').contains("memory")) {
                own = "/sys/fs/cgroup/memory" + parts.mid(2).join(':');
                v1 = true;
            } else if (parts.size() >= 3 && parts[0] == "0" && parts[1].isEmpty() &&
                       own.isEmpty()) {
                own = "/sys/fs/cgroup" + parts.mid(2).join(':');
            }
        }
        if (own.isEmpty())
            QSKIP("the process is in no memory control group");
        // A process in the root group has the path "/", which leaves a trailing slash; cleaning
        // removes it so that the paths built below have no empty part.
        own = QDir::cleanPath(own);
        // The process id keeps two runs at the same time from meeting in one group.
        const QString group = own + QString("/velmora-test-%1").arg(::getpid());
        if (!QDir().mkdir(group))
            QSKIP(qPrintable("the machine does not let the test make a control group in " + own));
        // The three cleanup objects of this test rely on being destroyed in reverse order: the
        // file is deleted, the process moves back, and then the folder is removed. The kernel
        // refuses to remove a group that still has a process in it.
        struct Removal {
            QString folder;
            ~Removal() { QDir().rmdir(folder); }
        } removal{group};
        const QString limitFile = group + (v1 ? "/memory.limit_in_bytes" : "/memory.max");
        // The folder can be made although the parent does not hand the memory controller down; the
        // limit file is then absent.
        if (!QFile::exists(limitFile))
            QSKIP("the memory controller is not enabled for groups made below this one");
        // Set before the process moves in, so the limit is in force from the first page charged to
        // the group.
        QVERIFY(writeGroupFile(limitFile, QByteArray::number(Limit)));
        const QByteArray pid = QByteArray::number(::getpid());
        if (!writeGroupFile(group + "/cgroup.procs", pid))
            QSKIP("the machine does not let the test move itself into the group it made");
        // Has to be declared after `removal`, so that it runs first. It also moves the process
        // back when a check fails halfway, which keeps later tests out of the limited group.
        struct Return {
            QString procs;
            QByteArray pid;
            ~Return() { writeGroupFile(procs, pid); }
        } moveBack{own + "/cgroup.procs", pid};

        // On a filesystem on disk: the pages of a file in memory are no file cache.
        struct statfs where {};
        // The file is written to the current folder too, so this asks about the filesystem it will
        // lie on.
        QCOMPARE(::statfs(".", &where), 0);
        if (where.f_type == 0x01021994) // TMPFS_MAGIC
            QSKIP("the test's folder is in memory");
        const QString path = QDir::current().filePath(QString("velmora-cache-%1").arg(::getpid()));
        struct Deletion {
            QString path;
            ~Deletion() { QFile::remove(path); }
        } deletion{path};
        {
            // The inner block closes the file before anything is measured, so that no part of it
            // still sits in the buffer of QFile.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray chunk(1024 * 1024, 'v');
            for (qint64 written = 0; written < FileSize; written += chunk.size())
                QCOMPARE(file.write(chunk), chunk.size());
        }

        // Use without cache is taken before and after the query. The backend reads somewhere in
        // between, so its own reading should lie between the two or close to them.
        const qint64 before = groupUseWithoutCache(group, v1);
        LinuxSystemQueries queries;
        MEMORYSTATUS status{};
        queries.GlobalMemoryStatus(&status);
        const qint64 after = groupUseWithoutCache(group, v1);
        const qint64 use = readAll(group + (v1 ? "/memory.usage_in_bytes" : "/memory.current"))
                               .trimmed()
                               .toLongLong();
        const qint64 memAvailable = procKilobytes("/proc/meminfo", "MemAvailable");

        QCOMPARE(qint64(status.dwTotalPhys), Limit);
        const qint64 available = qint64(status.dwAvailPhys);
        const qint64 slack = 8 * 1024 * 1024; // use moves while the test runs
        // The smaller use gives the upper bound and the larger one the lower bound. With 3 MiB
        // before and 5 MiB after, and plenty of memory free on the machine, the answer may lie
        // from 1024 - 5 - 8 = 1011 to 1024 - 3 + 8 = 1029 MiB.
        QVERIFY2(
            available <= std::min(memAvailable, Limit - std::min(before, after)) + slack &&
                available >= std::min(memAvailable, Limit - std::max(before, after)) - slack,
            qPrintable(
                QString("%1, use without cache %2 to %3").arg(available).arg(before).arg(after)));
        // `use` includes the file cache, so a backend that took cache for used memory would answer
        // about Limit - use. The answer must exceed that by 32 MiB, half of the file; asking for
        // all 64 MiB would fail as soon as some pages were dropped.
        QVERIFY2(available >= Limit - use + FileSize / 2,
                 qPrintable(QString("%1 with a use of %2").arg(available).arg(use)));
    }

    // A /proc file kept open between presses reads as it is now, not as it was.
    void keptFileReadsAfresh() {
        SystemSources sources;
        // A failed read or a missing figure becomes 0, which the check on `before` catches.
        const auto vmSize = [&] {
            const auto text = sources.readHeldTextFile("/proc/self/status");
            return text ? parseVmSize(*text).value_or(0) : 0;
        };
        const std::uint64_t before = vmSize();
        QVERIFY(before > 0);
        constexpr std::size_t Size = 64 << 20;
        // Private memory that may not be accessed: it raises the process's address space by 64 MiB
        // at once while using no physical memory.
        void* mapping = ::mmap(nullptr, Size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapping != MAP_FAILED);
        const std::uint64_t after = vmSize();
        ::munmap(mapping, Size);
        // At least that much, since anything else mapped in the meantime adds to the figure.
        QVERIFY2(after >= before + Size, qPrintable(QString("%1 then %2").arg(before).arg(after)));
        // After the unmapping the size must drop back exactly. This shows that a shrinking figure
        // is followed too, and it needs the readings themselves to leave no new mapping behind.
        QCOMPARE(vmSize(), before);
    }

    // The kernel marks the device list readable to a new watcher, then again only on a change.
    void inputDevicesMarkedOnceUnchanged() {
        if (!QFileInfo::exists("/proc/bus/input/devices"))
            QSKIP("no input device list here");
        SystemSources sources;
        QVERIFY(sources.inputDevicesChanged());
        // Asked twice, since a single "no" would also come from an answer that merely alternates.
        QVERIFY(!sources.inputDevicesChanged());
        QVERIFY(!sources.inputDevicesChanged());
    }

    // The kernel marks a change of the mount table; a press without one reads nothing.
    void mountTableChangeIsSeen() {
        // In a child with a mount namespace of its own, so that its mount touches nothing.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child leaves through _exit on each path. A plain return or exit would run the rest
        // of the test program a second time and flush output buffers copied from the parent.
        if (child == 0) {
            // A new mount namespace starts with the propagation settings of the old one. Without
            // making the whole tree private first, the mount below could spread back to the
            // machine. The code 77 tells the parent to skip.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(77);
            SystemSources sources;
            // Each call uses up the change it reports, so the order matters: new watcher, nothing
            // new, one mount, nothing new again.
            const bool first = sources.mountTableChanged();
            const bool unchanged = !sources.mountTableChanged();
            // Only this process and its namespace see the filesystem, and it goes away with them;
            // there is nothing to unmount.
            const bool mounted = ::mount("velmora", "/mnt", "tmpfs", 0, nullptr) == 0;
            const bool seen = sources.mountTableChanged();
            const bool seenOnce = !sources.mountTableChanged();
            ::_exit(!mounted ? 77 : first && unchanged && seen && seenOnce ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code, so this comes before WEXITSTATUS is used.
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            QSKIP("no mount namespace of its own can be made here");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A copy of this program on a filesystem of its own, in a folder whose name is no UTF-8:
    // its drive is that filesystem, before and after another is mounted over the folder, and
    // after its own is detached.
    void driveOfAProgramInAFolderOfNoText() {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const std::string folder = QFile::encodeName(base.path()).toStdString() + "/lat\xe9";
        QVERIFY(::mkdir(folder.c_str(), 0700) == 0);
        // QTemporaryDir cannot name it to remove it.
        const struct Removal {
            std::string folder;
            ~Removal() { ::rmdir(folder.c_str()); }
        } removal{folder};
        int channel[2];
        QVERIFY(::pipe(channel) == 0);
        const std::string self =
            QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::dup2(channel[1], 1);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("velmora", folder.c_str(), "tmpfs", 0, "size=256m") != 0)
                ::_exit(77);
            const std::string copy = folder + "/probe";
            const int in = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
            const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0700);
            char buffer[65536];
            for (ssize_t n; in >= 0 && out >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0;)
                if (::write(out, buffer, static_cast<std::size_t>(n)) != n)
                    ::_exit(78);
            ::close(in);
            ::close(out);
            ::setenv(DriveProbe, folder.c_str(), 1);
            ::execl(copy.c_str(), copy.c_str(), static_cast<char*>(nullptr));
            ::_exit(79);
        }
        ::close(channel[1]);
        std::string output;
        char buffer[4096];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
        ::close(channel[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            QSKIP("no mount namespace with a filesystem of its own can be made here");
        QCOMPARE(WEXITSTATUS(status), 0);
        const std::string line = folder + "|" + std::to_string(256ull << 20) + "\n";
        QCOMPARE(QByteArray::fromStdString(output), QByteArray::fromStdString(line + line + line));
    }

    // The drive is the filesystem of the program file, this test program.
    void driveAndDiskAgreeWithStatvfs() {
        // The links in the path are resolved, since the mount table holds real paths and would
        // otherwise be compared with the wrong folder.
        const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
        const QString mount = mountPointHolding(folder);
        LinuxSystemQueries queries;
        // The path is one that need not exist: the answer has to come from the program file and
        // not from the text passed in.
        const Drive drive = queries.DriveOf("/nowhere");
        QCOMPARE(QString::fromStdString(drive.shown), mount);
        // The root used for size queries ends in exactly one slash, the form shown to the user has
        // none; for "/" the two are the same.
        QCOMPARE(QString::fromStdString(drive.root), mount.endsWith('/') ? mount : mount + "/");

        std::int32_t sectors = 0, bytes = 0, free = 0, total = 0;
        QVERIFY(queries.GetDiskFreeSpaceA(drive.root.c_str(), &sectors, &bytes, &free, &total));
        struct statvfs stats {};
        QCOMPARE(::statvfs(mount.toLocal8Bit().constData(), &stats), 0);
        const std::uint64_t cluster = std::uint64_t(sectors) * bytes;
        const std::uint64_t size = std::uint64_t(stats.f_blocks) * stats.f_frsize;
        QCOMPARE(bytes, 512);
        // The sizes in clusters are rounded down, so the product may fall short of the real size,
        // but by less than one cluster.
        QVERIFY(cluster * total <= size && size - cluster * total < cluster);
        const double freeBytes = double(stats.f_bavail) * stats.f_frsize;
        // Free space changes while the test runs, and the cluster count is rounded as well; a
        // hundredth of the disk plus one cluster covers both.
        QVERIFY(std::abs(double(cluster) * free - freeBytes) <= double(size) / 100 + cluster);

        std::uint64_t availableBytes = 0, totalBytes = 0, allFreeBytes = 0;
        QVERIFY(queries.GetDiskFreeSpaceExA(drive.root.c_str(), &availableBytes, &totalBytes,
                                            &allFreeBytes));
        QCOMPARE(totalBytes, size);
        QVERIFY(std::abs(double(availableBytes) - freeBytes) <= double(size) / 100);
        // The first figure is what an ordinary user may still fill; the last also counts blocks
        // the filesystem keeps in reserve, so it can be larger but not smaller.
        QVERIFY(availableBytes <= allFreeBytes);
    }

    void versionAgreesWithUnameAndOsRelease() {
        utsname names{};
        QCOMPARE(::uname(&names), 0);
        // Cuts the release at the first character that is neither digit nor dot: "6.1.0-18-amd64"
        // becomes "6.1.0" and then 6, 1 and 0. A part that is absent gives an empty string below,
        // which converts to 0.
        const QStringList numbers =
            QString(names.release).section(QRegularExpression("[^0-9.]"), 0, 0).split('.');
        LinuxSystemQueries queries;
        OSVERSIONINFOA info{};
        // The size is checked by the call; versionRecordOfTheWrongSizeIsRefused shows that 100 is
        // turned down.
        info.dwOSVersionInfoSize = 148;
        QVERIFY(queries.GetVersionExA(&info));
        QCOMPARE(info.dwPlatformId, VER_PLATFORM_LINUX);
        QCOMPARE(info.dwMajorVersion, numbers.value(0).toUInt());
        QCOMPARE(info.dwMinorVersion, numbers.value(1).toUInt());
        QCOMPARE(info.dwBuildNumber, numbers.value(2).toUInt());

        QString pretty;
        // The first file that exists settles the matter. If it has no PRETTY_NAME, the kernel
        // release is used and the second file is not consulted.
        for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
            if (!QFile::exists(path))
                continue;
            const auto match = QRegularExpression("^PRETTY_NAME=\"?([^\"\\n]*)\"?$",
                                                  QRegularExpression::MultilineOption)
                                   .match(readAll(path));
            pretty = match.hasMatch() ? match.captured(1) : QString(names.release);
            break;
        }
        QCOMPARE(QString::fromUtf8(info.szCSDVersion), pretty.isEmpty() ? names.release : pretty);
    }

    void processorAgreesWithTheMachine() {
        LinuxSystemQueries queries;
        SYSTEM_INFO info{};
        queries.GetSystemInfo(&info);
        QCOMPARE(info.dwPageSize, std::uint32_t(::sysconf(_SC_PAGESIZE)));
        QCOMPARE(info.dwNumberOfProcessors, std::uint32_t(::sysconf(_SC_NPROCESSORS_ONLN)));
        // The type is compared on this machine alone. Where uname cannot be run its text is empty,
        // and the check is passed over.
        if (command("uname", {"-m"}) == "x86_64")
            QCOMPARE(info.dwProcessorType, 8664u);
    }

    void computerNameAgreesWithHostName() {
        char host[256] = {};
        // The last byte is left out of the size and stays 0, as gethostname need not terminate a
        // name that it had to cut.
        QCOMPARE(::gethostname(host, sizeof host - 1), 0);
        // The text up to the first dot. Without a dot find returns npos, and substr then gives the
        // whole name.
        const std::string expected = std::string(host).substr(0, std::string(host).find('.'));
        LinuxSystemQueries queries;
        std::array<char, 20> buffer{};
        std::int32_t size = 20;
        QVERIFY(queries.GetComputerNameA(buffer.data(), &size));
        QCOMPARE(std::string(buffer.data()), expected.substr(0, 15));
        // Unlike the user name, the size returned here leaves the terminator out: "mypc" gives 4.
        QCOMPARE(size, std::int32_t(std::min<std::size_t>(expected.size(), 15)));
    }

    void systemDirectoryHoldsTheCLibrary() {
        LinuxSystemQueries queries;
        std::array<char, 260> buffer{};
        const std::uint32_t length = queries.GetSystemDirectoryA(buffer.data(), 260);
        // The result is the length without the terminator, so it must equal what strlen counts in
        // the buffer.
        QCOMPARE(length, std::uint32_t(std::strlen(buffer.data())));
        const QString folder = QString::fromLocal8Bit(buffer.data());
        QVERIFY2(QFile::exists(folder + "/libc.so.6"), qPrintable(folder));
    }

    void keyboardAgreesWithInputDevices() {
        LinuxSystemQueries queries;
        const std::int32_t keys = queries.GetKeyboardType(2);
        // The blanks on both sides belong to the match: "Handlers=sysrq kbd leds" counts as a
        // keyboard, while a list that begins with it, as in "Handlers=kbd event0", does not.
        const bool keyboards = readAll("/proc/bus/input/devices").contains(" kbd ");
        QVERIFY(keys >= 0 && keys <= 12);
        if (!keyboards)
            QCOMPARE(keys, 12);
    }

    void displayAnswersFromTheScreenAndPalette() {
        LinuxSystemQueries queries;
        // Screens other than X11's tell their depth alone: a 32-bit one holds an alpha channel.
        const int depth = QGuiApplication::primaryScreen()->depth();
        // A depth of 24 gives 1 << 24 = 16777216 colours. A depth of 32 gives the same, since the
        // alpha bits add no colours.
        QCOMPARE(queries.GetDeviceCaps(0, NUMCOLORS), 1 << (depth == 32 ? 24 : depth));
        const QColor track = QGuiApplication::palette().color(QPalette::Active, QPalette::Midlight);
        // The Windows layout has red in the lowest byte: red 0x10, green 0x20 and blue 0x30 make
        // 0x302010.
        const std::uint32_t expected = std::uint32_t(track.red()) |
                                       std::uint32_t(track.green()) << 8 |
                                       std::uint32_t(track.blue()) << 16;
        QCOMPARE(queries.GetSysColor(COLOR_SCROLLBAR), expected);
    }

    // Every source is read only when it is a regular file, without waiting, and up to its cap;
    // anything else counts as a source that cannot be read, at once.
    void sourceReader_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<int>("size"); // of a regular file the test writes
        QTest::addColumn<int>("cap");
        QTest::addColumn<bool>("read");
        // The cap is inclusive: with a cap of 100, 100 bytes are read, while 101 make the whole
        // read fail rather than return the first 100.
        QTest::newRow("empty file") << Source::Sized << 0 << 100 << true;
        QTest::newRow("exactly the cap") << Source::Sized << 100 << 100 << true;
        QTest::newRow("one byte past the cap") << Source::Sized << 101 << 100 << false;
        QTest::newRow("past the cap by chunks") << Source::Sized << 100000 << 50000 << false;
        QTest::newRow("a FIFO with no writer") << Source::Fifo << 0 << 100 << false;
        QTest::newRow("a FIFO with a writer") << Source::FifoWithWriter << 0 << 100 << false;
        QTest::newRow("a link to /dev/zero") << Source::Zero << 0 << 100 << false;
        QTest::newRow("a folder") << Source::Folder << 0 << 100 << false;
        // The kernel reports a size of 0 for such a file although it has content, so a reader that
        // trusted the reported size would return nothing.
        QTest::newRow("a /proc file, of size 0") << Source::Proc << 0 << (1 << 20) << true;
        QTest::newRow("a /sys file") << Source::Sys << 0 << (1 << 20) << true;
    }

    void sourceReader() {
        QFETCH(Source, source);
        QFETCH(int, size);
        QFETCH(int, cap);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath("source");
        // Taken while `path` still names the entry in the temporary folder; the last two cases
        // point `path` elsewhere.
        const QByteArray encoded = QFile::encodeName(path);
        QByteArray expected;
        int writer = -1;
        switch (source) {
        case Source::Sized: {
            expected = QByteArray(size, 'm');
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(expected) == size);
            break;
        }
        case Source::Fifo:
            // An ordinary open for reading would wait here until a writer appears. The test would
            // hang instead of failing if the reader did that.
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
            break;
        case Source::FifoWithWriter:
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
            // Opening for both reading and writing succeeds at once on Linux, even with no reader.
            // The bytes written stay in the FIFO, so a reader that failed to look at the file type
            // would find plausible text and return it.
            writer = ::open(encoded.constData(), O_RDWR | O_NONBLOCK);
            QVERIFY(writer >= 0);
            QCOMPARE(::write(writer, "MemTotal: 1 kB\n", 15), 15);
            break;
        case Source::Zero:
            // A link, so that the kind of the file has to be judged by what it leads to. The
            // device behind it delivers zeros without end.
            QVERIFY(QFile::link("/dev/zero", path));
            break;
        case Source::Folder:
            QVERIFY(QDir().mkpath(path));
            break;
        case Source::Proc:
            path = "/proc/self/status";
            expected = readAll(path).toUtf8();
            break;
        case Source::Sys:
            path = "/sys/kernel/mm/transparent_hugepage/enabled";
            if (!QFileInfo::exists(path))
                QSKIP("no such /sys file here");
            expected = readAll(path).toUtf8();
            break;
        }
        const auto content =
            LinuxSources::readRegularFile(QFile::encodeName(path).toStdString(), cap);
        // Closed only after the read, since the case is about a FIFO that has a writer at that
        // moment.
        if (writer >= 0)
            ::close(writer);
        // Whether there is content is settled first; the rows that expect none end here, and the
        // branches below may then use the content.
        QCOMPARE(content.has_value(), read);
        // The figures in this file change from one reading to the next, so just its first key is
        // compared.
        if (read && source == Source::Proc)
            QVERIFY(content->rfind("Name:", 0) == 0);
        else if (read)
            QCOMPARE(QByteArray::fromStdString(*content), expected);
    }

    void colourFigureOfRealScreens_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("expected");
        QTest::newRow("16 bits") << 16 << 65536;
        QTest::newRow("24 bits") << 24 << 16777216;
        QTest::newRow("30 bits") << 30 << 1073741824;
    }
    // Starts a virtual X server of the given depth and runs this program again on it. A child is
    // needed because an application is bound to its display when it is created, and this process
    // already has one.
    void colourFigureOfRealScreens() {
        QFETCH(int, depth);
        QFETCH(int, expected);
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("Xvfb is not installed");
        // Declared before the child process, so it outlives it even when a check fails and the
        // test returns early.
        const test::XServer server(depth, "320x240");
        QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the presence of the variable matters; main does not look at its value.
        environment.insert(ColourProbe, "1");
        // Overrides whatever platform this test run itself uses, such as one without a screen,
        // which the child would inherit.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", server.display());
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(probe.waitForFinished(5000));
        QCOMPARE(probe.exitCode(), 0);
        const QString figures = QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
        // The window and the bare screen must give the same number, hence one value put in twice:
        // "16777216 16777216" for 24 bits.
        QCOMPARE(figures, QString("%1 %1").arg(expected));
    }

    // --- Rules of the backend, on scripted sources ---

    void userWithoutEntryIsNamedByUserId() {
        NoUserEntry sources;
        LinuxSystemQueries queries(sources);
        std::array<char, 200> buffer{};
        std::int32_t size = 199;
        QVERIFY(queries.GetUserNameA(buffer.data(), &size) != 0);
        QCOMPARE(QByteArray(buffer.data()), QByteArray("4242"));
        QCOMPARE(size, 5);
    }

    void nameThatDoesNotFitWritesNothing() {
        FixedUser sources;
        // 199 characters need 200 bytes with the terminator, one more than the size passed in. The
        // call fails and reports the 200 it needs.
        sources.name = std::string(199, 'x');
        // The queries read through this very object, so the shorter name set further down takes
        // effect without building them anew. The sources have to outlive them.
        LinuxSystemQueries queries(sources);
        std::array<char, 200> buffer{};
        std::int32_t size = 199;
        QCOMPARE(queries.GetUserNameA(buffer.data(), &size), 0);
        QCOMPARE(size, 200);
        // The whole buffer is looked at, because a shortened name left in it could be taken for
        // the real one.
        QVERIFY(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 0; }));

        // The longest name that fits: 198 characters and the terminator fill the 199 bytes
        // exactly, with the last character at 197 and the terminator at 198.
        sources.name = std::string(198, 'x');
        size = 199;
        QVERIFY(queries.GetUserNameA(buffer.data(), &size) != 0);
        QCOMPARE(size, 199);
        QCOMPARE(buffer[197], 'x');
        QCOMPARE(buffer[198], '\0');
    }

    // Each row gives one group's limit, use and cache, and the figures they lead to. The rule is
    // available = min(MemAvailable, limit - (use - cache)), with both differences stopped at 0,
    // and it applies where the limit is below MemTotal.
    void memoryOfAControlGroup_data() {
        QTest::addColumn<QString>("membership"); // fixture of /proc/self/cgroup
        QTest::addColumn<QString>("group");      // the folder of the group with the limit
        QTest::addColumn<QString>("limit");
        QTest::addColumn<qint64>("use");   // -1: no usage file
        QTest::addColumn<QString>("stat"); // fixture of memory.stat; empty: none
        QTest::addColumn<qint64>("memAvailable");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("available");
        const QString v2 = "/sys/fs/cgroup/system.slice/velmora.service";
        const QString v1 = "/sys/fs/cgroup/memory/user.slice/user-1000.slice/session-3.scope";
        // The same kilobyte figure is written into /proc/meminfo by the test itself; the two have
        // to be changed together.
        const qint64 memTotal = 16318772LL * 1024, lots = 9876544LL * 1024;
        const qint64 gib = 1073741824;
        // A 1 GiB group after a 600 MB file was read: 640,270,336 bytes of file cache, most of
        // it inactive.
        const qint64 use = 661266432, withoutCache = 661266432 - 640270336;
        // The same group with 700 MB of its cache active (read twice): 734,003,200 bytes of
        // file cache, which the kernel reclaims all the same before it fails an allocation.
        const qint64 activeUse = 747532288, withoutActiveCache = activeUse - 734003200;
        // Use without cache is 661266432 - 640270336 = 20996096, which leaves 1073741824 -
        // 20996096 = 1052745728 bytes. That is below MemAvailable, so it stands.
        QTest::newRow("v2: inactive file counts as available")
            << "cgroup-v2" << v2 << "1073741824" << use << "cgroup-v2-memory.stat" << lots << gib
            << gib - withoutCache;
        QTest::newRow("v2: active file counts as available")
            << "cgroup-v2" << v2 << "1073741824" << activeUse << "cgroup-v2-memory.stat-active"
            << lots << gib << gib - withoutActiveCache;
        QTest::newRow("v1: active file counts as available")
            << "cgroup-v1" << v1 << "1073741824" << activeUse << "cgroup-v1-memory.stat-active"
            << lots << gib << gib - withoutActiveCache;
        // The group would leave 1052745728 bytes, but the machine has just 512000000 to give. That
        // number is a multiple of 1024, so writing it in kB loses nothing.
        QTest::newRow("v2: never above MemAvailable")
            << "cgroup-v2" << v2 << "1073741824" << use << "cgroup-v2-memory.stat"
            << qint64(512000000) << gib << qint64(512000000);
        // With no cache figure the whole use is taken off: 1073741824 - 661266432 = 412475392.
        QTest::newRow("v2: without memory.stat, all of the use")
            << "cgroup-v2" << v2 << "1073741824" << use << "" << lots << gib << gib - use;
        // A use of 1000 less 640270336 of cache would be negative. It counts as 0, so the answer
        // is the limit itself and no more.
        QTest::newRow("v2: inactive file above the use")
            << "cgroup-v2" << v2 << "1073741824" << qint64(1000) << "cgroup-v2-memory.stat" << lots
            << gib << gib;
        QTest::newRow("v2: use above the limit, never below 0")
            << "cgroup-v2" << v2 << "1073741824" << qint64(2000000000) << "" << lots << gib
            << qint64(0);
        QTest::newRow("v2: no usage file")
            << "cgroup-v2" << v2 << "1073741824" << qint64(-1) << "" << lots << gib << gib;
        QTest::newRow("v2: max") << "cgroup-v2" << v2 << "max" << use << "cgroup-v2-memory.stat"
                                 << lots << memTotal << lots;
        // A limit the machine cannot reach is no limit: both figures come from /proc/meminfo.
        QTest::newRow("v2: limit over MemTotal")
            << "cgroup-v2" << v2 << "99999999999999" << use << "cgroup-v2-memory.stat" << lots
            << memTotal << lots;
        QTest::newRow("v1: total_cache, not the group's own")
            << "cgroup-v1" << v1 << "1073741824" << use << "cgroup-v1-memory.stat" << lots << gib
            << gib - withoutCache;
        QTest::newRow("v1: never above MemAvailable")
            << "cgroup-v1" << v1 << "1073741824" << use << "cgroup-v1-memory.stat"
            << qint64(512000000) << gib << qint64(512000000);
        // 2^63 less 4096, the value version 1 shows for a group without a limit. It needs no rule
        // of its own, as it lies above MemTotal.
        QTest::newRow("v1: unlimited") << "cgroup-v1" << v1 << "9223372036854771712" << use
                                       << "cgroup-v1-memory.stat" << lots << memTotal << lots;
        // The process's own group has no limit: its parent's limit, use and cache count.
        QTest::newRow("v2: limit of a parent group")
            << "cgroup-v2"
            << "/sys/fs/cgroup/system.slice"
            << "4294967296" << use << "cgroup-v2-memory.stat" << lots << qint64(4294967296)
            << 4294967296 - withoutCache;
        QTest::newRow("v1: limit of a parent group")
            << "cgroup-v1"
            << "/sys/fs/cgroup/memory/user.slice"
            << "4294967296" << use << "cgroup-v1-memory.stat" << lots << qint64(4294967296)
            << 4294967296 - withoutCache;
    }
    void memoryOfAControlGroup() {
        QFETCH(QString, membership);
        QFETCH(QString, group);
        QFETCH(QString, limit);
        QFETCH(qint64, use);
        QFETCH(QString, stat);
        QFETCH(qint64, memAvailable);
        // The row's folder tells the hierarchy: the version 2 paths in the table do not go through
        // a folder named "memory".
        const bool v1 = group.startsWith("/sys/fs/cgroup/memory");
        const std::string limitFile = v1 ? "/memory.limit_in_bytes" : "/memory.max";
        const std::string usageFile = v1 ? "/memory.usage_in_bytes" : "/memory.current";
        FakeSources sources;
        sources.files["/proc/meminfo"] =
            "MemTotal: 16318772 kB\nMemAvailable: " + std::to_string(memAvailable / 1024) + " kB\n";
        sources.files["/proc/self/status"] = fixture("status");
        sources.files["/proc/self/cgroup"] = fixture(membership);
        // The process's own group, below the one with the limit, has use and cache of its own.
        const std::string own =
            v1 ? "/sys/fs/cgroup/memory/user.slice/user-1000.slice/session-3.scope"
               : "/sys/fs/cgroup/system.slice/velmora.service";
        // The defaults of the process's own group are written first and then overwritten by the
        // row, which often names the same folder. In the rows about a parent they stay, and a
        // backend that took the use from here would answer 4294967292 instead of 4273971200.
        sources.files[own + limitFile] = v1 ? "9223372036854771712\n" : "max\n";
        sources.files[own + usageFile] = "5\n";
        // One text serves both hierarchies, with the line name each of them looks for.
        sources.files[own + "/memory.stat"] = "file 1\ncache 1\ntotal_cache 1\n";
        const std::string folder = group.toStdString();
        sources.files[folder + limitFile] = limit.toStdString() + "\n";
        // When the row wants no usage file, the default written above has to be erased, as it may
        // stand under the same path; the same goes for the cache figures below.
        if (use >= 0)
            sources.files[folder + usageFile] = std::to_string(use) + "\n";
        else
            sources.files.erase(folder + usageFile);
        if (!stat.isEmpty())
            sources.files[folder + "/memory.stat"] = fixture(stat);
        else
            sources.files.erase(folder + "/memory.stat");
        LinuxSystemQueries queries(sources);
        MEMORYSTATUS status{};
        queries.GlobalMemoryStatus(&status);
        QTEST(qint64(status.dwTotalPhys), "total");
        QTEST(qint64(status.dwAvailPhys), "available");
    }

    void virtualMemory_data() {
        QTest::addColumn<qint64>("rlimit"); // -1: unlimited
        QTest::addColumn<qint64>("total");
        // Taken from the backend because it depends on the processor; memoryAgreesWithProc pins
        // down its value for x86-64.
        const qint64 space = qint64(LinuxSystemQueries::userAddressSpace());
        QTest::newRow("unlimited") << qint64(-1) << space;
        QTest::newRow("4 GiB limit") << qint64(4294967296) << qint64(4294967296);
        QTest::newRow("limit under VmSize") << qint64(1024) << qint64(1024);
    }
    void virtualMemory() {
        QFETCH(qint64, rlimit);
        QFETCH(qint64, total);
        FakeSources sources;
        sources.files["/proc/self/status"] = fixture("status");
        // Left unset for -1, which the backend has to treat as no limit.
        if (rlimit >= 0)
            sources.rlimit = std::uint64_t(rlimit);
        LinuxSystemQueries queries(sources);
        MEMORYSTATUS status{};
        queries.GlobalMemoryStatus(&status);
        QCOMPARE(qint64(status.dwTotalVirtual), total);
        // The VmSize in the status fixture, 862347264 bytes. Under a limit of 4 GiB that leaves
        // 3432620032; under one of 1024 bytes the difference is negative and the answer is 0.
        const qint64 vmSize = 842136LL * 1024;
        QCOMPARE(qint64(status.dwAvailVirtual), std::max<qint64>(total - vmSize, 0));
        QCOMPARE(status.dwTotalPhys, 0ull); // no /proc/meminfo to read
    }

    // Kernels before 3.14, and some containers, give no MemAvailable: the available memory is
    // the kernel's own estimate, from its zones' low watermarks where /proc/zoneinfo has them,
    // and bounded by a control group's room as MemAvailable is.
    void availableMemoryWithoutMemAvailable_data() {
        QTest::addColumn<QString>("zoneinfo"); // empty: none to read
        QTest::addColumn<QString>("cgroup");   // empty: in no group with a limit
        QTest::addColumn<qint64>("available"); // KiB
        QTest::newRow("with its zone list") << "zoneinfo-old-kernel"
                                            << "" << qint64(100000 + (100000 - 3344) - 3344);
        QTest::newRow("without, watermarks taken for MemTotal")
            << ""
            << "" << qint64(100000 + (100000 - 3577) - 3577);
        QTest::newRow("in a group of 150000 KiB") << "zoneinfo-old-kernel"
                                                  << "cgroup-v1" << qint64(150000 - 1000);
    }
    void availableMemoryWithoutMemAvailable() {
        QFETCH(QString, zoneinfo);
        QFETCH(QString, cgroup);
        QFETCH(qint64, available);
        class FourKiBPages : public FakeSources {
        public:
            std::uint32_t pageSize() override { return 4096; }
        } sources;
        sources.files["/proc/meminfo"] = fixture("meminfo-old-kernel");
        if (!zoneinfo.isEmpty())
            sources.files["/proc/zoneinfo"] = fixture(zoneinfo);
        if (!cgroup.isEmpty()) {
            sources.files["/proc/self/cgroup"] = fixture(cgroup);
            const std::string folder = "/sys/fs/cgroup/memory/user.slice/user-1000.slice";
            sources.files[folder + "/memory.limit_in_bytes"] = "153600000\n";
            sources.files[folder + "/memory.usage_in_bytes"] = "1024000\n";
        }
        LinuxSystemQueries queries(sources);
        MEMORYSTATUS status{};
        queries.GlobalMemoryStatus(&status);
        QCOMPARE(qint64(status.dwTotalPhys), (cgroup.isEmpty() ? 512000 : 150000) * 1024LL);
        QCOMPARE(qint64(status.dwAvailPhys), available * 1024);
    }

    void failedStatvfsLeavesTheCounters() {
        FakeSources sources;
        LinuxSystemQueries queries(sources);
        // Four different values, so that a counter changed by the failing call, or two of them
        // swapped, would show.
        std::int32_t sectors = 1, bytes = 2, free = 3, total = 4;
        QCOMPARE(queries.GetDiskFreeSpaceA("/home/", &sectors, &bytes, &free, &total), 0);
        QCOMPARE(sources.statsPath, std::string("/home/"));
        QCOMPARE(QList<int>({sectors, bytes, free, total}), QList<int>({1, 2, 3, 4}));

        // A block of 4096 bytes becomes a cluster of 8 sectors of 512 bytes, and the block counts
        // are passed on as they are. The free count comes from the third field, what an ordinary
        // user may use; the fourth is left out here.
        sources.stats = FileSystemStats{4096, 1000, 10};
        QVERIFY(queries.GetDiskFreeSpaceA("/home/", &sectors, &bytes, &free, &total));
        QCOMPARE(QList<int>({sectors, bytes, free, total}), QList<int>({8, 512, 10, 1000}));
    }

    // The byte figures are the block size times each count, in 64 bits. In the first row 4096 *
    // 2340670809 = 9587387633664, where a detour over an even number of blocks or a 32-bit count
    // would lose some.
    void diskBytes_data() {
        QTest::addColumn<quint64>("fragment");
        QTest::addColumn<quint64>("blocks");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<quint64>("free");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<quint64>("totalBytes");
        QTest::addColumn<quint64>("availableBytes");
        QTest::addColumn<quint64>("freeBytes");
        // An odd count of 4 KiB blocks, past the signed 32-bit range: exact, no block lost.
        QTest::newRow("9001 GiB ext4")
            << quint64(4096) << quint64(2340670809) << quint64(2197265626) << quint64(2300000001)
            << true << quint64(9587387633664) << quint64(9000000004096) << quint64(9420800004096);
        // A block smaller than a sector: 100 * 7 = 700. Going by whole sectors of 512 bytes would
        // give 0.
        QTest::newRow("fragments under a sector")
            << quint64(100) << quint64(7) << quint64(3) << quint64(5) << true << quint64(700)
            << quint64(300) << quint64(500);
        // 2^63 bytes: past the signed range, yet within the unsigned one, so it must still
        // succeed.
        QTest::newRow("bytes past 64 bits")
            << quint64(1) << 1 + std::numeric_limits<quint64>::max() / 2 << quint64(0) << quint64(0)
            << true << 1 + std::numeric_limits<quint64>::max() / 2 << quint64(0) << quint64(0);
        // Four times nearly 2^63 does not fit in 64 bits. The call must fail rather than wrap
        // around, and the three results keep the values they had before, 7, 8 and 9.
        QTest::newRow("bytes past 64 bits fail")
            << quint64(4) << std::numeric_limits<quint64>::max() / 2 << quint64(0) << quint64(0)
            << false << quint64(7) << quint64(8) << quint64(9);
    }
    void diskBytes() {
        QFETCH(quint64, fragment);
        QFETCH(quint64, blocks);
        QFETCH(quint64, available);
        QFETCH(quint64, free);
        QFETCH(bool, succeeds);
        FakeSources sources;
        sources.stats = FileSystemStats{fragment, blocks, available, free};
        LinuxSystemQueries queries(sources);
        // These starting values are the ones the failing row expects to find afterwards.
        std::uint64_t availableBytes = 8, totalBytes = 7, freeBytes = 9;
        QCOMPARE(queries.GetDiskFreeSpaceExA("/srv/", &availableBytes, &totalBytes, &freeBytes) !=
                     0,
                 succeeds);
        QCOMPARE(sources.statsPath, std::string("/srv/"));
        QTEST(quint64(totalBytes), "totalBytes");
        QTEST(quint64(availableBytes), "availableBytes");
        QTEST(quint64(freeBytes), "freeBytes");
    }

    void failedStatvfsLeavesTheBytes() {
        FakeSources sources;
        LinuxSystemQueries queries(sources);
        std::uint64_t available = 1, total = 2, free = 3;
        QCOMPARE(queries.GetDiskFreeSpaceExA("/home/", &available, &total, &free), 0);
        QCOMPARE(QList<quint64>({available, total, free}), QList<quint64>({1, 2, 3}));
    }

    void driveOfTheProgramFile_data() {
        QTest::addColumn<qint64>("mountId"); // -1: the kernel does not tell
        QTest::addColumn<uint>("minor");     // of the device 259:minor
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("shown");
        // The ids and device numbers refer to lines of the mountinfo fixture. The mount id decides
        // when the kernel tells it.
        QTest::newRow("root filesystem") << qint64(28) << 2u << "/"
                                         << "/";
        QTest::newRow("home") << qint64(30) << 3u << "/home/"
                              << "/home";
        // Without a mount id the device number, 259:3, has to lead to the same line as id 30 does.
        QTest::newRow("home by its device") << qint64(-1) << 3u << "/home/"
                                            << "/home";
        // The table writes the blank as an octal escape; both results must have it decoded.
        QTest::newRow("blank in the mount point") << qint64(40) << 0u << "/home/alice/My Apps/"
                                                  << "/home/alice/My Apps";
    }
    // The folder text plays no part: a folder mounted over since, or one whose name is no
    // text of the locale, reads the filesystem the program file lies on.
    void driveOfTheProgramFile() {
        QFETCH(qint64, mountId);
        QFETCH(uint, minor);
        FakeSources sources;
        sources.files["/proc/self/mountinfo"] = fixture("mountinfo");
        sources.program = ProgramFile{
            259, minor, mountId < 0 ? std::nullopt : std::optional<std::uint64_t>(mountId)};
        sources.programStats = FileSystemStats{4096, 2340670809, 10, 20};
        LinuxSystemQueries queries(sources);
        // Three texts, one of them no UTF-8 and one empty, must give the same drive.
        for (const char* folder : {"/opt/velmora", "/home/alice/lat\xe9", ""}) {
            const Drive drive = queries.DriveOf(folder);
            QTEST(QString::fromStdString(drive.root), "root");
            QTEST(QString::fromStdString(drive.shown), "shown");
        }
        // Its sizes come from the open program file, not from a path.
        const std::string root = queries.DriveOf("/opt/velmora").root;
        std::uint64_t available = 0, total = 0, free = 0;
        QVERIFY(queries.GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free));
        // 4096 * 2340670809 bytes, from programStats; `stats` is unset here, so a lookup by path
        // would have failed.
        QCOMPARE(total, 9587387633664ull);
        std::int32_t sectors = 0, bytes = 0, freeClusters = 0, totalClusters = 0;
        QVERIFY(queries.GetDiskFreeSpaceA(root.c_str(), &sectors, &bytes, &freeClusters,
                                          &totalClusters));
        // One for each of the two size calls above. Together with the empty statsPath it shows
        // that neither went by the path.
        QCOMPARE(sources.programStatsCalls, 2);
        QCOMPARE(sources.statsPath, std::string());
        // Another root is read by its path.
        queries.GetDiskFreeSpaceExA("/srv/", &available, &total, &free);
        QCOMPARE(sources.statsPath, std::string("/srv/"));
    }

    void driveWithoutItsMountIsTheRoot_data() {
        QTest::addColumn<bool>("programFile");
        QTest::addColumn<bool>("mountinfo");
        QTest::newRow("no mountinfo") << true << false;
        QTest::newRow("no program file") << false << true;
        QTest::newRow("its mount not in the table") << true << true;
    }
    void driveWithoutItsMountIsTheRoot() {
        QFETCH(bool, programFile);
        QFETCH(bool, mountinfo);
        FakeSources sources;
        if (mountinfo)
            sources.files["/proc/self/mountinfo"] = fixture("mountinfo");
        // The last row needs a program file that matches no line of the table: neither mount id 7
        // nor device 8:1 may appear in the mountinfo fixture.
        if (programFile)
            sources.program = ProgramFile{8, 1, 7};
        LinuxSystemQueries queries(sources);
        const Drive drive = queries.DriveOf("/opt/velmora");
        QCOMPARE(drive.root, std::string("/"));
        QCOMPARE(drive.shown, std::string("/"));
        // The root is read by its path: the program file does not lie on it.
        sources.stats = FileSystemStats{4096, 1000, 10, 10};
        std::uint64_t available = 0, total = 0, free = 0;
        QVERIFY(queries.GetDiskFreeSpaceExA("/", &available, &total, &free));
        QCOMPARE(sources.statsPath, std::string("/"));
        // The root is a stand-by answer here. Taking the program file's own figures for it would
        // show the size of one filesystem under the name of another.
        QCOMPARE(sources.programStatsCalls, 0);
    }

    // The mount table is read again when the sources say it changed: a filesystem moved
    // under the program file shows its new mount point.
    void driveFollowsAChangedMountTable() {
        // Reports a change once and then none until the flag is set again, as the real sources do,
        // and counts how often the mount table is read.
        class Watched : public FakeSources {
        public:
            bool changed = true;
            int reads = 0;
            bool mountTableChanged() override { return std::exchange(changed, false); }
            std::optional<std::string> readTextFile(const std::string& path) override {
                // The comparison adds 1 for the mount table and 0 for other files.
                reads += path == "/proc/self/mountinfo";
                return FakeSources::readTextFile(path);
            }
        } sources;
        sources.files["/proc/self/mountinfo"] = fixture("mountinfo");
        sources.program = ProgramFile{259, 3, 30};
        LinuxSystemQueries queries(sources);
        QCOMPARE(queries.DriveOf("/x").shown, std::string("/home"));
        // The same mount id and device, now at /srv. The flag is still down, so the next answer
        // has to come from what was read before.
        sources.files["/proc/self/mountinfo"] = "30 28 259:3 / /srv rw - ext4 /dev/x rw\n";
        QCOMPARE(queries.DriveOf("/x").shown, std::string("/home"));
        QCOMPARE(sources.reads, 1);
        // Now the change is announced: the table is read once more and the new mount point shows.
        sources.changed = true;
        QCOMPARE(queries.DriveOf("/x").shown, std::string("/srv"));
        QCOMPARE(sources.reads, 2);
    }

    // Detached (umount -l), the program's filesystem is in no mount table, yet the program
    // file lies on it still: the drive stays at the mount point last known, with the sizes
    // the open program file tells, not those of the root.
    void driveOfADetachedFilesystem_data() {
        QTest::addColumn<bool>("tableReadable");
        QTest::newRow("its line gone from the table") << true;
        QTest::newRow("the table unreadable") << false;
    }
    void driveOfADetachedFilesystem() {
        QFETCH(bool, tableReadable);
        FakeSources sources;
        sources.files["/proc/self/mountinfo"] = fixture("mountinfo");
        sources.program = ProgramFile{259, 3, 30};
        sources.programStats = FileSystemStats{4096, 1000, 10, 20};
        sources.stats = FileSystemStats{4096, 5000, 50, 60};
        LinuxSystemQueries queries(sources);
        QCOMPARE(queries.DriveOf("/x").shown, std::string("/home"));
        if (tableReadable)
            sources.files["/proc/self/mountinfo"] = "28 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n";
        else
            sources.files.erase("/proc/self/mountinfo");
        for (int press = 0; press < 2; ++press) {
            const Drive drive = queries.DriveOf("/x");
            QCOMPARE(drive.shown, std::string("/home"));
            QCOMPARE(drive.root, std::string("/home/"));
            std::uint64_t available = 0, total = 0, free = 0;
            QVERIFY(queries.GetDiskFreeSpaceExA(drive.root.c_str(), &available, &total, &free));
            QCOMPARE(total, 4096ull * 1000);
        }
        QCOMPARE(sources.statsPath, std::string());
        // Mounted again elsewhere, it shows there.
        sources.files["/proc/self/mountinfo"] = "41 28 259:3 / /srv rw - ext4 /dev/x rw\n";
        QCOMPARE(queries.DriveOf("/x").shown, std::string("/srv"));
    }

    void versionAndServicePack_data() {
        QTest::addColumn<QString>("etc"); // fixture names; empty: no such file
        QTest::addColumn<QString>("usrLib");
        QTest::addColumn<QString>("expected");
        QTest::newRow("etc") << "os-release-debian"
                             << "os-release-unquoted"
                             << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("usr lib when etc has none") << ""
                                                   << "os-release-unquoted"
                                                   << "TinyLinux";
        QTest::newRow("kernel release without os-release") << ""
                                                           << ""
                                                           << "6.1.0-18-amd64";
        // The file in /etc exists and so has the say, although it lacks the name and the other
        // file would have one.
        QTest::newRow("kernel release without PRETTY_NAME") << "os-release-nopretty"
                                                            << "os-release-unquoted"
                                                            << "6.1.0-18-amd64";
    }
    void versionAndServicePack() {
        QFETCH(QString, etc);
        QFETCH(QString, usrLib);
        FakeSources sources;
        sources.release = "6.1.0-18-amd64";
        if (!etc.isEmpty())
            sources.files["/etc/os-release"] = fixture(etc);
        if (!usrLib.isEmpty())
            sources.files["/usr/lib/os-release"] = fixture(usrLib);
        LinuxSystemQueries queries(sources);
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = 148;
        QVERIFY(queries.GetVersionExA(&info));
        // From "6.1.0-18-amd64" the numbers are 6, 1 and 0; the 18 after the dash belongs to none
        // of them.
        QCOMPARE(info.dwMajorVersion, 6u);
        QCOMPARE(info.dwMinorVersion, 1u);
        QCOMPARE(info.dwBuildNumber, 0u);
        QTEST(QString::fromUtf8(info.szCSDVersion), "expected");
    }

    void longPrettyNameIsCutTo127Bytes() {
        FakeSources sources;
        sources.release = "6.1.0";
        sources.files["/etc/os-release"] =
            "PRETTY_NAME=\"" + std::string(126, 'a') + "\xc3\xa9tail\"\n";
        LinuxSystemQueries queries(sources);
        OSVERSIONINFOA info{};
        // Filled with a visible character, so that the terminators checked below must have been
        // written by the call. A zeroed record would hide a missing one.
        std::memset(info.szCSDVersion, 'x', sizeof info.szCSDVersion);
        info.dwOSVersionInfoSize = 148;
        QVERIFY(queries.GetVersionExA(&info));
        // The two-byte character at 126 would end past 127 bytes: it is left out whole.
        QCOMPARE(std::strlen(info.szCSDVersion), std::size_t(126));
        QCOMPARE(info.szCSDVersion[127], '\0');
    }

    void prettyNameInTheCodePage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("expected");
        const QString debian = QString::fromUtf8("D\xc3\xa9"
                                                 "bian 12");
        QTest::newRow("UTF-8 as it is") << debian << "UTF-8" << 127
                                        << QByteArray("D\xc3\xa9"
                                                      "bian 12");
        QTest::newRow("UTF-8 cut before a character")
            << QString::fromUtf8("abc\xc3\xa9") << "UTF-8" << 4 << QByteArray("abc");
        QTest::newRow("ISO-8859-1") << debian << "ISO-8859-1" << 127
                                    << QByteArray("D\xe9"
                                                  "bian 12");
        QTest::newRow("ISO-8859-1 has no euro sign")
            << QString::fromUtf8("5 \xe2\x82\xac") << "ISO-8859-1" << 127 << QByteArray("5 ?");
        QTest::newRow("ISO-8859-15 has")
            << QString::fromUtf8("5 \xe2\x82\xac") << "ISO-8859-15" << 127 << QByteArray("5 \xa4");
        QTest::newRow("one mark for a character beyond 16 bits")
            << QString::fromUtf8("a\xf0\x9f\x98\x80"
                                 "b")
            << "ISO-8859-1" << 127 << QByteArray("a?b");
        QTest::newRow("KOI8-R lacks the letter")
            << QString::fromUtf8("\xc3\xa9") << "KOI8-R" << 127 << QByteArray("?");
        QTest::newRow("EUC-JP cut between two-byte characters")
            << QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e") << "EUC-JP" << 5
            << QByteArray("\xc6\xfc\xcb\xdc");
        QTest::newRow("unknown code page keeps UTF-8") << debian << "NO-SUCH-CODESET" << 127
                                                       << QByteArray("D\xc3\xa9"
                                                                     "bian 12");
    }
    void prettyNameInTheCodePage() {
        QFETCH(QString, name);
        QFETCH(QString, codePage);
        QFETCH(int, maxBytes);
        if (codePage != "NO-SUCH-CODESET" &&
            !QStringEncoder(codePage.toLatin1().constData()).isValid())
            QSKIP("Qt converts no text to this code page here");
        QTEST(CodePage::encodeIn(codePage.toStdString(), name, maxBytes), "expected");
    }

    void versionRecordOfTheWrongSizeIsRefused() {
        FakeSources sources;
        sources.release = "6.1.0";
        LinuxSystemQueries queries(sources);
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = 100;
        QCOMPARE(queries.GetVersionExA(&info), 0);
        // Besides failing, the call must leave the record as it was.
        QCOMPARE(info.dwPlatformId, 0u);
    }

    void computerName_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("sizeAfter");
        QTest::newRow("short") << "mypc" << 20 << true << "mypc" << 4;
        QTest::newRow("first label") << "mypc.example.org" << 20 << true << "mypc" << 4;
        // The limit is 15 bytes, independent of the larger buffer, and a longer name is cut rather
        // than refused.
        QTest::newRow("cut to 15")
            << "averyveryverylonghostname" << 20 << true << "averyveryverylo" << 15;
        // Two bytes a character: 16 bytes, of which the eighth character would be cut.
        QTest::newRow("cut between characters") << "ääääääää" << 20 << true << "äääääää" << 14;
        // One byte and seven characters of two bytes make exactly 15, so the cut falls between
        // characters by itself.
        QTest::newRow("cut after a one-byte character")
            << "aääääääää" << 20 << true << "aäääääää" << 15;
        // The 13 letters leave two bytes, too few for the next character, which takes three; the
        // name ends at 13.
        QTest::newRow("cut before a three-byte character")
            << "abcdefghijklm日本" << 20 << true << "abcdefghijklm" << 13;
        // Four letters need 5 bytes with the terminator. On failure the size tells what is needed,
        // terminator included; on success it is the length without it.
        QTest::newRow("does not fit") << "mypc" << 4 << false << "" << 5;
        QTest::newRow("just fits") << "mypc" << 5 << true << "mypc" << 4;
        QTest::newRow("no host name") << "" << 20 << false << "" << 5;
    }
    void computerName() {
        QFETCH(QString, host);
        QFETCH(int, bufferSize);
        QFETCH(bool, succeeds);
        QFETCH(int, sizeAfter);
        FakeSources sources;
        // An empty column leaves the source unset, which is a failed reading rather than an empty
        // name.
        if (!host.isEmpty())
            sources.host = host.toUtf8().toStdString();
        LinuxSystemQueries queries(sources);
        std::array<char, 20> buffer{};
        std::int32_t size = bufferSize;
        QCOMPARE(queries.GetComputerNameA(buffer.data(), &size) != 0, succeeds);
        QTEST(QString::fromUtf8(buffer.data()), "written");
        // Without a host name there is no length to report, so the size is not looked at and the
        // value in that row has no effect.
        if (!host.isEmpty())
            QCOMPARE(size, sizeAfter);
    }

    void systemDirectory_data() {
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<uint>("result");
        QTest::addColumn<QString>("written");
        QTest::newRow("fits") << 30 << 21u << "/lib/x86_64-linux-gnu";
        // The folder has 21 characters and needs 22 bytes. With 22 the result is the length, 21.
        QTest::newRow("just fits") << 22 << 21u << "/lib/x86_64-linux-gnu";
        // With one byte too few the result is the room needed, 22, and nothing is written. A
        // caller tells the two meanings apart by comparing the result with the size it passed.
        QTest::newRow("one short") << 21 << 22u << "";
    }
    void systemDirectory() {
        QFETCH(int, bufferSize);
        FakeSources sources;
        sources.libc = "/lib/x86_64-linux-gnu/libc.so.6";
        LinuxSystemQueries queries(sources);
        std::array<char, 30> buffer{};
        QTEST(queries.GetSystemDirectoryA(buffer.data(), std::uint32_t(bufferSize)), "result");
        QTEST(QString::fromLatin1(buffer.data()), "written");
    }

    void functionKeys_data() {
        QTest::addColumn<QString>("devices"); // empty: cannot be read
        QTest::addColumn<int>("expected");
        QTest::newRow("PC keyboard") << "input-devices-12" << 12;
        // The count stops at 12 even where the device declares more keys.
        QTest::newRow("F13 to F24 not counted") << "input-devices-24" << 12;
        QTest::newRow("USB keyboard declaring F1 to F24") << "input-devices-usb-keyboard" << 12;
        QTest::newRow("laptop") << "input-devices-laptop" << 12;
        // The one row with an answer below 12: without it, a backend that answered 12 throughout
        // would pass this table.
        QTest::newRow("keyboard with F1 to F10") << "input-devices-ten-keys" << 10;
        QTest::newRow("remote session") << "input-devices-remote" << 12;
        // From here on there is no usable keyboard entry, and the answer falls back to 12.
        QTest::newRow("headset, no keyboard") << "input-devices-headset" << 12;
        QTest::newRow("no keyboard") << "input-devices-nokeyboard" << 12;
        QTest::newRow("unreadable") << "" << 12;
    }
    void functionKeys() {
        QFETCH(QString, devices);
        FakeSources sources;
        if (!devices.isEmpty())
            sources.files["/proc/bus/input/devices"] = fixture(devices);
        LinuxSystemQueries queries(sources);
        QTEST(queries.GetKeyboardType(2), "expected");
        // Only type 2 asks for the number of function keys; type 0 gets 0 whatever the devices
        // are.
        QCOMPARE(queries.GetKeyboardType(0), 0);
    }

    // The device list is read again when the sources say it changed, and only then.
    void functionKeysFollowAChangedDeviceList() {
        // Raises the change flag for one call at a time and counts the readings of the device
        // list.
        class Watched : public FakeSources {
        public:
            bool changed = true;
            int reads = 0;
            bool inputDevicesChanged() override { return std::exchange(changed, false); }
            std::optional<std::string> readTextFile(const std::string& path) override {
                reads += path == "/proc/bus/input/devices";
                return FakeSources::readTextFile(path);
            }
        } sources;
        sources.files["/proc/bus/input/devices"] = fixture("input-devices-ten-keys");
        LinuxSystemQueries queries(sources);
        QCOMPARE(queries.GetKeyboardType(2), 10);
        sources.files["/proc/bus/input/devices"] = fixture("input-devices-12");
        // The list has changed but nobody said so: the answer stays at 10 and the count below at
        // one reading.
        QCOMPARE(queries.GetKeyboardType(2), 10);
        QCOMPARE(sources.reads, 1);
        sources.changed = true;
        QCOMPARE(queries.GetKeyboardType(2), 12);
        QCOMPARE(sources.reads, 2);
    }

    void colourFigure_data() {
        QTest::addColumn<int>("bits"); // the colour bits of the screen's visual; 0: no display
        QTest::addColumn<int>("expected");
        QTest::newRow("16 bits (5, 6, 5)") << 16 << 65536;
        QTest::newRow("24 bits (8, 8, 8)") << 24 << 16777216;
        QTest::newRow("30 bits (10, 10, 10)") << 30 << 1073741824;
        QTest::newRow("8 bits") << 8 << 256;
        // 2^31 is one more than a signed 32-bit number holds, so the answer is 0 instead of a
        // negative number; 30 bits is the largest depth that fits.
        QTest::newRow("31 bits do not fit") << 31 << 0;
        QTest::newRow("negative") << -8 << 0;
        QTest::newRow("no display") << 0 << 0;
    }
    void colourFigure() {
        QFETCH(int, bits);
        FakeSources sources;
        // 0 stands for a screen that gives no answer at all, not for a depth of 0.
        if (bits != 0)
            sources.colourBits = bits;
        LinuxSystemQueries queries(sources);
        QTEST(queries.GetDeviceCaps(0, NUMCOLORS), "expected");
        QCOMPARE(queries.GetDeviceCaps(0, 0), 0);
    }

    void systemColourIsLaidOutBgr() {
        FakeSources sources;
        sources.colour = 0x102030; // red 0x10, green 0x20, blue 0x30
        LinuxSystemQueries queries(sources);
        // Red and blue change places: 0x102030 comes out as 0x302010.
        QCOMPARE(queries.GetSysColor(COLOR_SCROLLBAR), 0x302010u);
        QCOMPARE(sources.colourIndex, COLOR_SCROLLBAR);
        sources.colour.reset();
        QCOMPARE(queries.GetSysColor(999), 0u);
    }

    // Without the window run time's display facts (a program without windows), the display
    // readings are 0; with them, they come from the screen and the palette.
    void displayFactsOfTheRunTime() {
        LinuxSystemQueries queries;
        setDisplayFacts(nullptr);
        // Both readings are only stored at this point. A failed comparison returns from the test
        // at once, and the display facts, which the whole process shares, would then stay removed;
        // so they are put back before anything is compared.
        const int colours = queries.GetDeviceCaps(0, NUMCOLORS);
        const std::uint32_t track = queries.GetSysColor(COLOR_SCROLLBAR);
        installQtDisplayFacts();
        QCOMPARE(colours, 0);
        QCOMPARE(track, 0u);
        QVERIFY(queries.GetDeviceCaps(0, NUMCOLORS) > 0);
        QCOMPARE(queries.GetSysColor(999), 0u); // no palette role for it
    }
};

int main(int argc, char* argv[]) {
    // Checked before the application object exists, since the copied program needs no display and
    // should not fail for want of one.
    if (qEnvironmentVariableIsSet(DriveProbe))
        return printDrive();
    QGuiApplication app(argc, argv);
    // As the run time does once the application exists.
    installQtDisplayFacts();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // This probe opens a window, so it has to wait for the application and its display facts.
    if (qEnvironmentVariableIsSet(ColourProbe))
        return printColourFigure();
    LinuxBackend test;
    // Tells the test library where this source file lies, which it uses when it looks for test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linuxbackend.moc"

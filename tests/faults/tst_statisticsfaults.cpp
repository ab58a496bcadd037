#include "system/linux/LinuxSystemQueries.h"
#include "tests/support/StatisticsFixture.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>
#include <sys/stat.h>

using namespace velmora;
using namespace velmora::linux_backend;

namespace {

// What a source gives instead of its healthy content.
enum class Kind {
    Missing, // the file cannot be opened, the call fails
    Empty,
    Content, // the bytes of the row (truncated or garbage text)
    Large,   // the bytes of the row repeated to 1 MiB, within every source's cap
    Huge,    // repeated past the source's cap; a call's text to 4 MiB
    Folder,  // a folder stands where the file should be
    Fifo,    // a FIFO with no writer stands where the file should be
    Device,  // the file is a link to /dev/zero, which never ends
};

// One spoiled source. A leading slash in the source is what tells a file from a call, both in
// huge() and in inject(). Missing, Empty, Folder, Fifo and Device rows leave the content out,
// while Large and Huge need some bytes to repeat.
struct Injection {
    QString source; // an absolute path, or a call: "statvfs", "hostName", ...
    Kind kind;
    QByteArray content = {};
    // Around the repeated content of a huge source.
    QByteArray before = {};
    QByteArray after = {};
};
using Injections = QList<Injection>;

// Must stay within the cap of each file that a Large row uses; otherwise the row would test the
// refusal of an oversized file instead of the reading of a long one.
constexpr qsizetype LargeSize = 1024 * 1024;
// Calls have no cap to go by, so their oversized answers get a fixed length.
constexpr qsizetype HugeCallSize = 4 * 1024 * 1024;

// Builds at least `size` bytes by rounding the number of copies up: "bob" for 4194304 bytes gives
// 1398102 copies, 4194306 bytes. The text before and after comes on top. The content must not be
// empty, as its size is the divisor.
QByteArray repeated(const Injection& fault, qsizetype size) {
    const qsizetype copies = (size + fault.content.size() - 1) / fault.content.size();
    return fault.before + fault.content.repeated(copies) + fault.after;
}

// Picks the size that is just too much for the source. A file gets at least one byte more than its
// cap, so the reader has to refuse it; a call's text gets the fixed size.
QByteArray huge(const Injection& fault) {
    if (!fault.source.startsWith(u'/'))
        return repeated(fault, HugeCallSize);
    // The cap is looked up by the real path, such as /proc/meminfo, and not by the place of the
    // copy in the temporary folder.
    const auto cap = LinuxSources::textFileCap(fault.source.toStdString());
    return repeated(fault, static_cast<qsizetype>(cap) + 1);
}

QByteArray fixture(const QString& name) {
    return test::fixtureBytes("linux", name);
}

// Has to match the group named in the /proc/self/cgroup line that the constructor writes,
// "0::/velmora.service": the path after the second colon is appended to /sys/fs/cgroup.
const QString Group = QStringLiteral("/sys/fs/cgroup/velmora.service/");

// A healthy machine whose /proc, /sys and /etc files lie in a folder of their own and are read
// by the real file reader; the calls answer from fields. Injections replace one source each.
class FaultySources : public LinuxSources {
public:
    // Stands in for "/": a source path is appended to it as it is, leading slash included. The
    // folder and its files go away with the object, so each test run starts from fresh files.
    QTemporaryDir root;
    // Answers of the text calls, keyed by the names that injections use as their source. No value
    // means that the call failed; an empty string means that it succeeded with nothing in it, and
    // the rows test the two apart.
    std::map<QString, std::optional<std::string>> texts = {
        {"loginName", "alice"},
        {"kernelRelease", "6.1.0-18-amd64"},
        {"hostName", "mypc"},
        {"systemLibraryFile", "/lib/x86_64-linux-gnu/libc.so.6"},
    };
    // Fragment size, total blocks and free blocks: 4096 * 1000 gives the 4,096,000 bytes of disk
    // space and 4096 * 10 the 40,960 bytes free in healthy().
    std::optional<FileSystemStats> stats = FileSystemStats{4096, 1000, 10};
    // Without a value there is no limit, and the window shows the full address space of
    // 140,737,488,351,232 bytes.
    std::optional<std::uint64_t> rlimit;
    std::optional<int> colourBits = 24;
    std::optional<std::uint32_t> colour = 0x102030;
    // Records which file system each disk query asked for, in order, so that a test can check both
    // the target and the number of queries.
    QStringList statsPaths;

    // Writes the healthy files. The group's figures are chosen to give round checks: a limit of
    // 2147483648 and a use of 1000, of which 800 is file cache, leave 2147483648 - 200 =
    // 2,147,483,448 available.
    FaultySources() {
        put("/proc/meminfo", fixture("meminfo"));
        put("/proc/self/status", fixture("status"));
        put("/proc/self/cgroup", "0::/velmora.service\n");
        put(Group + "memory.max", "2147483648\n");
        put(Group + "memory.current", "1000\n");
        put(Group + "memory.stat", "file 800\nactive_file 400\ninactive_file 400\n");
        put("/proc/self/mountinfo", fixture("mountinfo"));
        put("/etc/os-release", fixture("os-release-debian"));
        put("/proc/bus/input/devices", fixture("input-devices-24"));
    }

    // Writes a file under the root, creating its parent folders. A folder at the same path is
    // removed first, because a file cannot be opened for writing over it. Any failure ends the
    // program through qFatal, since a test on half-written sources would prove nothing.
    void put(const QString& path, const QByteArray& bytes) {
        const QString file = root.path() + path;
        QDir(file).removeRecursively();
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file));
    }

    // Replaces one source by its faulty form. Files are changed on disk and calls through the
    // fields, so it works before a Run is made as well as between two presses.
    void inject(const Injection& fault) {
        if (fault.source.startsWith(u'/')) {
            const QString file = root.path() + fault.source;
            switch (fault.kind) {
            case Kind::Missing:
                QFile::remove(file);
                break;
            case Kind::Empty:
                put(fault.source, {});
                break;
            case Kind::Content:
                put(fault.source, fault.content);
                break;
            case Kind::Large:
                put(fault.source, repeated(fault, LargeSize));
                break;
            case Kind::Huge:
                put(fault.source, huge(fault));
                break;
            // The healthy file has to go first, as mkpath cannot make a folder where a file of
            // that name stands.
            case Kind::Folder:
                QFile::remove(file);
                QDir().mkpath(file);
                break;
            // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
            // A reader that did not look at the file type would hang the test.
            case Kind::Fifo:
                QFile::remove(file);
                if (::mkfifo(QFile::encodeName(file).constData(), 0600) != 0)
                    qFatal("cannot make a FIFO at %s", qPrintable(file));
                break;
            // A read up to the end of the file would not finish here. The link is made at the
            // source's path, which must be free, hence the removal.
            case Kind::Device:
                QFile::remove(file);
                if (!QFile::link(QStringLiteral("/dev/zero"), file))
                    qFatal("cannot link %s", qPrintable(file));
                break;
            }
            return;
        }
        // Numbers of the calls that answer numbers, blank-separated in the row's content.
        QList<quint64> numbers;
        // Done for every call, also for those that answer text; their numbers come out as 0 and
        // are not used. value() gives 0 for a position the row leaves out. "4096 10 1000" becomes
        // a fragment size of 4096, 10 blocks and 1000 free.
        for (const QByteArray& n : fault.content.split(' '))
            numbers.append(n.toULongLong());
        // For calls, Missing means that the call fails. Other kinds take the row's content, so
        // Empty yields an empty string, and only text calls treat Huge specially.
        const bool missing = fault.kind == Kind::Missing;
        if (fault.source == "statvfs")
            stats = missing ? std::nullopt
                            : std::optional(FileSystemStats{numbers.value(0), numbers.value(1),
                                                            numbers.value(2)});
        else if (fault.source == "addressSpaceLimit")
            rlimit = missing ? std::nullopt : std::optional(numbers.value(0));
        else if (fault.source == "screenColourBits")
            colourBits = missing ? std::nullopt : std::optional(fault.content.toInt());
        else if (fault.source == "sysColour")
            colour = missing ? std::nullopt
                             : std::optional(static_cast<std::uint32_t>(numbers.value(0)));
        else if (texts.count(fault.source) != 0)
            texts[fault.source] = missing ? std::nullopt
                                  : fault.kind == Kind::Huge
                                      ? std::optional(huge(fault).toStdString())
                                      : std::optional(fault.content.toStdString());
        else
            qFatal("no source %s", qPrintable(fault.source));
    }

    // The real reader, with the cap of the source the file stands for.
    std::optional<std::string> readTextFile(const std::string& path) override {
        // The root is prefixed to open the copy, but the cap is asked for with the unprefixed
        // path. With the prefixed one the cap would no longer be that of the source.
        return readRegularFile(QFile::encodeName(root.path()).toStdString() + path,
                               textFileCap(path));
    }
    std::optional<FileSystemStats> fileSystemStats(const std::string& path) override {
        statsPaths.append(QString::fromStdString(path));
        return stats;
    }
    // The program file lies on /home (mount 30 of the mountinfo fixture).
    std::optional<ProgramFile> programFile() override { return ProgramFile{259, 3, 30}; }
    // Gives the same figures as a query by path but leaves a marker instead of a path, so
    // healthyMachine() can tell which of the two queries was made.
    std::optional<FileSystemStats> programFileSystemStats() override {
        statsPaths.append("<program file>");
        return stats;
    }
    // Also the text shown for the user when there is no login name: the row "no user entry"
    // expects "1000".
    uid_t effectiveUserId() override { return 1000; }
    std::optional<std::string> loginName(uid_t) override { return texts["loginName"]; }
    std::optional<std::string> kernelRelease() override { return texts["kernelRelease"]; }
    std::optional<std::string> hostName() override { return texts["hostName"]; }
    std::optional<std::string> systemLibraryFile() override { return texts["systemLibraryFile"]; }
    std::optional<std::uint64_t> addressSpaceLimit() override { return rlimit; }
    std::uint32_t pageSize() override { return 4096; }
    std::uint32_t processorCount() override { return 4; }
    std::optional<int> screenColourBits(std::uintptr_t) override { return colourBits; }
    std::optional<std::uint32_t> sysColour(std::int32_t) override { return colour; }
};

// The fields, and the two boxes of a first press, as the healthy machine shows them.
const QString ComputerBox = QStringLiteral("computer box");
// These two names are keys of the expected texts and not names of fields. Message boxes do not
// turn up in shown(), so both entries have to be taken out before a comparison with it.
const QString DirectoryBox = QStringLiteral("directory box");
const QString ComputerPrefix = QStringLiteral("The name of this computer is --> ");
const QString DirectoryPrefix = QStringLiteral("Your temporary windows directory is --->");
const QString Overflow = QStringLiteral("Overflow: a number is too large for its integer type.");

using Texts = QMap<QString, QString>;

// The expected result of a first press without faults. Its numbers follow from the FaultySources
// defaults and the fixtures; change one of those and the matching text here must change too. For
// example, 24 colour bits give 2^24 = 16777216 colours.
Texts healthy() {
    return {
        {"usrtxt", "alice"},
        {"TotalPhysicalMemorytxt", "2,147,483,648"},  // the control group's limit
        {"TotalAvailableMemorytxt", "2,147,483,448"}, // less the use without its file cache
        {"TVMtxt", "140,737,488,351,232"},
        {"TAVMtxt", "140,736,626,003,968"},
        {"ScreenResolutiontxt", "1024 X 768"},
        {"Colorstxt", "16777216"},
        {"CurrentDrivetxt", "/home"},
        {"TotalDiskSpacetxt", "4,096,000"},
        {"TotalFreeDiskSpacetxt", "40,960"},
        {"Versiontxt", "6.1"},
        {"BuildNumbertxt", "0"},
        {"ServicePacktxt", "Debian GNU/Linux 12 (bookworm)"},
        {"OperatingSystemtxt", "Linux"},
        {"Processortxt", "Pentium I or II or III or IV"},
        {"KTtxt", "12"},          // F13 to F24 of the second keyboard do not count
        {"SysColtxt", "3153936"}, // 0x302010: red in the lowest byte
        {ComputerBox, ComputerPrefix + "mypc"},
        {DirectoryBox, DirectoryPrefix + "/lib/x86_64-linux-gnu"},
    };
}

// Collects the text of every FittingTextBox in the window under its object name, so a field that
// changes unexpectedly is caught even if the row does not mention it.
Texts shown(VelmoraForm& f) {
    Texts texts;
    for (FittingTextBox* box : f.window()->findChildren<FittingTextBox*>())
        texts[box->objectName()] = box->text();
    return texts;
}

// One run of the program with the statistics window over the Linux backend on `sources`.
struct Run : test::StatisticsWindowRun {
    // Reads the sources again at each press, which is how a fault injected after the first press
    // reaches the Refresh.
    LinuxSystemQueries queries;
    explicit Run(FaultySources& sources)
        : StatisticsWindowRun(QStringLiteral("/home/bob/velmora")), queries(sources) {
        setSystemQueries(&queries);
    }
    // Uninstalls the backend before the `queries` member is destroyed; otherwise the installed
    // pointer would dangle between one Run and the next.
    ~Run() { setSystemQueries(nullptr); }
    // Clicks the button and returns the texts of the boxes this click brought up, in order. The
    // recorded list keeps the boxes of earlier presses, so the count taken before the click marks
    // where the new ones begin.
    QStringList press() {
        const qsizetype before = run.messages.boxes.size();
        window().showcommand->click();
        QStringList texts;
        for (qsizetype i = before; i < run.messages.boxes.size(); ++i)
            texts.append(run.messages.boxes[i].text);
        return texts;
    }
};

// Works on its own copy of the texts, so the caller's map stays whole. Keys that are not there are
// ignored.
Texts withOut(Texts texts, const QStringList& keys) {
    for (const QString& key : keys)
        texts.remove(key);
    return texts;
}

} // namespace

// addColumn and QFETCH pass values through Qt's meta-type system, which has to know both table
// types. The macro must stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(Injections)
Q_DECLARE_METATYPE(Texts)

class StatisticsFaults : public QObject {
    Q_OBJECT
private slots:
    // Checks the baseline that the fault rows build on. take() returns each box text and removes
    // it from `expected`, so what remains can be compared with the fields alone. The last check
    // requires exactly one disk query, made for the program file.
    void healthyMachine() {
        FaultySources sources;
        Run r(sources);
        const QStringList boxes = r.press();
        Texts expected = healthy();
        QCOMPARE(boxes, QStringList({expected.take(ComputerBox), expected.take(DirectoryBox)}));
        QCOMPARE(shown(r.window()), expected);
        QCOMPARE(sources.statsPaths, QStringList{"<program file>"});
    }

    void faultySource_data() {
        QTest::addColumn<Injections>("faults");
        // What a first press with the fault shows where it differs from the healthy machine;
        // an empty text for a field the press leaves as it was.
        QTest::addColumn<Texts>("first");
        QTest::addColumn<QStringList>("errors"); // error boxes of each press
        // Fields that a Refresh after a healthy first press leaves at the healthy texts.
        QTest::addColumn<QStringList>("laterKeeps");

        const auto row = [](const char* name, Injections faults, Texts first,
                            QStringList errors = {}, QStringList laterKeeps = {}) {
            QTest::newRow(name) << faults << first << errors << laterKeeps;
        };
        const Texts noMemInfo = {{"TotalPhysicalMemorytxt", "0,000"},
                                 {"TotalAvailableMemorytxt", "000"}};
        const Texts noGroup = {{"TotalPhysicalMemorytxt", "16,710,422,528"},
                               {"TotalAvailableMemorytxt", "10,113,581,056"}};
        const Texts noVmSize = {{"TAVMtxt", "140,737,488,351,232"}};
        const Texts rootDrive = {{"CurrentDrivetxt", "/"}};
        const Texts noPrettyName = {{"ServicePacktxt", "6.1.0-18-amd64"}};
        const Texts standardKeyboard = {{"KTtxt", "12"}};
        const Texts noComputerName = {{ComputerBox, ComputerPrefix}};
        const Texts noDirectory = {{DirectoryBox, DirectoryPrefix}};
        const QByteArray junk("\x00\xff\xfe\x01\x80garbage\x7f\x00\x1b[2J\xc3\x28\n", 20);

        // /proc/meminfo: the record's physical amounts stay 0 when it cannot be read.
        const QString meminfo = "/proc/meminfo";
        row("meminfo missing", {{meminfo, Kind::Missing}}, noMemInfo);
        row("meminfo empty", {{meminfo, Kind::Empty}}, noMemInfo);
        row("meminfo a folder", {{meminfo, Kind::Folder}}, noMemInfo);
        row("meminfo a FIFO", {{meminfo, Kind::Fifo}}, noMemInfo);
        row("meminfo /dev/zero", {{meminfo, Kind::Device}}, noMemInfo);
        row("meminfo garbage", {{meminfo, Kind::Content, junk}}, noMemInfo);
        // Without MemAvailable, the kernel's estimate, never below MemFree.
        row("meminfo cut before MemAvailable",
            {{meminfo, Kind::Content,
              "MemTotal:       16318772 kB\nMemFree:         1204412 kB\nMemAvai"}},
            {{"TotalAvailableMemorytxt", "1,233,317,888"}});
        row("meminfo huge, one endless line", {{meminfo, Kind::Huge, "MemTotalMemTotal"}},
            noMemInfo);
        row("meminfo large, figures first",
            {{meminfo, Kind::Large, fixture("meminfo") + "Filler: 1 kB\n"}}, {});
        // Past its cap the file counts as unreadable, whatever it starts with.
        row("meminfo huge, figures first",
            {{meminfo, Kind::Huge, fixture("meminfo") + "Filler: 1 kB\n"}}, noMemInfo);
        row("meminfo numbers beyond 64 bits",
            {{meminfo, Kind::Content, "MemTotal: 99999999999999999999 kB\nMemAvailable: 1e9 kB\n"}},
            noMemInfo);
        row("meminfo available above total",
            {{meminfo, Kind::Content, "MemTotal: 1000 kB\nMemAvailable: 5000 kB\n"}},
            {{"TotalPhysicalMemorytxt", "1,024,000"}, {"TotalAvailableMemorytxt", "1,024,000"}});
        // Beyond the signed 64-bit range the amount cannot be shown: the overflow box, and
        // the gatherer stops before its first field.
        row("meminfo amount beyond display range",
            {{meminfo, Kind::Content, "MemTotal: 18014398509481983 kB\nMemAvailable: 1 kB\n"},
             {"/proc/self/cgroup", Kind::Missing}},
            {{"TotalPhysicalMemorytxt", ""},
             {"TotalAvailableMemorytxt", ""},
             {"TVMtxt", ""},
             {"TAVMtxt", ""},
             {"ScreenResolutiontxt", ""},
             {"Colorstxt", ""},
             {"CurrentDrivetxt", ""},
             {"TotalDiskSpacetxt", ""},
             {"TotalFreeDiskSpacetxt", ""}},
            {Overflow}, test::SystemInformationBoxes);

        // The control group: without a readable limit, the machine's memory.
        const QString cgroup = "/proc/self/cgroup";
        row("cgroup missing", {{cgroup, Kind::Missing}}, noGroup);
        row("cgroup empty", {{cgroup, Kind::Empty}}, noGroup);
        row("cgroup garbage", {{cgroup, Kind::Content, junk}}, noGroup);
        row("cgroup /dev/zero", {{cgroup, Kind::Device}}, noGroup);
        row("cgroup huge path", {{cgroup, Kind::Huge, "a/", "0::/", "\n"}}, noGroup);
        row("cgroup huge, many lines", {{cgroup, Kind::Huge, "7:cpu,cpuacct:/x\n"}}, noGroup);
        row("memory.max missing", {{Group + "memory.max", Kind::Missing}}, noGroup);
        row("memory.max empty", {{Group + "memory.max", Kind::Empty}}, noGroup);
        row("memory.max a folder", {{Group + "memory.max", Kind::Folder}}, noGroup);
        row("memory.max a FIFO", {{Group + "memory.max", Kind::Fifo}}, noGroup);
        row("memory.max garbage", {{Group + "memory.max", Kind::Content, junk}}, noGroup);
        row("memory.max huge number", {{Group + "memory.max", Kind::Huge, "9999999999"}}, noGroup);
        row("memory.max negative", {{Group + "memory.max", Kind::Content, "-1\n"}}, noGroup);
        row("memory.current missing", {{Group + "memory.current", Kind::Missing}},
            {{"TotalAvailableMemorytxt", "2,147,483,648"}});
        row("memory.current garbage", {{Group + "memory.current", Kind::Content, junk}},
            {{"TotalAvailableMemorytxt", "2,147,483,648"}});
        row("memory.current above the limit",
            {{Group + "memory.current", Kind::Content, "99999999999\n"}},
            {{"TotalAvailableMemorytxt", "000"}});
        // memory.stat: without a readable file cache, all of the use counts.
        const Texts wholeUse = {{"TotalAvailableMemorytxt", "2,147,482,648"}};
        row("memory.stat missing", {{Group + "memory.stat", Kind::Missing}}, wholeUse);
        row("memory.stat garbage", {{Group + "memory.stat", Kind::Content, junk}}, wholeUse);
        row("memory.stat a folder", {{Group + "memory.stat", Kind::Folder}}, wholeUse);
        row("memory.stat file cache beyond 64 bits",
            {{Group + "memory.stat", Kind::Content, "file 99999999999999999999\n"}}, wholeUse);
        row("memory.stat file cache above the use",
            {{Group + "memory.stat", Kind::Content, "file 5000\n"}},
            {{"TotalAvailableMemorytxt", "2,147,483,648"}});

        // /proc/self/status: without VmSize the whole address space counts as available.
        const QString status = "/proc/self/status";
        row("status missing", {{status, Kind::Missing}}, noVmSize);
        row("status empty", {{status, Kind::Empty}}, noVmSize);
        row("status garbage", {{status, Kind::Content, junk}}, noVmSize);
        row("status /dev/zero", {{status, Kind::Device}}, noVmSize);
        row("status cut inside VmSize", {{status, Kind::Content, "Name:\tvelmora\nVmSi"}},
            noVmSize);
        row("status huge", {{status, Kind::Huge, "Filler:\t1 kB\n"}}, noVmSize);
        row("status VmSize beyond the space",
            {{status, Kind::Content, "VmSize:\t999999999999999 kB\n"}}, {{"TAVMtxt", "000"}});
        row("address space limit 0", {{"addressSpaceLimit", Kind::Content, "0"}},
            {{"TVMtxt", "0,000"}, {"TAVMtxt", "000"}});

        // /proc/self/mountinfo: without a mount that holds the folder, the root filesystem; once
        // a press has found the program file's mount, its mount point stays (a filesystem
        // detached since is in no table).
        const QString mountinfo = "/proc/self/mountinfo";
        const QStringList lastKnown = {"CurrentDrivetxt"};
        row("mountinfo missing", {{mountinfo, Kind::Missing}}, rootDrive, {}, lastKnown);
        row("mountinfo empty", {{mountinfo, Kind::Empty}}, rootDrive, {}, lastKnown);
        row("mountinfo a folder", {{mountinfo, Kind::Folder}}, rootDrive, {}, lastKnown);
        row("mountinfo a FIFO", {{mountinfo, Kind::Fifo}}, rootDrive, {}, lastKnown);
        row("mountinfo garbage", {{mountinfo, Kind::Content, junk}}, rootDrive, {}, lastKnown);
        row("mountinfo cut inside a mount point",
            {{mountinfo, Kind::Content,
              "22 28 0:21 / /proc rw,nosuid - proc proc rw\n"
              "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
              "30 28 259:3 / /ho"}},
            rootDrive, {}, lastKnown);
        row("mountinfo large", {{mountinfo, Kind::Large, fixture("mountinfo")}}, {});
        row("mountinfo huge", {{mountinfo, Kind::Huge, fixture("mountinfo")}}, rootDrive, {},
            lastKnown);
        row("mountinfo huge line", {{mountinfo, Kind::Huge, "1 2 3 4 "}}, rootDrive, {}, lastKnown);

        // statvfs: a failed disk query leaves the counters as they were, 0 before any answer.
        row("statvfs fails", {{"statvfs", Kind::Missing}},
            {{"TotalDiskSpacetxt", "0"}, {"TotalFreeDiskSpacetxt", "0"}}, {},
            {"TotalDiskSpacetxt", "TotalFreeDiskSpacetxt"});
        row("statvfs fragment size 0", {{"statvfs", Kind::Content, "0 1000 10"}},
            {{"TotalDiskSpacetxt", "0"}, {"TotalFreeDiskSpacetxt", "0"}});
        row("statvfs more free than total", {{"statvfs", Kind::Content, "4096 10 1000"}},
            {{"TotalDiskSpacetxt", "40,960"}, {"TotalFreeDiskSpacetxt", "4,096,000"}});
        row("statvfs beyond 64 bits",
            {{"statvfs", Kind::Content, "1099511627776 18446744073709551615 18446744073709551615"}},
            {{"TotalDiskSpacetxt", ""}, {"TotalFreeDiskSpacetxt", ""}}, {Overflow},
            {"TotalDiskSpacetxt", "TotalFreeDiskSpacetxt"});

        // The kernel release: missing numbers are 0.
        row("kernel release missing", {{"kernelRelease", Kind::Missing}}, {{"Versiontxt", "0.0"}});
        row("kernel release empty", {{"kernelRelease", Kind::Empty}}, {{"Versiontxt", "0.0"}});
        row("kernel release garbage", {{"kernelRelease", Kind::Content, junk}},
            {{"Versiontxt", "0.0"}});
        row("kernel release cut", {{"kernelRelease", Kind::Content, "6."}},
            {{"Versiontxt", "6.0"}});
        row("kernel release huge", {{"kernelRelease", Kind::Huge, "x", "5.10.7-"}},
            {{"Versiontxt", "5.10"}, {"BuildNumbertxt", "7"}});
        // The nearest the backend comes to a version query that fills nothing.
        row("no kernel release and no os-release",
            {{"kernelRelease", Kind::Missing}, {"/etc/os-release", Kind::Missing}},
            {{"Versiontxt", "0.0"}, {"BuildNumbertxt", "0"}, {"ServicePacktxt", ""}});

        // os-release: /etc, then /usr/lib, then the kernel release.
        const QString osRelease = "/etc/os-release";
        row("os-release missing", {{osRelease, Kind::Missing}}, noPrettyName);
        row("os-release empty", {{osRelease, Kind::Empty}}, noPrettyName);
        row("os-release a folder", {{osRelease, Kind::Folder}}, noPrettyName);
        row("os-release a FIFO", {{osRelease, Kind::Fifo}}, noPrettyName);
        row("os-release /dev/zero", {{osRelease, Kind::Device}}, noPrettyName);
        row("os-release garbage", {{osRelease, Kind::Content, junk}}, noPrettyName);
        row("os-release cut inside the quotes",
            {{osRelease, Kind::Content, "PRETTY_NAME=\"Debian GNU/Li"}},
            {{"ServicePacktxt", "Debian GNU/Li"}});
        row("os-release large name", {{osRelease, Kind::Large, "ab", "PRETTY_NAME=\"", "\"\n"}},
            {{"ServicePacktxt", QString("ab").repeated(63) + "a"}});
        row("os-release huge name", {{osRelease, Kind::Huge, "ab", "PRETTY_NAME=\"", "\"\n"}},
            noPrettyName);
        row("os-release huge, no name", {{osRelease, Kind::Huge, "ID=debian\n"}}, noPrettyName);
        row("only the vendor's os-release",
            {{osRelease, Kind::Missing},
             {"/usr/lib/os-release", Kind::Content, fixture("os-release-unquoted")}},
            {{"ServicePacktxt", "TinyLinux"}});

        // The input devices: 12 function keys where no device can be read.
        const QString devices = "/proc/bus/input/devices";
        row("input devices missing", {{devices, Kind::Missing}}, standardKeyboard);
        row("input devices empty", {{devices, Kind::Empty}}, standardKeyboard);
        row("input devices a folder", {{devices, Kind::Folder}}, standardKeyboard);
        row("input devices a FIFO", {{devices, Kind::Fifo}}, standardKeyboard);
        row("input devices garbage", {{devices, Kind::Content, junk}}, standardKeyboard);
        row("input devices cut before the key map",
            {{devices, Kind::Content,
              fixture("input-devices-24").left(fixture("input-devices-24").indexOf("B: KEY="))}},
            standardKeyboard);
        row("input devices large", {{devices, Kind::Large, fixture("input-devices-24")}}, {});
        row("input devices huge", {{devices, Kind::Huge, fixture("input-devices-24")}},
            standardKeyboard);
        row("input devices huge key map",
            {{devices, Kind::Huge, "zzzzzzzzzzzzzzz ", "B: KEY=", "\n"}}, standardKeyboard);

        // The calls.
        row("no user entry", {{"loginName", Kind::Missing}}, {{"usrtxt", "1000"}});
        row("login name empty", {{"loginName", Kind::Empty}}, {{"usrtxt", ""}});
        // Too long for the buffer: nothing is written and the name found is empty.
        row("login name huge", {{"loginName", Kind::Huge, "bob"}}, {{"usrtxt", ""}});
        row("login name with a NUL", {{"loginName", Kind::Content, QByteArray("ab\0cd", 5)}},
            {{"usrtxt", "ab"}});
        row("host name fails", {{"hostName", Kind::Missing}}, noComputerName);
        row("host name empty", {{"hostName", Kind::Empty}}, noComputerName);
        row("host name without a first label", {{"hostName", Kind::Content, ".example.org"}},
            noComputerName);
        row("host name huge", {{"hostName", Kind::Huge, "h"}},
            {{ComputerBox, ComputerPrefix + QString(15, u'h')}});
        row("host name with a NUL", {{"hostName", Kind::Content, QByteArray("ab\0cd", 5)}},
            {{ComputerBox, ComputerPrefix + "ab"}});
        row("C library not found", {{"systemLibraryFile", Kind::Missing}}, noDirectory);
        row("C library without a folder", {{"systemLibraryFile", Kind::Content, "libc.so.6"}},
            noDirectory);
        row("C library path huge", {{"systemLibraryFile", Kind::Huge, "/lib"}}, noDirectory);
        row("C library at the root", {{"systemLibraryFile", Kind::Content, "/libc.so.6"}},
            {{DirectoryBox, DirectoryPrefix + "/"}});
        row("no display", {{"screenColourBits", Kind::Missing}}, {{"Colorstxt", "0"}});
        row("colour bits negative", {{"screenColourBits", Kind::Content, "-8"}},
            {{"Colorstxt", "0"}});
        row("colour bits absurd", {{"screenColourBits", Kind::Content, "1000"}},
            {{"Colorstxt", "0"}});
        row("no palette", {{"sysColour", Kind::Missing}}, {{"SysColtxt", "0"}});
    }

    // Runs each row in two orders, with new sources and a new window for each: the fault present
    // from the start, and the fault arriving after a healthy press. A failed comparison leaves the
    // function, so the second order is then not tried.
    void faultySource() {
        QFETCH(Injections, faults);
        QFETCH(Texts, first);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, laterKeeps);

        // The row's differences overwrite the healthy texts, including those of the two boxes when
        // the row names them.
        Texts expected = healthy();
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            expected[it.key()] = it.value();
        {
            // The fault from the start: a first press, then a Refresh that finds it still there.
            FaultySources sources;
            for (const Injection& fault : faults)
                sources.inject(fault);
            Run r(sources);
            Texts texts = expected;
            // A first press shows the computer box, the directory box and then any error box, in
            // that order. take() also removes the two box texts, which leaves `texts` ready for
            // the comparison with the fields.
            QCOMPARE(r.press(),
                     QStringList({texts.take(ComputerBox), texts.take(DirectoryBox)}) + errors);
            QCOMPARE(shown(r.window()), texts);
            // The two introductory boxes belong to the first press only, so a second one brings up
            // just the errors, and the fields must not move.
            QCOMPARE(r.press(), errors);
            QCOMPARE(shown(r.window()), texts);
            QCOMPARE(r.run.quitCalls, 0);
        }
        {
            // A healthy first press, then the fault before a Refresh.
            FaultySources sources;
            Run r(sources);
            r.press();
            for (const Injection& fault : faults)
                sources.inject(fault);
            QCOMPARE(r.press(), errors);
            // Begins without the two boxes, which a Refresh does not show. The loop then skips
            // differences in those boxes and the fields in `laterKeeps`: after "statvfs fails" the
            // disk space is still 4,096,000 and not 0.
            Texts later = withOut(healthy(), {ComputerBox, DirectoryBox});
            for (auto it = first.cbegin(); it != first.cend(); ++it)
                if (later.contains(it.key()) && !laterKeeps.contains(it.key()))
                    later[it.key()] = it.value();
            QCOMPARE(shown(r.window()), later);
            // The button must still offer a Refresh, so a fault does not put the window back to
            // its state before the first press.
            QCOMPARE(r.window().showcommand->text(), QString("Refresh"));
        }
    }
};

// Supplies main(), which runs the private slots, faultySource() once per table row. The moc output
// is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(StatisticsFaults)
#include "tst_statisticsfaults.moc"

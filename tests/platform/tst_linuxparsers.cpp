/*
 * Feeds captured system files and short literal strings to the Linux parsers and checks what they
 * extract. The parsers take text instead of opening files, so the results do not depend on the
 * machine running the tests. Most report a missing entry as an empty optional, which the tables
 * write as -1, "-" or empty text. The last cases check clusterCounters, which squeezes filesystem
 * sizes into 32-bit counts.
 */
#include "LinuxParsers.h"

#include <QFile>
#include <QTest>
#include <limits>

using namespace velmora::linux_backend;

namespace {

std::string fixture(const QString& name) {
    QFile file(QStringLiteral(VELMORA_TEST_DATA "/linux/") + name);
    // A missing fixture stops the whole program. Returned as empty text, it could pass unnoticed
    // in rows that expect nothing to be found.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll().toStdString();
}

// The kernel writes "kB" in these files but counts in units of 1024 bytes.
constexpr std::uint64_t KiB = 1024;
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

} // namespace

class LinuxParsers : public QObject {
    Q_OBJECT
private slots:
    void memInfo_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("total"); // -1: absent
        QTest::addColumn<qint64>("available");
        QTest::newRow("current kernel")
            << "meminfo" << qint64(16318772 * KiB) << qint64(9876544 * KiB);
        // Older kernels do not report MemAvailable. That must show as absent, not as 0, while the
        // total is still read.
        QTest::newRow("no MemAvailable")
            << "meminfo-old-kernel" << qint64(512000 * KiB) << qint64(-1);
        QTest::newRow("status file has neither") << "status" << qint64(-1) << qint64(-1);
    }
    void memInfo() {
        QFETCH(QString, file);
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        const MemInfo info = parseMemInfo(fixture(file));
        QCOMPARE(info.total ? qint64(*info.total) : -1, total);
        QCOMPARE(info.available ? qint64(*info.available) : -1, available);
    }

    void memInfoWithoutFinalLineFeed() {
        // The entries stand in reverse of their usual order and the last lacks a line feed, so
        // neither may be relied on. 20 kB has to give 20480 bytes.
        const MemInfo info = parseMemInfo("MemAvailable: 10 kB\nMemTotal: 20 kB");
        QCOMPARE(info.total.value_or(0), 20 * KiB);
        QCOMPARE(info.available.value_or(0), 10 * KiB);
    }

    void vmSize() {
        QCOMPARE(parseVmSize(fixture("status")).value_or(0), 842136 * KiB);
        // Text without the entry must give no value, which differs from a size of 0.
        QVERIFY(!parseVmSize(fixture("meminfo")).has_value());
    }

    void prettyName_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("debian") << "os-release-debian"
                                << "Debian GNU/Linux 12 (bookworm)";
        // Inside single quotes the double quotes are ordinary characters and stay in the name.
        QTest::newRow("single quotes") << "os-release-quoting"
                                       << "Example Linux 1.0 \"Cedar\"";
        // os-release uses shell-like quoting, where a quote, dollar sign or backslash inside
        // double quotes has a backslash before it. The expected text has those escapes removed and
        // keeps one real backslash.
        QTest::newRow("escapes") << "os-release-escapes"
                                 << "Example \"Quoted\" $Edition\\ 2";
        QTest::newRow("unquoted") << "os-release-unquoted"
                                  << "TinyLinux";
        QTest::newRow("none") << "os-release-nopretty"
                              << "";
    }
    void prettyName() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const auto name = parsePrettyName(fixture(file));
        QCOMPARE(QString::fromStdString(name.value_or("")), expected);
        // Checked on its own because value_or("") makes a missing name and an empty one look
        // alike.
        QCOMPARE(name.has_value(), !expected.isEmpty());
    }

    void kernelRelease_data() {
        QTest::addColumn<QString>("release");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<uint>("patch");
        // Up to three numbers joined by dots are read, and those not given stay 0. The 18 after
        // the hyphen is not part of the version.
        QTest::newRow("debian") << "6.1.0-18-amd64" << 6u << 1u << 0u;
        QTest::newRow("three numbers") << "6.18.44-fc-v4990" << 6u << 18u << 44u;
        // The patch number must be 0, not the 1 from "rc1".
        QTest::newRow("two numbers") << "6.8-rc1" << 6u << 8u << 0u;
        // A fourth number is ignored and must not disturb the third.
        QTest::newRow("four numbers") << "5.15.153.1-microsoft-standard-WSL2" << 5u << 15u << 153u;
        QTest::newRow("plus") << "4.19.0+" << 4u << 19u << 0u;
        QTest::newRow("empty") << "" << 0u << 0u << 0u;
        QTest::newRow("no number") << "linux" << 0u << 0u << 0u;
    }
    void kernelRelease() {
        QFETCH(QString, release);
        const KernelVersion version = parseKernelRelease(release.toStdString());
        // QTEST fetches the expected value from the named column itself, so these columns have no
        // QFETCH.
        QTEST(version.major, "major");
        QTEST(version.minor, "minor");
        QTEST(version.patch, "patch");
    }

    void functionKeys_data() {
        QTest::addColumn<QString>("file");
        // The kernel prints a device's key bits as words as wide as its own long type. The same
        // key therefore sits in a different word on 32-bit systems, and the parser has to be told
        // the width.
        QTest::addColumn<int>("bitsPerWord");
        QTest::addColumn<int>("expected");
        QTest::newRow("one PC keyboard") << "input-devices-12" << 64 << 12;
        // The largest count of a single device is wanted, not the sum over all keyboards.
        QTest::newRow("a 24-key keyboard besides") << "input-devices-24" << 64 << 24;
        QTest::newRow("no keyboard") << "input-devices-nokeyboard" << 64 << 0;
        QTest::newRow("32-bit words") << "input-devices-32bit" << 32 << 12;
        QTest::newRow("empty") << "" << 64 << 0;
    }
    void functionKeys() {
        QFETCH(QString, file);
        QFETCH(int, bitsPerWord);
        const std::string text = file.isEmpty() ? std::string() : fixture(file);
        QTEST(maxFunctionKeys(text, bitsPerWord), "expected");
    }

    void mountPoint_data() {
        // The longest mount point that covers the path wins, and it must end where a path
        // component ends. "/home/al/bin" thus belongs to "/home/al", but "/home/alice/bin" only to
        // "/home".
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("program in /usr") << "/usr/bin"
                                         << "/";
        QTest::newRow("home itself") << "/home"
                                     << "/home";
        QTest::newRow("below home") << "/home/bob/bin"
                                    << "/home";
        // "/homework" begins with the letters of "/home" but goes on without a slash, so only the
        // root covers it.
        QTest::newRow("a name that only starts like a mount") << "/homework/x"
                                                              << "/";
        QTest::newRow("not /home/al") << "/home/alice/bin"
                                      << "/home";
        QTest::newRow("below /home/al") << "/home/al/bin"
                                        << "/home/al";
        // mountinfo writes a blank in a path as \040. It has to be decoded before it is compared
        // with the real path.
        QTest::newRow("escaped blank") << "/home/alice/My Apps/velmora"
                                       << "/home/alice/My Apps";
        QTest::newRow("nested mount") << "/boot/efi/EFI"
                                      << "/boot/efi";
        QTest::newRow("mounted twice") << "/opt/velmora"
                                       << "/opt";
    }
    void mountPoint() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const auto mount = mountPointOf(fixture("mountinfo"), path.toStdString());
        QVERIFY(mount.has_value());
        QCOMPARE(QString::fromStdString(*mount), expected);
    }

    void noMountCoversARelativePath() {
        // Even the root mount, which covers every absolute path, must not match here. An empty
        // table likewise gives no answer instead of assuming "/".
        QVERIFY(!mountPointOf(fixture("mountinfo"), "relative/path").has_value());
        QVERIFY(!mountPointOf("", "/usr").has_value());
    }

    void cgroupMembership_data() {
        QTest::addColumn<QString>("file");
        // The version 2 hierarchy and the version 1 memory controller are reported separately,
        // since a process can be in a different group in each.
        QTest::addColumn<QString>("unified"); // "-": none
        QTest::addColumn<QString>("memory");
        QTest::newRow("version 1") << "cgroup-v1"
                                   << "/user.slice/user-1000.slice/session-3.scope"
                                   << "/user.slice/user-1000.slice/session-3.scope";
        QTest::newRow("version 2") << "cgroup-v2"
                                   << "/system.slice/velmora.service"
                                   << "-";
        // Version 1 can list several controllers on one line, separated by commas, so memory has
        // to be found within such a list. The two paths differ here, which shows up any mix-up.
        QTest::newRow("combined controllers") << "cgroup-v1-combined"
                                              << "/"
                                              << "/docker/abc123";
        QTest::newRow("empty") << ""
                               << "-"
                               << "-";
    }
    void cgroupMembership() {
        QFETCH(QString, file);
        QFETCH(QString, unified);
        QFETCH(QString, memory);
        const CgroupMembership m =
            parseCgroupMembership(file.isEmpty() ? std::string() : fixture(file));
        QCOMPARE(QString::fromStdString(m.unified.value_or("-")), unified);
        QCOMPARE(QString::fromStdString(m.memoryV1.value_or("-")), memory);
    }

    void cgroupValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("limit") << "2147483648\n" << qint64(2147483648);
        // The word "max" means that no limit is set, so there is no number to return.
        QTest::newRow("max") << "max\n" << qint64(-1);
        // This is 2 to the power 63 less 4096. The parser passes it on as a plain number and does
        // not turn it into "none".
        QTest::newRow("v1 unlimited") << "9223372036854771712\n" << qint64(9223372036854771712);
        QTest::newRow("empty") << "" << qint64(-1);
        // The leading 12 must not be taken as a limit: the text counts only if all of it is a
        // number.
        QTest::newRow("garbage") << "12ab\n" << qint64(-1);
    }
    void cgroupValue() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const auto value = parseCgroupValue(text.toStdString());
        QCOMPARE(value ? qint64(*value) : -1, expected);
    }

    void cpuFamily() {
        QCOMPARE(parseCpuFamily(fixture("cpuinfo-i486")).value_or(-1), 4);
        QVERIFY(!parseCpuFamily(fixture("meminfo")).has_value());
    }

    void clusters_data() {
        QTest::addColumn<quint64>("fragment");
        QTest::addColumn<quint64>("blocks");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<int>("sectors");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("free");
        QTest::newRow("4 KiB fragments")
            << quint64(4096) << quint64(1000000) << quint64(250000) << 8 << 1000000 << 250000;
        // The total just fits into 32 bits, so a cluster stays one fragment, 4096 / 512 = 8
        // sectors.
        QTest::newRow("largest count kept")
            << quint64(4096) << quint64(Int32Max) << quint64(1) << 8 << Int32Max << 1;
        // One fragment more no longer fits, so the cluster doubles to 16 sectors and the total
        // halves to 2 to the power 30. Seven free fragments make three whole clusters; the odd one
        // is dropped.
        QTest::newRow("one past doubles")
            << quint64(4096) << quint64(Int32Max) + 1 << quint64(7) << 16 << (1 << 30) << 3;
        // Dividing by 8 still leaves 3355443200, too many for 32 bits, so the clusters grow by 16:
        // 8 sectors become 128 and the total becomes 1677721600.
        QTest::newRow("100 TiB") << quint64(4096) << quint64(26843545600) << quint64(13421772800)
                                 << 128 << 1677721600 << 838860800;
        QTest::newRow("512-byte fragments")
            << quint64(512) << quint64(100) << quint64(50) << 1 << 100 << 50;
        // A cluster cannot be smaller than one sector, so two fragments of 256 bytes are joined.
        // 999 free fragments give 499 clusters, rounded down.
        QTest::newRow("fragments under a sector")
            << quint64(256) << quint64(1000) << quint64(999) << 1 << 500 << 499;
    }
    void clusters() {
        QFETCH(quint64, fragment);
        QFETCH(quint64, blocks);
        QFETCH(quint64, available);
        const auto c = clusterCounters(fragment, blocks, available);
        QTEST(c.sectorsPerCluster, "sectors");
        QTEST(c.totalClusters, "total");
        QTEST(c.freeClusters, "free");
        QCOMPARE(c.bytesPerSector, 512);
        // The counters give the filesystem's size to within one cluster.
        const std::uint64_t bytes = std::uint64_t(c.sectorsPerCluster) * 512 * c.totalClusters;
        // Rounding down may hide less than one cluster but must never claim space that does not
        // exist. The product above starts from a 64-bit factor, as large disks would overflow 32
        // bits.
        QVERIFY(bytes <= fragment * blocks);
        QVERIFY(fragment * blocks - bytes < std::uint64_t(c.sectorsPerCluster) * 512);
    }
};

QTEST_APPLESS_MAIN(LinuxParsers)
#include "tst_linuxparsers.moc"

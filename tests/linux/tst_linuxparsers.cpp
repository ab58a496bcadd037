#include "system/linux/LinuxParsers.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QTest>
#include <limits>

using namespace velmora::linux_backend;

namespace {

std::string fixture(const QString& name) {
    return velmora::test::fixtureBytes("linux", name).toStdString();
}

// The kernel's "kB" means 1024 bytes and the parsers return bytes. The 64-bit type matters:
// 16318772 * 1024 is 16710422528, far past 32 bits.
constexpr std::uint64_t KiB = 1024;
// 2147483647, the most clusters a signed 32-bit counter can hold; the cluster rows sit exactly on
// it and one past it.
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
        // The two fields are independent: a missing MemAvailable must not cost the total.
        QTest::newRow("no MemAvailable")
            << "meminfo-old-kernel" << qint64(512000 * KiB) << qint64(-1);
        QTest::newRow("status file has neither") << "status" << qint64(-1) << qint64(-1);
    }
    void memInfo() {
        QFETCH(QString, file);
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        const MemInfo info = parseMemInfo(fixture(file));
        // The cast gives both arms of the conditional the type qint64, which QCOMPARE needs to
        // match the column.
        QCOMPARE(info.total ? qint64(*info.total) : -1, total);
        QCOMPARE(info.available ? qint64(*info.available) : -1, available);
    }

    void lowWatermarks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("pages"); // -1: none
        QTest::newRow("6.1, four zones") << "zoneinfo" << qint64(13 + 2886 + 20163 + 32);
        QTest::newRow("3.10, two zones") << "zoneinfo-old-kernel" << qint64(6 + 830);
        QTest::newRow("not a zone list") << "meminfo" << qint64(-1);
    }
    void lowWatermarks() {
        QFETCH(QString, file);
        QFETCH(qint64, pages);
        const auto low = parseLowWatermarks(fixture(file));
        QCOMPARE(low ? qint64(*low) : -1, pages);
    }

    // Without MemAvailable, the kernel's own estimate of it: MemFree, less the low watermarks,
    // plus the page cache and the reclaimable slab less what the kernel keeps of each (half,
    // at most the watermarks); never less than MemFree.
    void availableWithoutMemAvailable_data() {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("lowPages");  // of 4 KiB; -1: no zone list
        QTest::addColumn<qint64>("available"); // KiB; -1: none
        const QByteArray old = velmora::test::fixtureBytes("linux", "meminfo-old-kernel");
        // min_free_kbytes of 512000 KiB is sqrt(16 x 512000) = 2862 KiB; a quarter more, 3577.
        QTest::newRow("3.10, watermarks taken for MemTotal")
            << old << qint64(-1) << qint64(100000 + (100000 - 3577) - 3577);
        QTest::newRow("3.10, with its zone list")
            << old << qint64(836) << qint64(100000 + (100000 - 3344) - 3344);
        QTest::newRow("file pages and reclaimable slab, not Cached")
            << QByteArray("MemTotal: 1000000 kB\nMemFree: 524288 kB\nBuffers: 9999 kB\n"
                          "Cached: 99999 kB\nActive(file): 200000 kB\nInactive(file): 100000 kB\n"
                          "SReclaimable: 50000 kB\n")
            << qint64(2048) << qint64(524288 + (300000 - 8192) + (50000 - 8192) - 8192);
        QTest::newRow("half of a small cache kept")
            << QByteArray("MemFree: 100000 kB\nCached: 4000 kB\nSReclaimable: 4000 kB\n")
            << qint64(750) << qint64(100000 + 2000 + 2000 - 3000);
        QTest::newRow("shared memory is no cache")
            << QByteArray("MemFree: 100000 kB\nBuffers: 20000 kB\nCached: 80000 kB\n"
                          "Shmem: 60000 kB\n")
            << qint64(0) << qint64(100000 + 40000);
        QTest::newRow("MemFree alone, 512 MiB")
            << QByteArray("MemTotal: 1048576 kB\nMemFree: 524288 kB\n") << qint64(-1)
            << qint64(524288);
        QTest::newRow("watermarks above all")
            << QByteArray("MemFree: 1000 kB\nCached: 1000 kB\n") << qint64(1 << 20) << qint64(1000);
        // Sums stop at the largest amount rather than run round.
        QTest::newRow("amounts at the largest")
            << QByteArray("MemFree: 18014398509481983 kB\nCached: 18014398509481983 kB\n")
            << qint64(0) << qint64(18014398509481983);
        QTest::newRow("no MemFree")
            << QByteArray("MemTotal: 1048576 kB\nCached: 4 kB\n") << qint64(-1) << qint64(-1);
    }
    void availableWithoutMemAvailable() {
        QFETCH(QByteArray, meminfo);
        QFETCH(qint64, lowPages);
        QFETCH(qint64, available);
        const auto low =
            lowPages < 0 ? std::nullopt : std::optional<std::uint64_t>(lowPages * 4096);
        const auto estimate = estimateAvailable(parseMemInfo(meminfo.toStdString()), low);
        QCOMPARE(estimate ? qint64(*estimate / KiB) : -1, available);
    }

    void memInfoWithoutFinalLineFeed() {
        // The last line counts even without a line feed, and the order of the keys does not
        // matter. A field that was not found would show up as 0 through value_or.
        const MemInfo info = parseMemInfo("MemAvailable: 10 kB\nMemTotal: 20 kB");
        QCOMPARE(info.total.value_or(0), 20 * KiB);
        QCOMPARE(info.available.value_or(0), 10 * KiB);
    }

    void vmSize() {
        QCOMPARE(parseVmSize(fixture("status")).value_or(0), 842136 * KiB);
        // A file without the key yields an empty optional, not a size of 0.
        QVERIFY(!parseVmSize(fixture("meminfo")).has_value());
    }

    void prettyName_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("debian") << "os-release-debian"
                                << "Debian GNU/Linux 12 (bookworm)";
        QTest::newRow("single quotes") << "os-release-quoting"
                                       << "Example Linux 1.0 \"Cedar\"";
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
        // Comparing the text alone could not tell a missing name from an empty one, so the next
        // check asks for presence as well. In this table an empty expectation means missing; names
        // that are present but empty belong to prettyNameQuoting.
        QCOMPARE(QString::fromStdString(name.value_or("")), expected);
        QCOMPARE(name.has_value(), !expected.isEmpty());
    }

    void prettyNameQuoting_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // Double quotes: a backslash escapes $ " \ and ` only, and is kept before anything else.
        QTest::newRow("Windows path kept") << "PRETTY_NAME=\"C:\\path\\new\""
                                           << "C:\\path\\new";
        // With the C++ escapes resolved, the parser reads PRETTY_NAME="Say \"hi\"", so the inner
        // quotes must not end the value.
        QTest::newRow("escaped quote") << "PRETTY_NAME=\"Say \\\"hi\\\"\""
                                       << "Say \"hi\"";
        QTest::newRow("escaped dollar") << "PRETTY_NAME=\"\\$HOME\""
                                        << "$HOME";
        QTest::newRow("escaped backslash") << "PRETTY_NAME=\"a\\\\b\""
                                           << "a\\b";
        QTest::newRow("escaped backquote") << "PRETTY_NAME=\"\\`id\\`\""
                                           << "`id`";
        QTest::newRow("backslash before a blank kept") << "PRETTY_NAME=\"a\\ b\""
                                                       << "a\\ b";
        // The backslash is the last character of its line, with nothing after it to escape. It
        // stays, and must not reach over the line feed into the ID line that the test appends.
        QTest::newRow("backslash at the end kept") << "PRETTY_NAME=\"a\\"
                                                   << "a\\";
        // A quote left open ends with the line; what was read up to there is still the name.
        QTest::newRow("double quote left open") << "PRETTY_NAME=\"Debian GNU/Li"
                                                << "Debian GNU/Li";
        QTest::newRow("blanks inside double quotes") << "PRETTY_NAME=\"  Two  blanks  \""
                                                     << "  Two  blanks  ";
        // Single quotes: everything literal.
        QTest::newRow("single quotes literal") << "PRETTY_NAME='C:\\new \\$x \"q\"'"
                                               << "C:\\new \\$x \"q\"";
        // The shell's way to put a single quote inside single quotes: 'it' closes, \' adds the
        // quote, and 's' opens again.
        QTest::newRow("single quote in single quotes") << "PRETTY_NAME='it'\\''s'"
                                                       << "it's";
        // Outside quotes a backslash escapes the next character, whatever it is.
        QTest::newRow("unquoted escapes") << "PRETTY_NAME=C:\\\\path\\ 1\\n"
                                          << "C:\\path 1n";
        QTest::newRow("unquoted escaped quote") << "PRETTY_NAME=\\\"Tiny\\\""
                                                << "\"Tiny\"";
        // Blanks, tabs and a carriage return go at both ends, but the blank between the two words
        // stays, although a shell would end the value there.
        QTest::newRow("unquoted blanks at the ends dropped") << "PRETTY_NAME=  Tiny Linux \t\r"
                                                             << "Tiny Linux";
        // Trimming has to know which blanks were escaped. Trimming the finished value would lose
        // this one.
        QTest::newRow("escaped blank at the end kept") << "PRETTY_NAME=Tiny\\ "
                                                       << "Tiny ";
        // Three pieces in three styles form one value: "Tiny " keeps its blank, '$1' stays literal
        // and \! gives an exclamation mark.
        QTest::newRow("pieces join") << "PRETTY_NAME=\"Tiny \"'$1'\\!"
                                     << "Tiny $1!";
        // An assignment of nothing is a name of zero characters, which differs from having no
        // name.
        QTest::newRow("empty") << "PRETTY_NAME="
                               << "";
        QTest::newRow("empty quotes") << "PRETTY_NAME=\"\""
                                      << "";
        // The carriage return stands after the closing quote, so it is dropped as an unquoted
        // blank at the end.
        QTest::newRow("CR LF line end") << "PRETTY_NAME=\"Tiny\"\r"
                                        << "Tiny";
        QTest::newRow("last assignment wins") << "PRETTY_NAME=One\nPRETTY_NAME='Two'"
                                              << "Two";
    }
    void prettyNameQuoting() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        // The neighbouring lines make sure that the key is found past the first line and that the
        // value stops at its own line feed.
        const auto name = parsePrettyName("NAME=x\n" + line.toStdString() + "\nID=x\n");
        // QVERIFY leaves the function on failure, so the optional is not dereferenced while empty.
        QVERIFY(name.has_value());
        QCOMPARE(QString::fromStdString(*name), expected);
    }

    void kernelRelease_data() {
        QTest::addColumn<QString>("release");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<uint>("patch");
        // Reading stops at the first hyphen: the 18 is a package revision and must not become part
        // of the version.
        QTest::newRow("debian") << "6.1.0-18-amd64" << 6u << 1u << 0u;
        QTest::newRow("three numbers") << "6.18.44-fc-v4990" << 6u << 18u << 44u;
        // A number that is not there counts as 0. The 1 of "rc1" must not slip into the patch
        // level.
        QTest::newRow("two numbers") << "6.8-rc1" << 6u << 8u << 0u;
        // Three numbers are taken and a fourth is ignored.
        QTest::newRow("four numbers") << "5.15.153.1-microsoft-standard-WSL2" << 5u << 15u << 153u;
        QTest::newRow("plus") << "4.19.0+" << 4u << 19u << 0u;
        QTest::newRow("empty") << "" << 0u << 0u << 0u;
        // Text without a leading number gives 0.0.0 instead of an error, as does the empty string.
        QTest::newRow("no number") << "linux" << 0u << 0u << 0u;
    }
    void kernelRelease() {
        QFETCH(QString, release);
        const KernelVersion version = parseKernelRelease(release.toStdString());
        // QTEST reads the column as the type of the actual value, so the uint columns must match
        // the type of these fields.
        QTEST(version.major, "major");
        QTEST(version.minor, "minor");
        QTEST(version.patch, "patch");
    }

    void functionKeys_data() {
        QTest::addColumn<QString>("file");
        // The kernel prints the key bitmap as hexadecimal words as wide as its long, the highest
        // word first. Without the word width, a bit's position, and so its key, cannot be worked
        // out.
        QTest::addColumn<int>("bitsPerWord");
        // 0 is a possible answer, a keyboard without function keys, so a missing keyboard needs a
        // value of its own.
        QTest::addColumn<int>("expected"); // -1: no keyboard
        QTest::newRow("one PC keyboard") << "input-devices-12" << 64 << 12;
        // The answer stops at 12 even where a device declares keys up to F24.
        QTest::newRow("F13 to F24 not counted") << "input-devices-24" << 64 << 12;
        QTest::newRow("USB keyboard declaring F1 to F24")
            << "input-devices-usb-keyboard" << 64 << 12;
        QTest::newRow("laptop keyboard among buttons and a touchpad")
            << "input-devices-laptop" << 64 << 12;
        QTest::newRow("virtual keyboard of a remote session") << "input-devices-remote" << 64 << 12;
        QTest::newRow("headset and power button: keys, no keyboard")
            << "input-devices-headset" << 64 << -1;
        QTest::newRow("no keyboard") << "input-devices-nokeyboard" << 64 << -1;
        QTest::newRow("32-bit words") << "input-devices-32bit" << 32 << 12;
        QTest::newRow("empty") << "" << 64 << -1;
    }
    void functionKeys() {
        QFETCH(QString, file);
        QFETCH(int, bitsPerWord);
        // The row without a file stands for an empty device list; a fixture with an empty name is
        // not looked up.
        const std::string text = file.isEmpty() ? std::string() : fixture(file);
        QTEST(maxFunctionKeys(text, bitsPerWord).value_or(-1), "expected");
    }

    // Hand-written entries that vary what makes a keyboard: the word kbd on the H: line, bit 1 of
    // EV, and the 26 letters in KEY. An I: line starts a new device even with no blank line before
    // it, as the last row shows. In tenKeys the low word sets keys 1 to 63 and 1f sets 64 to 68;
    // F1 to F10 are keys 59 to 68, which makes ten.
    void whatMakesAKeyboard_data() {
        // Every key from Esc to F10, without F11 and F12: letters, digits and F1 to F10.
        const std::string tenKeys = "B: KEY=1f fffffffffffffffe\n";
        // Keys 16 to 25 are Q to P, 30 to 38 are A to L and 44 to 50 are Z to M: 10 + 9 + 7 = 26
        // bits.
        const std::string letters = "B: KEY=7f07fc3ff0000\n"; // the 26 letters alone
        QTest::addColumn<QString>("devices");
        QTest::addColumn<int>("expected");
        QTest::newRow("ten function keys")
            << QString::fromStdString("H: Handlers=kbd event3\nB: EV=120013\n" + tenKeys) << 10;
        // The letters make it a keyboard, so the answer is 0 and not -1.
        QTest::newRow("letters and no function key")
            << QString::fromStdString("H: Handlers=kbd event3\nB: EV=3\n" + letters) << 0;
        QTest::newRow("no keyboard handler")
            << QString::fromStdString("H: Handlers=event3\nB: EV=120013\n" + tenKeys) << -1;
        // 120011 is 120013 with bit 1 cleared. That bit announces key events, so the key bitmap
        // does not count without it.
        QTest::newRow("no key events")
            << QString::fromStdString("H: Handlers=kbd event3\nB: EV=120011\n" + tenKeys) << -1;
        // The low word lacks bit 32, which is the key D. One missing letter is enough to rule the
        // device out, although F1 to F10 are there.
        QTest::newRow("a letter missing") // D
            << "H: Handlers=kbd event3\nB: EV=3\nB: KEY=1f fffffffefffffffe\n"
            << -1;
        // The better keyboard comes second, so taking the first match would give 0 here.
        QTest::newRow("the most of two keyboards")
            << QString::fromStdString("I: Bus=0011\nH: Handlers=kbd\nB: EV=3\n" + letters +
                                      "\nI: Bus=0003\nH: Handlers=kbd\nB: EV=3\n" + tenKeys)
            << 10;
        // Only a handlers line of its own makes a device the keyboard handler's, not a name
        // that reads like one; a device without handlers hides no keyboard after it.
        QTest::newRow("handlers in a name")
            << QString::fromStdString("I: Bus=0003\nN: Name=\"H: Handlers=kbd\"\n"
                                      "H: Handlers=mouse0\nB: EV=3\n" +
                                      tenKeys)
            << -1;
        // On the handlers line kbd stands between other words, so it has to be found at any place
        // among them.
        QTest::newRow("a device without handlers, then a keyboard")
            << QString::fromStdString("I: Bus=0019\nN: Name=\"Lid\"\nB: EV=21\n\n"
                                      "I: Bus=0011\nN: Name=\"Keyboard\"\nP: Phys=x\n"
                                      "H: Handlers=sysrq kbd leds\nB: EV=120013\n" +
                                      tenKeys)
            << 10;
        // Each device stands alone: the handler of one and the keys of the next make none.
        QTest::newRow("handler and keys of two devices")
            << QString::fromStdString("I: Bus=0011\nH: Handlers=kbd\nB: EV=3\n"
                                      "I: Bus=0003\nH: Handlers=mouse0\n" +
                                      tenKeys)
            << -1;
    }
    void whatMakesAKeyboard() {
        QFETCH(QString, devices);
        // The bitmaps of the table are written in 64-bit words.
        QTEST(maxFunctionKeys(devices.toStdString(), 64).value_or(-1), "expected");
    }

    void mountPoint_data() {
        QTest::addColumn<qint64>("mountId"); // -1: the kernel does not tell
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<QString>("expected"); // empty: none found
        QTest::newRow("root by device") << qint64(-1) << 259u << 2u << "/";
        QTest::newRow("home by device") << qint64(-1) << 259u << 3u << "/home";
        // A btrfs subvolume's files have a device of their own: the mount id tells.
        QTest::newRow("mount id before device") << qint64(41) << 259u << 2u << "/home/al";
        // An id that is not found falls back to the device number: 259:5 leads to /opt.
        QTest::newRow("mount id not in the table") << qint64(999) << 259u << 5u << "/opt";
        // Fields in mountinfo are separated by blanks, so a blank within a path is written as
        // \040. The result must have the blank back.
        QTest::newRow("escaped blank") << qint64(40) << 0u << 45u << "/home/alice/My Apps";
        QTest::newRow("same device mounted twice, the first")
            << qint64(-1) << 259u << 3u << "/home";
        // This mount shares device 259:3 with /home; the id alone tells them apart.
        QTest::newRow("the bind mount by its id") << qint64(44) << 259u << 3u << "/srv/home";
        QTest::newRow("one of two on the same point") << qint64(-1) << 259u << 5u << "/opt";
        // Device 259:2 is the root mount, so mixing up the two numbers would find "/".
        QTest::newRow("major and minor not swapped") << qint64(-1) << 2u << 259u << "";
        QTest::newRow("no such device") << qint64(-1) << 8u << 1u << "";
    }
    void mountPoint() {
        QFETCH(qint64, mountId);
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(QString, expected);
        // A negative id becomes an empty optional, which leaves the device number as the sole
        // means of finding the mount.
        MountOfFile file{mountId < 0 ? std::nullopt : std::optional<std::uint64_t>(mountId), major,
                         minor};
        const auto mount = mountPointOf(fixture("mountinfo"), file);
        QCOMPARE(mount.has_value(), !expected.isEmpty());
        // Rows that expect no mount pass the check above and still get here with nothing to
        // dereference.
        if (mount)
            QCOMPARE(QString::fromStdString(*mount), expected);
    }

    void noMountInAnEmptyOrCutTable() {
        QVERIFY(!mountPointOf("", MountOfFile{28, 259, 2}).has_value());
        // Id and device both match, but the line ends before its fifth field, the mount point.
        QVERIFY(!mountPointOf("28 1 259:2 /", MountOfFile{28, 259, 2}).has_value());
        // "28x" must not pass for 28. The file's device 1:1 differs from 259:2, so the fallback
        // cannot find /x either.
        QVERIFY(!mountPointOf("28x 1 259:2 / /x rw", MountOfFile{28, 1, 1}).has_value());
    }

    void cgroupMembership_data() {
        QTest::addColumn<QString>("file");
        // A cgroup path starts with a slash, so "-" cannot be mistaken for one.
        QTest::addColumn<QString>("unified"); // "-": none
        QTest::addColumn<QString>("memory");
        QTest::newRow("version 1") << "cgroup-v1"
                                   << "/user.slice/user-1000.slice/session-3.scope"
                                   << "/user.slice/user-1000.slice/session-3.scope";
        // Version 2 has a single hierarchy, hence no separate path for the memory controller.
        QTest::newRow("version 2") << "cgroup-v2"
                                   << "/system.slice/velmora.service"
                                   << "-";
        // The two paths differ, so this row would reveal them being exchanged.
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
        // "max" means that no limit is set, and is reported as no value.
        QTest::newRow("max") << "max\n" << qint64(-1);
        // 2^63 - 4096 comes back as a plain number, unlike "max": the parser attaches no meaning
        // to its size.
        QTest::newRow("v1 unlimited") << "9223372036854771712\n" << qint64(9223372036854771712);
        QTest::newRow("empty") << "" << qint64(-1);
        // Digits followed by anything but the line end spoil the whole value; 12 is not returned.
        QTest::newRow("garbage") << "12ab\n" << qint64(-1);
    }
    void cgroupValue() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const auto value = parseCgroupValue(text.toStdString());
        QCOMPARE(value ? qint64(*value) : -1, expected);
    }

    void memoryStat_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("v2 inactive file") << "cgroup-v2-memory.stat"
                                          << "inactive_file" << qint64(629227520);
        QTest::newRow("v1 with the groups below") << "cgroup-v1-memory.stat"
                                                  << "total_inactive_file" << qint64(629227520);
        // The key is also the tail of total_inactive_file, so a match in the middle of a line
        // could return 629227520 instead.
        QTest::newRow("v1 of the group alone") << "cgroup-v1-memory.stat"
                                               << "inactive_file" << qint64(41943040);
        // The key must match up to the blank after it, or "inactive" would pick up the value of
        // inactive_file.
        QTest::newRow("not a prefix of a longer key") << "cgroup-v2-memory.stat"
                                                      << "inactive" << qint64(-1);
        QTest::newRow("absent") << "cgroup-v2-memory.stat"
                                << "total_inactive_file" << qint64(-1);
        QTest::newRow("empty") << ""
                               << "inactive_file" << qint64(-1);
    }
    void memoryStat() {
        QFETCH(QString, file);
        QFETCH(QString, key);
        const auto value =
            parseMemoryStat(file.isEmpty() ? std::string() : fixture(file), key.toStdString());
        QTEST(value ? qint64(*value) : -1, "expected");
    }

    void cpuFamily() {
        QCOMPARE(parseCpuFamily(fixture("cpuinfo-i486")).value_or(-1), 4);
        QVERIFY(!parseCpuFamily(fixture("meminfo")).has_value());
    }

    // Clusters start at the fragment size, or at one 512-byte sector if fragments are smaller, and
    // double until the total fits a signed 32-bit counter. Both counts are rounded down.
    void clusters_data() {
        QTest::addColumn<quint64>("fragment");
        QTest::addColumn<quint64>("blocks");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<int>("sectors");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("free");
        QTest::newRow("4 KiB fragments")
            << quint64(4096) << quint64(1000000) << quint64(250000) << 8 << 1000000 << 250000;
        QTest::newRow("largest count kept")
            << quint64(4096) << quint64(Int32Max) << quint64(1) << 8 << Int32Max << 1;
        // 2147483648 clusters are one too many, so 8 sectors become 16. The total halves to 2^30,
        // and 7 free fragments make 3 whole clusters.
        QTest::newRow("one past doubles")
            << quint64(4096) << quint64(Int32Max) + 1 << quint64(7) << 16 << (1 << 30) << 3;
        // Three doublings still leave 3355443200 clusters, so it takes a fourth: 8 * 16 = 128
        // sectors and 26843545600 / 16 = 1677721600 clusters.
        QTest::newRow("100 TiB") << quint64(4096) << quint64(26843545600) << quint64(13421772800)
                                 << 128 << 1677721600 << 838860800;
        QTest::newRow("512-byte fragments")
            << quint64(512) << quint64(100) << quint64(50) << 1 << 100 << 50;
        // Two 256-byte fragments share one sector: 1000 make 500 clusters, and 999 free ones make
        // 499, the odd half being dropped.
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
        QVERIFY(bytes <= fragment * blocks);
        // The subtraction is unsigned, so it relies on the check before it: a larger byte count
        // would wrap round to a huge difference.
        QVERIFY(fragment * blocks - bytes < std::uint64_t(c.sectorsPerCluster) * 512);
    }
};

// The parsers work on plain text, so no application object is created. The moc include after it is
// needed because a Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(LinuxParsers)
#include "tst_linuxparsers.moc"

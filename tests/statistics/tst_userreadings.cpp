/*
 * Checks how the form reads the computer name, system folder, function-key count, system colour
 * and user name, and how far a press gets when a reading fails. The tests script the answers in
 * `r`, then call one reading directly or run a whole press, and compare the form's texts, the
 * recorded message boxes and the logged query calls. Errors differ by reading: one in the user
 * name is silent and the press goes on, while one in the computer name or the function keys ends
 * the press with a critical box.
 */
#include "tests/support/StatisticsFixture.h"

#include <QTest>
#include <algorithm>

using namespace velmora;

namespace {

// Raises a real overflow to obtain its text, so the expected message follows the runtime's own
// wording. If nothing is raised, the result is a null string.
QString overflowDescription() {
    try {
        raiseOverflow();
    } catch (const RuntimeError& error) {
        return QString::fromStdString(error.description());
    }
    return {};
}

int count(const std::vector<std::string>& calls, const std::string& name) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

} // namespace

// Qt Test runs a private slot once for each row added by the slot of the same name ending in
// `_data`. Answers in `r` may be replaced after the window exists, even between presses, because a
// later press queries them again.
class UserReadings : public test::StatisticsTest {
    Q_OBJECT
private slots:
    void computerName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("MYPC") << "MYPC" << true << "The name of this computer is --> MYPC";
        QTest::newRow("15 characters whole")
            << "ABCDEFGHIJKLMNO" << true << "The name of this computer is --> ABCDEFGHIJKLMNO";
        QTest::newRow("19 characters whole")
            << "ABCDEFGHIJKLMNOPQRS" << true
            << "The name of this computer is --> ABCDEFGHIJKLMNOPQRS";
        // The buffer has room for 20 characters including the closing NUL, so 19 letters are the
        // longest name that fits. With 20 nothing follows the arrow, just as when the query fails.
        QTest::newRow("20 characters do not fit")
            << "ABCDEFGHIJKLMNOPQRST" << true << "The name of this computer is --> ";
        QTest::newRow("failed query") << "MYPC" << false << "The name of this computer is --> ";
    }
    void computerName() {
        QFETCH(QString, name);
        QFETCH(bool, succeeds);
        QFETCH(QString, expected);
        std::int32_t sizeGiven = 0;
        // Stands in for the scripted answer to capture the size the form passes. With `succeeds`
        // false the && skips the write, so the buffer stays as the form prepared it and the call
        // returns 0.
        r->queries.getComputerName = [&](char* buffer, std::int32_t* size) {
            sizeGiven = *size;
            return BOOL{succeeds && writeTextWithNul(name.toStdString(), buffer, *size)};
        };
        VelmoraForm& f = r->window();
        f.NameOfComputer();
        QCOMPARE(sizeGiven, 20);
        QCOMPARE(r->run.messages.boxes.size(), 1);
        QCOMPARE(r->run.messages.boxes[0].text, expected);
        QCOMPARE(r->run.messages.boxes[0].style, vbInformation);
        // The buffer's text keeps its fixed length in every row: a name such as MYPC must not
        // shorten it to 4.
        QCOMPARE(f.ComputerNameBuffer.text().size(), 20);
    }

    void systemDirectory_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        const QString fixed = "Your temporary windows directory is --->";
        QTest::newRow("19 characters")
            << "C:\\WINDOWS\\system32" << fixed + "C:\\WINDOWS\\system32";
        const QString folder29 = "C:\\WINDOWS\\system32\\abcdefghi";
        // Guards the rows built from this string: 29 characters and a NUL fill the 30-character
        // buffer exactly, so adding `j` makes the first folder that does not fit. On a mismatch
        // QCOMPARE returns and the remaining rows are not added.
        QCOMPARE(folder29.size(), 29);
        QTest::newRow("29 characters") << folder29 << fixed + folder29;
        QTest::newRow("30 characters") << folder29 + "j" << fixed;
        QTest::newRow("40 characters") << folder29 + "jklmnopqrst" << fixed;
        QTest::newRow("Linux folder") << "/lib/x86_64-linux-gnu" << fixed + "/lib/x86_64-linux-gnu";
    }
    void systemDirectory() {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        r->systemDirectory = folder.toStdString();
        std::uint32_t sizeGiven = 0;
        // This has to be a copy, because the member is overwritten next. Through a reference, the
        // lambda below would call itself without end instead of the scripted answer.
        const auto answer = r->queries.getSystemDirectory;
        r->queries.getSystemDirectory = [&](char* buffer, std::uint32_t size) {
            sizeGiven = size;
            return answer(buffer, size);
        };
        VelmoraForm& f = r->window();
        f.SystemDirectory();
        QCOMPARE(sizeGiven, 30u);
        QCOMPARE(r->run.messages.boxes.size(), 1);
        QCOMPARE(r->run.messages.boxes[0].text, expected);
        QCOMPARE(f.SysDirBuffer.text().size(), 30);
    }

    void bothBoxesOncePerRunComputerFirst() {
        for (int press = 0; press < 3; ++press)
            r->press();
        QCOMPARE(r->run.messages.boxes.size(), 2);
        QVERIFY(r->run.messages.boxes[0].text.startsWith("The name of this computer is --> "));
        QVERIFY(r->run.messages.boxes[1].text.startsWith("Your temporary windows directory is"));
        QCOMPARE(count(r->queries.calls, "GetComputerNameA"), 1);
        QCOMPARE(count(r->queries.calls, "GetSystemDirectoryA"), 1);
        // Three keyboard queries prove that the later presses really ran, so the single calls
        // above mean that those two readings are skipped after the first press.
        QCOMPARE(count(r->queries.calls, "GetKeyboardType"), 3);
    }

    void functionKeys_data() {
        QTest::addColumn<int>("keys");
        QTest::newRow("12") << 12;
        QTest::newRow("24") << 24;
        // 32767 and -32768 are the ends of the signed 16-bit range; functionKeyOverflow() takes
        // the first value beyond each.
        QTest::newRow("32767") << 32767;
        QTest::newRow("-32768") << -32768;
    }
    void functionKeys() {
        QFETCH(int, keys);
        r->functionKeys = keys;
        VelmoraForm& f = r->window();
        f.KeyboardType();
        QCOMPARE(f.KTtxt->text(), QString::number(keys));
        QCOMPARE(int(f.FunctionKeyCount), keys);
    }

    void functionKeyOverflow_data() {
        QTest::addColumn<bool>("firstPress");
        QTest::addColumn<int>("keys");
        QTest::newRow("first press 32768") << true << 32768;
        QTest::newRow("later press 32768") << false << 32768;
        QTest::newRow("later press -32769") << false << -32769;
    }
    void functionKeyOverflow() {
        QFETCH(bool, firstPress);
        QFETCH(int, keys);
        VelmoraForm& f = r->window();
        if (!firstPress) {
            r->press();
            r->run.messages.boxes.clear();
        }
        const QString keptKeys = f.KTtxt->text();
        // Without this, a GetSysColor call logged by the earlier press would spoil the check below
        // that the failing press stops before the colours.
        r->queries.calls.clear();
        r->functionKeys = keys;
        r->press();

        // The error is not trapped by the gatherer: the event boundary reports it.
        QCOMPARE(r->run.messages.boxes.size(), firstPress ? 3 : 1);
        // On a first press the error box comes third, after the computer name and the system
        // folder. Later presses no longer show those two, so it stands alone.
        QCOMPARE(r->run.messages.boxes.last().style, vbCritical);
        QCOMPARE(r->run.messages.boxes.last().text, overflowDescription());
        QCOMPARE(f.KTtxt->text(), keptKeys);
        // The overflowing value is not stored: the count remains 0 when nothing was read before,
        // or 12 from the earlier press.
        QCOMPARE(int(f.FunctionKeyCount), firstPress ? 0 : 12);
        QCOMPARE(count(r->queries.calls, "GetSysColor"), 0);
        QCOMPARE(f.showcommand->text(),
                 firstPress ? QString("Show Statistics") : QString("Refresh"));
        QCOMPARE(f.Processortxt->text(), QString("Intel 586")); // the press got that far
        QVERIFY(!RunTime::hasEnded());
    }

    void systemColour_data() {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<QString>("expected");
        QTest::newRow("red 255") << 0x0000FFu << "255";
        // The colour is shown as one decimal number with red in the lowest byte: green 128 gives
        // 128 * 256 = 32768, and blue 255 gives 255 * 65536 = 16711680.
        QTest::newRow("green 128") << 0x008000u << "32768";
        QTest::newRow("blue 255") << 0xFF0000u << "16711680";
        QTest::newRow("scroll-bar grey") << 0xC8C8C8u << "13158600";
        // Taken as a signed 32-bit number, all ones read -1 and not 4294967295.
        QTest::newRow("all bits") << 0xFFFFFFFFu << "-1";
    }
    void systemColour() {
        QFETCH(uint, colour);
        QFETCH(QString, expected);
        // COLOR_SCROLLBAR is 0, so starting at -1 keeps the check from passing when the query is
        // never called.
        std::int32_t indexGiven = -1;
        r->queries.getSysColor = [&](std::int32_t index) {
            indexGiven = index;
            return colour;
        };
        VelmoraForm& f = r->window();
        f.SystemColors();
        QCOMPARE(indexGiven, COLOR_SCROLLBAR);
        QCOMPARE(f.SysColtxt->text(), expected);
        QCOMPARE(QString::number(f.SysColorValue), expected);
    }

    void userName_data() {
        QTest::addColumn<int>("answer"); // 0 a name, 1 an empty name, 2 no name, 3 an error
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << 0 << "bob";
        QTest::newRow("empty name empties the box") << 1 << "";
        QTest::newRow("no name keeps the box") << 2 << "alice";
        QTest::newRow("error keeps the box silently") << 3 << "alice";
    }
    void userName() {
        QFETCH(int, answer);
        QFETCH(QString, expected);
        VelmoraForm& f = r->window();
        // This press fills the box with `alice`, so after the second press a kept text can be told
        // from one that was emptied or replaced.
        r->press();
        QCOMPARE(f.usrtxt->text(), QString("alice"));
        r->run.messages.boxes.clear();
        switch (answer) {
        case 0:
            r->queries.setUserName("bob");
            break;
        case 1:
            r->queries.setUserName("");
            break;
        case 2:
            r->queries.setUserNameAnswer({"", 0, 0});
            break;
        default:
            // The return type is spelled out because the body only throws: deduced as void, the
            // lambda could not serve as a query that returns BOOL.
            r->queries.getUserName = [](char*, std::int32_t*) -> BOOL { raiseOverflow(); };
        }
        r->press();
        QCOMPARE(f.usrtxt->text(), expected);
        QVERIFY(r->run.messages.boxes.isEmpty());
        QCOMPARE(f.TotalPhysicalMemorytxt->text(), QString("134,217,728")); // the press went on
    }

    void errorInComputerNameStopsThePress() {
        r->queries.getComputerName = [](char*, std::int32_t*) -> BOOL { raiseOverflow(); };
        VelmoraForm& f = r->window();
        r->press();
        QCOMPARE(r->run.messages.boxes.size(), 1);
        QCOMPARE(r->run.messages.boxes[0].style, vbCritical);
        // The log holds this name although the answer was replaced, so logging does not depend on
        // the replaceable part. A single entry shows that no other query followed the error.
        QCOMPARE(r->queries.calls, std::vector<std::string>{"GetComputerNameA"});
        QCOMPARE(f.showcommand->text(), QString("Show Statistics"));
        QVERIFY(f.usrtxt->text().isEmpty());
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included after its
// definition for the program to link.
QTEST_MAIN(UserReadings)
#include "tst_userreadings.moc"

/*
 * Checks three pure conversions behind the statistics: a number to text by a pattern, a platform
 * and build to a system name, and a processor type to its class. Each test slot reads its rows
 * from the matching `_data` slot, calls one function and compares the text; no state passes
 * between rows. For system names an empty expected text means that the function must return no
 * value at all.
 */
#include "NumberPattern.h"
#include "OperatingSystemName.h"
#include "ProcessorClass.h"

#include <QTest>
#include <limits>

using namespace velmora;

class Readings : public QObject {
    Q_OBJECT
private slots:
    void patterns_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");

        // One value is paired with its text under each of three patterns; the member names tell
        // how many digits the pattern demands at least.
        const struct {
            qint64 value;
            const char* fourDigits;
            const char* threeDigits;
            const char* oneDigit;
        } table[] = {
            {0, "0,000", "000", "0"},
            {5, "0,005", "005", "5"},
            {1000, "1,000", "1,000", "1,000"},
            {134217728, "134,217,728", "134,217,728", "134,217,728"},
        };
        // Four values under three patterns give twelve rows, and the value in the row name keeps
        // the names apart.
        for (const auto& row : table) {
            // Four zeros demand four digits, so 5 is filled up to 0005 and then grouped: "0,005".
            QTest::addRow("%lld 0,000", row.value) << row.value << "0,000"
                                                   << "," << row.fourDigits;
            // Three zeros fill 5 up to "005"; three digits are one group, so the separator does
            // not appear until 1000.
            QTest::addRow("%lld 0,00", row.value) << row.value << "0,00"
                                                  << "," << row.threeDigits;
            // The # demands no digit, so a single one is enough and 5 stays "5".
            QTest::addRow("%lld #,0", row.value) << row.value << "#,0"
                                                 << "," << row.oneDigit;
        }
        // Guards against a 32-bit step on the way: cut to 32 bits, this value would read
        // 3,798,151,168.
        QTest::newRow("past 2^32 in full") << qint64(25272987648) << "#,0"
                                           << ","
                                           << "25,272,987,648";
        QTest::newRow("largest 64-bit") << std::numeric_limits<qint64>::max() << "#,0"
                                        << ","
                                        << "9,223,372,036,854,775,807";
        QTest::newRow("negative") << qint64(-1234) << "0,000"
                                  << ","
                                  << "-1,234";
        // The sign is not one of the demanded digits: -5 gets three digits and then its minus.
        QTest::newRow("negative small") << qint64(-5) << "0,00"
                                        << ","
                                        << "-005";
        // This value has no positive counterpart in 64 bits, so an implementation that simply
        // negates the number would overflow here.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "#,0"
                                       << ","
                                       << "-9,223,372,036,854,775,808";
        // The comma in the pattern only asks for grouping; what is written between the groups is
        // the separator passed in.
        QTest::newRow("locale separator") << qint64(1234567) << "#,0"
                                          << "."
                                          << "1.234.567";
        // The separator takes three bytes in UTF-8, so it has to be inserted as a string, not as
        // one char.
        QTest::newRow("multibyte separator") << qint64(1234567) << "#,0"
                                             << "\u202f"
                                             << "1\u202f234\u202f567";
        // Without a comma in the pattern nothing is grouped, and seven digits are not cut to the
        // four demanded.
        QTest::newRow("no grouping") << qint64(1234567) << "0000"
                                     << ","
                                     << "1234567";
    }
    void patterns() {
        QFETCH(qint64, value);
        QFETCH(QString, pattern);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        const std::string text =
            formatPattern(value, pattern.toStdString(), separator.toStdString());
        QCOMPARE(QString::fromStdString(text), expected);
    }

    void operatingSystemNames_data() {
        QTest::addColumn<uint>("platform");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("expected"); // empty: no row matches

        // On platform 1 the rows follow the build's last two digits: 1998 ends in 98 and 1095 in
        // 95, while 950 ends in 50 and names nothing.
        QTest::newRow("98") << 1u << 1998 << "Windows 98";
        QTest::newRow("95") << 1u << 950 << "";
        QTest::newRow("95 tail") << 1u << 1095 << "Windows 95";
        QTest::newRow("2222") << 1u << 2222 << "";
        QTest::newRow("3000") << 1u << 3000 << "";
        // A lone 5 ends in 05, not 95, so it matches no name.
        QTest::newRow("build 5") << 1u << 5 << "";
        QTest::newRow("build 95 alone") << 1u << 95 << "Windows 95";
        // On platform 2 the build plays no part, even where its ending would name a system on
        // platform 1.
        QTest::newRow("NT 2195") << 2u << 2195 << "Windows NT";
        QTest::newRow("NT ending 95") << 2u << 1095 << "Windows NT";
        QTest::newRow("NT ending 98") << 2u << 1998 << "Windows NT";
        // The ending 98 is not enough by itself: under platforms 0 and 3 it yields no name.
        QTest::newRow("platform 0") << 0u << 1998 << "";
        QTest::newRow("platform 3") << 3u << 1998 << "";
        // The Linux platform is named whatever the build, 0 included.
        QTest::newRow("Linux") << PlatformLinux << 44 << "Linux";
        QTest::newRow("Linux build 0") << PlatformLinux << 0 << "Linux";
    }
    void operatingSystemNames() {
        QFETCH(uint, platform);
        QFETCH(int, build);
        QFETCH(QString, expected);
        const auto name = operatingSystemName(platform, build);
        QCOMPARE(name.has_value(), !expected.isEmpty());
        if (name)
            QCOMPARE(QString::fromStdString(*name), expected);
    }

    void processorClasses_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("386") << 386 << "Intel 386";
        QTest::newRow("486") << 486 << "Intel 486";
        QTest::newRow("586") << 586 << "Intel 586";
        // Whatever is not exactly 386, 486 or 586 falls to this text, including 0, a larger number
        // and a negative one.
        QTest::newRow("0") << 0 << "Pentium I or II or III or IV";
        QTest::newRow("8664") << 8664 << "Pentium I or II or III or IV";
        QTest::newRow("negative") << -386 << "Pentium I or II or III or IV";
    }
    void processorClasses() {
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(processorClass(type)), expected);
    }
};

// The functions need neither an event loop nor a screen, so no application object is created.
QTEST_APPLESS_MAIN(Readings)
#include "tst_readings.moc"

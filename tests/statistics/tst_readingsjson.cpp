// The statistics window's readings as the JSON of velmora --json has them: one key for each,
// the value beside the text its box shows, and nothing for a box no press has written.
#include "statistics/ReadingsJson.h"
#include "tests/support/StatisticsFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

using namespace velmora;

Q_DECLARE_METATYPE(QJsonValue)

class ReadingsJson : public test::StatisticsTest {
    Q_OBJECT
private:
    // The readings of a press on the scripted machine, through the unloaded form, as the
    // command line makes them.
    QJsonObject pressed() {
        VelmoraForm& f = form<VelmoraForm>();
        RunTime::guard([&] { f.gather(VelmoraForm::Press::First); });
        return readingsJson(f);
    }

private slots:
    // The keys scripts rely on, each with the value a press read and the text its box shows.
    void eachReadingUnderItsKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* key, const QJsonValue& value, const QString& text) {
            QTest::newRow(key) << QString(key) << value << text;
        };
        row("user_name", "alice", "alice");
        row("total_physical_memory", 6442450944LL, "6,442,450,944");
        row("available_physical_memory", 5, "005");
        row("total_virtual_memory", 140737488351232LL, "140,737,488,351,232");
        row("available_virtual_memory", 1000, "1,000");
        row("total_disk_space", 70368744144896LL, "70,368,744,144,896");
        row("free_disk_space", 4096, "4,096");
        row("current_drive", "C:", "C:");
        row("screen_resolution", QJsonObject{{"width", 1024}, {"height", 768}}, "1024 X 768");
        row("number_of_colors", 256, "256");
        row("operating_system", "Windows NT", "Windows NT");
        row("version", QJsonObject{{"major", 5}, {"minor", 0}}, "5.0");
        row("build_number", 2195, "2195");
        row("service_pack", "Service Pack 4", "Service Pack 4");
        row("processor", "Intel 586", "Intel 586");
        row("function_keys", 12, "12");
        row("system_color", 13158600, "13158600");
        row("computer_name", "MYPC", "MYPC");
        row("system_folder", "C:\\WINDOWS\\system32", "C:\\WINDOWS\\system32");
    }
    void eachReadingUnderItsKey() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        r->memory.dwTotalPhys = 6442450944;
        r->memory.dwTotalVirtual = 140737488351232;
        r->diskBytes = test::StatisticsRun::DiskBytes{4096, 70368744144896, 8192};
        const QJsonObject all = pressed();
        QCOMPARE(all.size(), 19);
        const QJsonObject reading = all.value(key).toObject();
        QCOMPARE(reading.keys(), QStringList({"text", "value"}));
        QCOMPARE(reading["value"], value);
        QCOMPARE(reading["text"].toString(), text);
    }

    // An amount is written as its whole number of bytes, past what a double holds exactly.
    void amountsAreExactIntegers() {
        const std::int64_t huge = std::numeric_limits<std::int64_t>::max() - 1;
        r->diskBytes = test::StatisticsRun::DiskBytes{std::uint64_t(huge), std::uint64_t(huge), 0};
        const QByteArray json = QJsonDocument(pressed()).toJson(QJsonDocument::Compact);
        QVERIFY2(json.contains("\"total_disk_space\":{\"text\":\"9,223,372,036,854,775,806\","
                               "\"value\":9223372036854775806}"),
                 json.constData());
    }

    // What no press has written is left out, not given as empty or zero.
    void unwrittenReadingsAreLeftOut_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("a name no row of the table gives")
            << "platform 1, build 950" << QStringList{"operating_system"};
        QTest::newRow("memory past what can be shown")
            << "memory overflows"
            << QStringList{"total_physical_memory", "available_physical_memory",
                           "total_virtual_memory",  "available_virtual_memory",
                           "screen_resolution",     "number_of_colors",
                           "current_drive",         "total_disk_space",
                           "free_disk_space"};
        QTest::newRow("a count of keys that overflows")
            << "keys overflow" << QStringList{"function_keys", "system_color"};
    }
    void unwrittenReadingsAreLeftOut() {
        QFETCH(QString, machine);
        QFETCH(QStringList, absent);
        if (machine == "platform 1, build 950") {
            r->version.dwPlatformId = 1;
            r->version.dwBuildNumber = 950;
        } else if (machine == "memory overflows") {
            r->memory.dwTotalPhys = std::numeric_limits<std::uint64_t>::max();
        } else {
            r->functionKeys = 40000;
        }
        const QJsonObject all = pressed();
        QCOMPARE(all.size(), 19 - absent.size());
        for (const QString& key : absent)
            QVERIFY2(!all.contains(key), qPrintable(key));
        // The error was reported, as the window reports it.
        QCOMPARE(r->run.messages.boxes.size(), machine == "platform 1, build 950" ? 2 : 3);
    }

    void nothingBeforeAPress() {
        VelmoraForm& f = r->window();
        QCOMPARE(readingsJson(f), QJsonObject());
        r->press();
        QCOMPARE(readingsJson(f).size(), 19);
    }
};

QTEST_MAIN(ReadingsJson)
#include "tst_readingsjson.moc"

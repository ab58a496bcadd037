/*
 * Presses the form's system-information step against substituted answers for memory, screen,
 * device and disk queries, and compares the text that ends up in the form's fields. Most tests are
 * table driven: a slot ending in _data supplies the rows, and the slot of the same name sets the
 * answers, calls SystemInformation() and reads the fields back. The answers must be in place
 * before the press they are meant for, while tests about kept figures press once, change the
 * answers and press again. Failures are seen through the recorded message boxes, the recorded
 * query calls and the fields left untouched.
 */
#include "tests/support/StatisticsFixture.h"

#include <QTest>
#include <algorithm>
#include <limits>
#include <memory>

using namespace velmora;
using test::StatisticsRun;

namespace {
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// The description the run time gives an error of that number.
QString describe(int error) {
    // The text is obtained by really raising the error and catching it, so expectations follow the
    // run time's wording instead of repeating it here. Any number other than ErrOverflow yields
    // the division-by-zero text.
    try {
        error == ErrOverflow ? raiseOverflow() : raiseDivisionByZero();
    } catch (const RuntimeError& raised) {
        return QString::fromStdString(raised.description());
    }
    // Reached only if the raise returns without throwing; the empty text would then fail the
    // comparison with a real message.
    return {};
}
} // namespace

class SystemInformationReadings : public test::StatisticsTest {
    Q_OBJECT
private:
    // The order of this list is part of the contract: productPast64BitsShowsOverflowBox compares
    // it position by position with literal texts. The two disk fields are left out because their
    // expected values depend on the row. Being a plain private method and not a slot, it is not
    // run as a test.
    QStringList rows1to7(VelmoraForm& f) {
        return {f.TotalPhysicalMemorytxt->text(),
                f.TotalAvailableMemorytxt->text(),
                f.TVMtxt->text(),
                f.TAVMtxt->text(),
                f.ScreenResolutiontxt->text(),
                f.Colorstxt->text(),
                f.CurrentDrivetxt->text()};
    }

private slots:
    void memoryFields_data() {
        QTest::addColumn<quint64>("value");
        // Totals are padded to at least four digits and available amounts to at least three, so 5
        // reads "0,005" in one and "005" in the other. From 1000 upward both formats give the same
        // text.
        QTest::addColumn<QString>("fourDigits");  // total physical and total virtual
        QTest::addColumn<QString>("threeDigits"); // both available amounts
        QTest::newRow("0") << quint64(0) << "0,000"
                           << "000";
        QTest::newRow("5") << quint64(5) << "0,005"
                           << "005";
        QTest::newRow("1000") << quint64(1000) << "1,000"
                              << "1,000";
        QTest::newRow("134217728") << quint64(134217728) << "134,217,728"
                                   << "134,217,728";
        // One more than the largest signed 32-bit number; a signed 32-bit step on the way to the
        // field would turn it negative.
        QTest::newRow("2^31") << quint64(2147483648ull) << "2,147,483,648"
                              << "2,147,483,648";
        // Cut to its low 32 bits this amount would read 3,798,151,168, so the row proves that the
        // whole 64-bit value reaches the text.
        QTest::newRow("over 2^32") << quint64(25272987648) << "25,272,987,648"
                                   << "25,272,987,648";
        // 2^47 less one 4096-byte page, that is 140,737,488,355,328 - 4,096.
        QTest::newRow("128 TiB user space") << quint64(0x7FFFFFFFF000) << "140,737,488,351,232"
                                            << "140,737,488,351,232";
    }
    void memoryFields() {
        QFETCH(quint64, value);
        QFETCH(QString, fourDigits);
        QFETCH(QString, threeDigits);
        // All four amounts get the same value, so any difference between the fields comes from
        // their format alone.
        r->memory.dwTotalPhys = r->memory.dwAvailPhys = value;
        r->memory.dwTotalVirtual = r->memory.dwAvailVirtual = value;
        VelmoraForm& f = r->window();
        f.SystemInformation();
        QCOMPARE(f.TotalPhysicalMemorytxt->text(), fourDigits);
        QCOMPARE(f.TotalAvailableMemorytxt->text(), threeDigits);
        QCOMPARE(f.TVMtxt->text(), fourDigits);
        QCOMPARE(f.TAVMtxt->text(), threeDigits);
        QVERIFY(r->run.messages.boxes.isEmpty());
    }

    // Looks at the record as the form hands it over. The replacement query copies it and fills in
    // nothing, so the form then displays its own zeroed amounts.
    void memoryRecordIsClearAndSized() {
        MEMORYSTATUS seen{};
        // A non-zero start value makes the later check for 0 fail if the query is not called at
        // all.
        seen.dwMemoryLoad = 99;
        r->queries.globalMemoryStatus = [&](MEMORYSTATUS* status) { seen = *status; };
        r->window().SystemInformation();
        QCOMPARE(seen.dwLength, 32u);
        QCOMPARE(seen.dwMemoryLoad, 0u);
        QCOMPARE(seen.dwTotalPhys, 0ull);
        QCOMPARE(r->window().TotalPhysicalMemorytxt->text(), QString("0,000"));
    }

    // Width and height are in twips. The expected figures follow from rounding the twips per pixel
    // to a whole number, halves going to the even neighbour, then dividing and dropping the
    // remainder.
    void screenResolution_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("perPixel");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1024 x 768 at 15") << 15360.0 << 11520.0 << 15.0 << "1024 X 768";
        // 7.5 becomes 8, giving 19200 / 8 = 2400 and 14400 / 8 = 1800.
        QTest::newRow("7.5 goes to 8") << 19200.0 << 14400.0 << 7.5 << "2400 X 1800";
        // 6.5 becomes 6 and not 7, giving 19200 / 6 = 3200; together with the row above this tells
        // rounding to even from rounding halves up.
        QTest::newRow("6.5 goes to 6") << 19200.0 << 14400.0 << 6.5 << "3200 X 2400";
        // 14.5 becomes 14: 15360 / 14 = 1097.1 and 11520 / 14 = 822.9, shown as 1097 and 822.
        QTest::newRow("14.5 goes to 14") << 15360.0 << 11520.0 << 14.5 << "1097 X 822";
        // 15374 / 15 = 1024.9 and 11534 / 15 = 768.9; rounding the quotient instead would show
        // 1025 X 769.
        QTest::newRow("quotient truncated") << 15374.0 << 11534.0 << 15.0 << "1024 X 768";
        QTest::newRow("DPI 120") << 15360.0 << 11520.0 << 12.0 << "1280 X 960";
    }
    void screenResolution() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, perPixel);
        QFETCH(QString, expected);
        twips::setScreenFacts(twips::ScreenFacts{width, height, perPixel, perPixel});
        VelmoraForm& f = r->window();
        f.SystemInformation();
        QCOMPARE(f.ScreenResolutiontxt->text(), expected);
    }

    // The resolution counts the screen's native pixels at every scale, fractional ones
    // included: its size in twips is its device pixels times the twips per device pixel.
    void nativeScreenResolution_data() {
        QTest::addColumn<QSize>("native");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("scale");
        QTest::newRow("2560 x 1600 at 1.5") << QSize(2560, 1600) << 96.0 << 1.5;
        QTest::newRow("1280 x 1024 at 1.5") << QSize(1280, 1024) << 96.0 << 1.5;
        // A plain 1440 / (96 * 2) gives 7.5 twips per pixel. 1280 pixels would then be 9600 twips,
        // and dividing by the rounded 8 would show 1200. The row passes only if the size and the
        // twips per pixel still agree after the form's rounding.
        QTest::newRow("1280 x 1024 at 2") << QSize(1280, 1024) << 96.0 << 2.0;
        QTest::newRow("1280 x 1024 at 1") << QSize(1280, 1024) << 96.0 << 1.0;
        QTest::newRow("2560 x 1600 at 1.25") << QSize(2560, 1600) << 96.0 << 1.25;
        QTest::newRow("1366 x 768 at 1.25") << QSize(1366, 768) << 96.0 << 1.25;
        QTest::newRow("3840 x 2160 at 1.75") << QSize(3840, 2160) << 96.0 << 1.75;
        QTest::newRow("3000 x 2000 at 2.5") << QSize(3000, 2000) << 96.0 << 2.5;
        QTest::newRow("1920 x 1080 at 120 DPI and 1.5") << QSize(1920, 1080) << 120.0 << 1.5;
        QTest::newRow("7680 x 4320 at 16") << QSize(7680, 4320) << 96.0 << 16.0;
    }
    void nativeScreenResolution() {
        QFETCH(QSize, native);
        QFETCH(double, dpi);
        QFETCH(double, scale);
        // The facts come from screenFacts() here, not from literals as in screenResolution, so
        // this covers the conversion and the form's division as a pair.
        twips::setScreenFacts(twips::screenFacts(native, dpi, dpi, scale));
        VelmoraForm& f = r->window();
        f.SystemInformation();
        QVERIFY(r->run.messages.boxes.isEmpty());
        QCOMPARE(f.ScreenResolutiontxt->text(),
                 QString("%1 X %2").arg(native.width()).arg(native.height()));
    }

    void screenFailures_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("perPixel");
        QTest::addColumn<int>("error");
        // 0.4 rounds to 0, which becomes the divisor.
        QTest::newRow("zero twips per pixel") << 15360.0 << 0.4 << int(ErrDivisionByZero);
        // Both overflow rows exceed 2,147,483,647, one in the dividend and one in the divisor, so
        // each conversion to 32 bits is tried separately.
        QTest::newRow("width past 32 bits") << 3.0e9 << 15.0 << int(ErrOverflow);
        QTest::newRow("twips per pixel past 32 bits") << 15360.0 << 2.2e9 << int(ErrOverflow);
    }
    void screenFailures() {
        QFETCH(double, width);
        QFETCH(double, perPixel);
        QFETCH(int, error);
        // Height and vertical twips per pixel stay ordinary, so only the horizontal figures can
        // cause the error.
        twips::setScreenFacts(twips::ScreenFacts{width, 11520, perPixel, 15});
        VelmoraForm& f = r->window();
        f.SystemInformation();
        QCOMPARE(r->run.messages.boxes.size(), 1);
        QCOMPARE(r->run.messages.boxes[0].style, vbCritical);
        QCOMPARE(r->run.messages.boxes[0].text, describe(error));
        // The memory rows were written before the failure; the rest were not reached.
        QCOMPARE(f.TotalPhysicalMemorytxt->text(), QString("134,217,728"));
        QCOMPARE(f.TAVMtxt->text(), QString("1,000"));
        QVERIFY(f.ScreenResolutiontxt->text().isEmpty());
        QVERIFY(f.Colorstxt->text().isEmpty());
        QVERIFY(f.CurrentDrivetxt->text().isEmpty());
        // The whole call list is compared, so this also fixes the order: the screen step comes
        // before the device and disk queries. Adding a query ahead of it breaks this check.
        QCOMPARE(r->queries.calls, std::vector<std::string>{"GlobalMemoryStatus"});
    }

    void colourFigure() {
        velmora::HDC seenDc = 0;
        // Neither start value can satisfy the checks below, so they fail if the device query is
        // skipped.
        std::int32_t seenIndex = -1;
        r->queries.getDeviceCaps = [&](velmora::HDC dc, std::int32_t index) {
            seenDc = dc;
            seenIndex = index;
            return 16777216;
        };
        VelmoraForm& f = r->window();
        f.SystemInformation();
        // Unlike the memory and disk amounts, this figure is shown without thousands separators.
        QCOMPARE(f.Colorstxt->text(), QString("16777216"));
        QCOMPARE(seenIndex, NUMCOLORS);
        QCOMPARE(seenDc, f.hDC());
        QVERIFY(seenDc != 0);
    }

    // Separates what the form displays from the root it passes to the disk query. With a drive
    // letter the two differ, "C:" against "C:\"; in the network and space rows they are the same
    // text.
    void driveRoot_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("root");
        QTest::newRow("folder on C") << "C:\\TOOLS"
                                     << "C:"
                                     << "C:\\";
        QTest::newRow("deep on C") << "C:\\A\\B\\C\\D\\VELMORA"
                                   << "C:"
                                   << "C:\\";
        QTest::newRow("root of C") << "C:\\"
                                   << "C:"
                                   << "C:\\";
        // Only the two leading backslashes are used; server and share names play no part in the
        // query.
        QTest::newRow("network path") << "\\\\server\\share\\tools"
                                      << "\\\\"
                                      << "\\\\";
        // With a space in the path's first two characters, the backslash shows up in the displayed
        // text as well.
        QTest::newRow("second character a space") << "D TOOLS"
                                                  << "D\\"
                                                  << "D\\";
        QTest::newRow("first character a space") << " :\\TOOLS"
                                                 << "\\"
                                                 << "\\";
    }
    void driveRoot() {
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        QFETCH(QString, root);
        RunTime::setProgramFolder(folder);
        VelmoraForm& f = r->window();
        f.SystemInformation();
        QCOMPARE(f.CurrentDrivetxt->text(), shown);
        // A recorded call is the function name, a space and the root, so the match covers the
        // argument too. The cluster query is logged here because no byte answer is set; with one,
        // as in diskBytes, it is not asked.
        const std::string query = "GetDiskFreeSpaceA " + root.toStdString();
        QVERIFY(std::find(r->queries.calls.begin(), r->queries.calls.end(), query) !=
                r->queries.calls.end());
    }

    // Each amount is sectors * bytes * clusters. 64 * 512 = 32,768 bytes per cluster, so 65,535
    // clusters stay just below 2^31 bytes and 65,536 reach it exactly.
    void diskFigures_data() {
        QTest::addColumn<int>("sectors");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("free");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<QString>("freeText");
        QTest::newRow("just under 2 GiB") << 64 << 512 << 65535 << 65535 << "2,147,450,880"
                                          << "2,147,450,880";
        QTest::newRow("2 GiB now shown") << 64 << 512 << 1000 << 65536 << "2,147,483,648"
                                         << "32,768,000";
        // Disk amounts have no padding: zero is "0", where the memory fields show "0,000" or
        // "000".
        QTest::newRow("empty drive") << 8 << 512 << 0 << 0 << "0"
                                     << "0";
        // 4,096 * 2,147,483,647; the counters fit in 32 bits but the product needs 64.
        QTest::newRow("largest counters") << 8 << 512 << Int32Max << Int32Max << "8,796,093,018,112"
                                          << "8,796,093,018,112";
    }
    void diskFigures() {
        QFETCH(int, sectors);
        QFETCH(int, bytes);
        QFETCH(int, free);
        QFETCH(int, total);
        QFETCH(QString, totalText);
        QFETCH(QString, freeText);
        r->sectorsPerCluster = sectors;
        r->bytesPerSector = bytes;
        r->freeClusters = free;
        r->totalClusters = total;
        VelmoraForm& f = r->window();
        f.SystemInformation();
        QCOMPARE(f.TotalDiskSpacetxt->text(), totalText);
        QCOMPARE(f.TotalFreeDiskSpacetxt->text(), freeText);
        QVERIFY(r->run.messages.boxes.isEmpty());
        // The raw counts must also remain in the module's counters after the press, not just their
        // product in the fields.
        QCOMPARE(VelmoraModule::TotalNumberOfClusters, total);
        QCOMPARE(VelmoraModule::NumberOfFreeClusters, free);
    }

    // The byte query's answer is shown to the byte; the cluster query is not asked.
    void diskBytes_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<QString>("availableText");
        // 2,340,670,809 clusters of 4 KiB: an odd count, which halving would cut by one.
        QTest::newRow("9001 GiB ext4, odd cluster count")
            << qint64(9587387633664) << qint64(9000000004096) << "9,587,387,633,664"
            << "9,000,000,004,096";
        // Beyond 2^32 clusters of 4 KiB: the cluster counts keep only their low bits under Wine.
        QTest::newRow("20 TiB drive")
            << qint64(21990232555520) << qint64(17592186044416) << "21,990,232,555,520"
            << "17,592,186,044,416";
        QTest::newRow("empty drive") << qint64(0) << qint64(0) << "0"
                                     << "0";
    }
    void diskBytes() {
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        // The third amount is deliberately 4096 higher than the first, so a form that displayed it
        // as the free space would fail the comparison.
        r->diskBytes = StatisticsRun::DiskBytes{std::uint64_t(available), std::uint64_t(total),
                                                std::uint64_t(available) + 4096};
        VelmoraForm& f = r->window();
        f.SystemInformation();
        // QTEST reads the expected text straight from the named column, which is why the text
        // columns are not fetched above.
        QTEST(f.TotalDiskSpacetxt->text(), "totalText");
        QTEST(f.TotalFreeDiskSpacetxt->text(), "availableText");
        QVERIFY(r->run.messages.boxes.isEmpty());
        QCOMPARE(std::count(r->queries.calls.begin(), r->queries.calls.end(),
                            std::string("GetDiskFreeSpaceExA C:\\")),
                 1);
        QCOMPARE(std::count(r->queries.calls.begin(), r->queries.calls.end(),
                            std::string("GetDiskFreeSpaceA C:\\")),
                 0);
    }

    // Both queries failing on a later press: the byte amounts of the press before stay.
    void failedQueriesKeepTheBytes() {
        VelmoraForm& f = r->window();
        r->diskBytes = StatisticsRun::DiskBytes{4096000, 9587387633664, 4100096};
        f.SystemInformation();
        // With no byte answer the form falls back to the cluster query, which the next statement
        // makes fail as well.
        r->diskBytes.reset();
        r->queries.getDiskFreeSpace = [](const char*, std::int32_t*, std::int32_t*, std::int32_t*,
                                         std::int32_t*) { return BOOL{0}; };
        // Overwriting the field shows that the second press writes the kept amount again and does
        // not merely leave the old text standing.
        f.TotalDiskSpacetxt->setFittedText("stale");
        f.SystemInformation();
        QCOMPARE(f.TotalDiskSpacetxt->text(), QString("9,587,387,633,664"));
        QCOMPARE(f.TotalFreeDiskSpacetxt->text(), QString("4,096,000"));
    }

    // Bytes past the signed 64-bit range cannot be shown: the overflow box, the figures kept.
    void diskBytesPastTheShownRange() {
        VelmoraForm& f = r->window();
        f.SystemInformation();
        const QString earlierTotal = f.TotalDiskSpacetxt->text();
        // 2^63 is one more than the largest signed 64-bit number. The other amounts are 1, so only
        // the total can overflow.
        r->diskBytes = StatisticsRun::DiskBytes{1, std::uint64_t(1) << 63, 1};
        f.SystemInformation();
        QCOMPARE(r->run.messages.boxes.size(), 1);
        QCOMPARE(r->run.messages.boxes[0].text, describe(ErrOverflow));
        QCOMPARE(f.TotalDiskSpacetxt->text(), earlierTotal);
    }

    // A failed cluster query is not an error to the user: no box appears and the amounts come from
    // the counters as they stand. The first row therefore needs counters that start at zero, even
    // though earlier tests in the same process have filled them.
    void failedDiskQuery_data() {
        QTest::addColumn<bool>("earlierPress");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<QString>("freeText");
        QTest::newRow("first press shows 0") << false << "0"
                                             << "0";
        QTest::newRow("later press keeps counters") << true << "268,431,360"
                                                    << "4,096,000";
    }
    void failedDiskQuery() {
        QFETCH(bool, earlierPress);
        QFETCH(QString, totalText);
        QFETCH(QString, freeText);
        VelmoraForm& f = r->window();
        if (earlierPress)
            f.SystemInformation();
        // Replaced only after the optional earlier press, which needs the working query to fill
        // the counters. The substitute reports failure and leaves its output arguments alone.
        r->queries.getDiskFreeSpace = [](const char*, std::int32_t*, std::int32_t*, std::int32_t*,
                                         std::int32_t*) { return BOOL{0}; };
        f.TotalDiskSpacetxt->setFittedText("stale");
        f.SystemInformation();
        QCOMPARE(f.TotalDiskSpacetxt->text(), totalText);
        QCOMPARE(f.TotalFreeDiskSpacetxt->text(), freeText);
        QVERIFY(r->run.messages.boxes.isEmpty());
    }

    void productPast64BitsShowsOverflowBox_data() {
        QTest::addColumn<int>("free");
        QTest::addColumn<bool>("totalFits");
        // Total is worked out and written before free. In this row the first product already fails
        // and both fields keep their text; in the next one the new total is in place before free
        // fails.
        QTest::newRow("total overflows") << Int32Max << false;
        QTest::newRow("only free overflows") << Int32Max << true;
    }
    void productPast64BitsShowsOverflowBox() {
        QFETCH(int, free);
        QFETCH(bool, totalFits);
        VelmoraForm& f = r->window();
        // Clicks the button instead of calling SystemInformation() directly, because the test also
        // checks that the gatherers after it still run.
        f.showcommand->click(); // an earlier press leaves its figures behind
        r->run.messages.boxes.clear();
        const QString earlierTotal = f.TotalDiskSpacetxt->text();
        const QString earlierFree = f.TotalFreeDiskSpacetxt->text();
        QCOMPARE(earlierTotal, QString("268,431,360"));

        // Differs from the first press, so "0,005" below can only have been written by the second
        // one. The major version is changed further down for the same reason.
        r->memory.dwTotalPhys = 5;
        r->sectorsPerCluster = Int32Max;
        r->bytesPerSector = Int32Max;
        r->freeClusters = free;
        // (2^31 - 1)^2 = 4,611,686,014,132,420,609 bytes per cluster still fits in a signed 64-bit
        // number, so one cluster can be shown, while Int32Max clusters cannot.
        r->totalClusters = totalFits ? 1 : Int32Max;
        r->version.dwMajorVersion = 6;
        f.showcommand->click();

        // One box even when both products would overflow: the first failure ends this gatherer.
        QCOMPARE(r->run.messages.boxes.size(), 1);
        QCOMPARE(r->run.messages.boxes[0].style, vbCritical);
        QCOMPARE(r->run.messages.boxes[0].text, describe(ErrOverflow));
        QCOMPARE(rows1to7(f), QStringList({"0,005", "005", "2,147,352,576", "1,000", "1024 X 768",
                                           "256", "C:"}));
        QCOMPARE(f.TotalDiskSpacetxt->text(),
                 totalFits ? QString("4,611,686,014,132,420,609") : earlierTotal);
        QCOMPARE(f.TotalFreeDiskSpacetxt->text(), earlierFree);
        // The press goes on with the next gatherer.
        QCOMPARE(f.Versiontxt->text(), QString("6.0"));
        QCOMPARE(f.SysColtxt->text(), QString::number(0x00C8C8C8));
    }
};

// Supplies main() and runs the private slots. The .moc file included after it is needed because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SystemInformationReadings)
#include "tst_systeminformation.moc"

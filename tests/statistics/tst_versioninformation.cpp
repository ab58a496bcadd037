/*
 * Checks how the form turns an OSVERSIONINFOA record and a processor type into its version, build,
 * service pack, system name and processor texts. A table test fills the scripted record, calls
 * VersionInformation() directly and compares the five boxes. The other tests replace a query to
 * see what it is handed, to make it fail, or to raise an error in the middle of a press. Some
 * records pick no system name and leave that box as it was, so a test that depends on this puts a
 * text there first.
 */
#include "tests/support/StatisticsFixture.h"

#include <QTest>

using namespace velmora;

class VersionInformationReadings : public test::StatisticsTest {
    Q_OBJECT
private slots:
    void readings_data() {
        QTest::addColumn<uint>("platform");
        QTest::addColumn<uint>("major");
        QTest::addColumn<uint>("minor");
        QTest::addColumn<uint>("buildNumber");
        QTest::addColumn<QByteArray>("csd");
        QTest::addColumn<uint>("processor");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("servicePack");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("processorClass");

        // Must equal the text that readings() puts in the name box before the call; a row that
        // expects it says the name was left alone.
        const QString kept = "previous";
        const QString p586 = "Intel 586";
        // The high 16 bits of this build repeat the version, 4 and 10, and only the low 16 bits
        // are shown: 1998. On platform 1 a build ending in 98 gives Windows 98.
        QTest::newRow("Windows 98")
            << 1u << 4u << 10u << (4u << 24 | 10u << 16 | 1998u) << QByteArray() << 586u << "4.10"
            << "1998"
            << ""
            << "Windows 98" << p586;
        // 950 contains 95 but does not end in it, so no name is picked.
        QTest::newRow("4.0 build 950 keeps the name")
            << 1u << 4u << 0u << 950u << QByteArray() << 586u << "4.0"
            << "950"
            << "" << kept << p586;
        // Here the low 16 bits are 1095, whose ending 95 gives Windows 95; the 4 in the top byte
        // must not reach the build text.
        QTest::newRow("Windows 95")
            << 1u << 4u << 0u << (4u << 24 | 1095u) << QByteArray() << 586u << "4.0"
            << "1095"
            << ""
            << "Windows 95" << p586;
        QTest::newRow("build 2222") << 1u << 4u << 90u << 2222u << QByteArray() << 586u << "4.90"
                                    << "2222"
                                    << "" << kept << p586;
        QTest::newRow("build 3000") << 1u << 4u << 90u << 3000u << QByteArray() << 586u << "4.90"
                                    << "3000"
                                    << "" << kept << p586;
        // A single digit is shorter than the two-digit ending that picks a name, and must simply
        // match nothing.
        QTest::newRow("build 5") << 1u << 4u << 0u << 5u << QByteArray() << 586u << "4.0"
                                 << "5"
                                 << "" << kept << p586;
        QTest::newRow("NT 2195 service pack 6")
            << 2u << 5u << 0u << 2195u << QByteArray("Service Pack 6") << 586u << "5.0"
            << "2195"
            << "Service Pack 6"
            << "Windows NT" << p586;
        // On platform 1 this build would mean Windows 95; on platform 2 the name is Windows NT
        // whatever the ending.
        QTest::newRow("NT build ending 95")
            << 2u << 4u << 0u << 1095u << QByteArray() << 586u << "4.0"
            << "1095"
            << ""
            << "Windows NT" << p586;
        QTest::newRow("NT build ending 98")
            << 2u << 4u << 0u << 1998u << QByteArray() << 586u << "4.0"
            << "1998"
            << ""
            << "Windows NT" << p586;
        // The distribution's name travels in szCSDVersion and so lands in the service pack box.
        // 8664 is none of 386, 486 and 586, which leaves the general processor text.
        QTest::newRow("Linux") << VER_PLATFORM_LINUX << 6u << 1u << 0u
                               << QByteArray("Debian GNU/Linux 12 (bookworm)") << 8664u << "6.1"
                               << "0"
                               << "Debian GNU/Linux 12 (bookworm)"
                               << "Linux"
                               << "Pentium I or II or III or IV";
        // Fills szCSDVersion to its last character, so no NUL ends the text and reading has to
        // stop at the array's size.
        QTest::newRow("no NUL in 128 characters")
            << 2u << 5u << 1u << 2600u << QByteArray(128, 'x') << 586u << "5.1"
            << "2600" << QString(128, 'x') << "Windows NT" << p586;
        // Only the low 16 bits count: 0x12345678 keeps 0x5678, which is 22136.
        QTest::newRow("build past 16 bits")
            << 2u << 5u << 0u << 0x12345678u << QByteArray() << 586u << "5.0"
            << "22136"
            << ""
            << "Windows NT" << p586;
        QTest::newRow("Intel 386") << 1u << 4u << 10u << 1998u << QByteArray() << 386u << "4.10"
                                   << "1998"
                                   << ""
                                   << "Windows 98"
                                   << "Intel 386";
        QTest::newRow("Intel 486") << 1u << 4u << 10u << 1998u << QByteArray() << 486u << "4.10"
                                   << "1998"
                                   << ""
                                   << "Windows 98"
                                   << "Intel 486";
        QTest::newRow("processor 0") << 1u << 4u << 10u << 1998u << QByteArray() << 0u << "4.10"
                                     << "1998"
                                     << ""
                                     << "Windows 98"
                                     << "Pentium I or II or III or IV";
        QTest::newRow("processor 8664")
            << 2u << 10u << 0u << 19045u << QByteArray() << 8664u << "10.0"
            << "19045"
            << ""
            << "Windows NT"
            << "Pentium I or II or III or IV";
    }
    void readings() {
        QFETCH(uint, platform);
        QFETCH(uint, major);
        QFETCH(uint, minor);
        QFETCH(uint, buildNumber);
        QFETCH(QByteArray, csd);
        QFETCH(uint, processor);
        r->version = OSVERSIONINFOA{};
        r->version.dwPlatformId = platform;
        r->version.dwMajorVersion = major;
        r->version.dwMinorVersion = minor;
        r->version.dwBuildNumber = buildNumber;
        // Copies no closing NUL: a shorter text is ended by the zeros of the fresh record above. A
        // row's `csd` may be at most 128 bytes, the size of the array.
        std::memcpy(r->version.szCSDVersion, csd.constData(), csd.size());
        r->processorType = processor;

        VelmoraForm& f = r->window();
        f.OperatingSystemtxt->setFittedText("previous");
        f.VersionInformation();

        // QTEST compares with the current row's column of the given name, which is why the five
        // expected columns are not fetched above.
        QTEST(f.Versiontxt->text(), "version");
        QTEST(f.BuildNumbertxt->text(), "build");
        QTEST(f.ServicePacktxt->text(), "servicePack");
        QTEST(f.OperatingSystemtxt->text(), "name");
        QTEST(f.Processortxt->text(), "processorClass");
        // The raw processor type must also end up in the module's shared SysInfo, not just as text
        // on the form.
        QCOMPARE(VelmoraModule::SysInfo.dwProcessorType, processor);
        QVERIFY(r->run.messages.boxes.isEmpty());
    }

    void versionRecordIsClearAndSized() {
        OSVERSIONINFOA seen{};
        // A marker: if the replaced query never ran, the 7 would remain and the check for 0 below
        // would fail.
        seen.dwPlatformId = 7;
        r->queries.getVersionEx = [&](OSVERSIONINFOA* info) {
            seen = *info;
            return BOOL{1};
        };
        r->window().VersionInformation();
        // Five 4-byte fields and 128 characters make 20 + 128 = 148. GetVersionEx relies on the
        // caller having set this size before the call.
        QCOMPARE(seen.dwOSVersionInfoSize, 148u);
        QCOMPARE(seen.dwPlatformId, 0u);
        QCOMPARE(seen.szCSDVersion[0], '\0');
    }

    void failedVersionQueryShowsTheClearedRecord() {
        // Reports failure and writes nothing, so the form shows the zeroed record: version 0.0,
        // build 0 and no service pack. Platform 0 picks no name, which keeps the seeded Windows
        // 98, while the processor comes from another query and is still read.
        r->queries.getVersionEx = [](OSVERSIONINFOA*) { return BOOL{0}; };
        VelmoraForm& f = r->window();
        f.OperatingSystemtxt->setFittedText("Windows 98");
        f.ServicePacktxt->setFittedText("stale");
        f.VersionInformation();
        QCOMPARE(f.Versiontxt->text(), QString("0.0"));
        QCOMPARE(f.BuildNumbertxt->text(), QString("0"));
        QCOMPARE(f.ServicePacktxt->text(), QString());
        QCOMPARE(f.OperatingSystemtxt->text(), QString("Windows 98"));
        QCOMPARE(f.Processortxt->text(), QString("Intel 586"));
        QVERIFY(r->run.messages.boxes.isEmpty());
    }

    void errorIsReportedAndThePressGoesOn() {
        // The version query has already succeeded when this one raises, so the system name is
        // filled in while the processor box stays empty.
        r->queries.getSystemInfo = [](SYSTEM_INFO*) { raiseInvalidCall(); };
        VelmoraForm& f = r->window();
        r->press();
        QCOMPARE(r->run.messages.boxes.size(), 3);
        // Index 2, because a first press shows the computer name and system folder boxes before it
        // reaches this reading.
        QCOMPARE(r->run.messages.boxes[2].style, vbCritical);
        QCOMPARE(r->run.messages.boxes[2].text, QString("Invalid procedure call or argument."));
        QCOMPARE(f.OperatingSystemtxt->text(), QString("Windows NT"));
        QVERIFY(f.Processortxt->text().isEmpty());
        // The function keys are read after the version, so this 12 and the Refresh caption show
        // that the error ended only its own reading and the press ran on.
        QCOMPARE(f.KTtxt->text(), QString("12"));
        QCOMPARE(f.showcommand->text(), QString("Refresh"));
    }
};

QTEST_MAIN(VersionInformationReadings)
#include "tst_versioninformation.moc"

#include "MessageRecorder.h"
#include "ScriptedSystemQueries.h"
#include "VelmoraModule.h"
#include "frmSplash.h"

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cstring>

using namespace velmora;
using Answer = ScriptedSystemQueries::UserNameAnswer;
Q_DECLARE_METATYPE(Answer)

class StartUp : public QObject {
    Q_OBJECT
private slots:
    void readUserName_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");

        const std::string name198(198, 'n');
        QTest::newRow("198 characters read whole")
            << Answer{name198 + '\0', 199, 1} << true << QString::fromStdString(name198);
        QTest::newRow("longer name: call fails, buffer all NUL")
            << Answer{"", 251, 0} << true << QString();
        QTest::newRow("size 0 finds no name") << Answer{"alice", 0, 1} << false << QString();
        QTest::newRow("NUL inside the size cuts")
            << Answer{std::string("al\0ice", 6), 6, 1} << true << QString("al");
        QTest::newRow("size beyond the buffer") << Answer{"bob", 5000, 1} << true << QString("bob");
        QTest::newRow("size covers name without its NUL")
            << Answer{"carol", 5, 1} << false << QString();
        QTest::newRow("negative size") << Answer{"dave", -1, 1} << false << QString();
        QTest::newRow("buffer full, no NUL in it")
            << Answer{std::string(200, 'z'), 200, 1} << false << QString();
        QTest::newRow("multi-byte name whole")
            << Answer{"J\xC3\xBCrgen", 8, 1} << true << QString::fromUtf8("J\xC3\xBCrgen");
    }

    void readUserName() {
        QFETCH(Answer, answer);
        QFETCH(bool, found);
        QFETCH(QString, name);
        ScopedScriptedQueries queries;
        std::int32_t sizeSeen = -1;
        bool bufferWasNul = false;
        queries.getUserName = [&](char* buffer, std::int32_t* size) {
            sizeSeen = *size;
            bufferWasNul = std::all_of(buffer, buffer + 200, [](char c) { return c == 0; });
            std::memcpy(buffer, answer.bytes.data(), answer.bytes.size());
            *size = answer.size;
            return answer.result;
        };
        const UserNameReading reading = VelmoraModule::ReadUserName();
        QCOMPARE(sizeSeen, 199);
        QVERIFY(bufferWasNul);
        QCOMPARE(reading.found, found);
        if (found)
            QCOMPARE(reading.name, name);
    }

    void mainShowsNoWindowWithoutName() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        queries.setUserNameAnswer({"", 0, 0});
        RunTime::start(&VelmoraModule::Main);
        QCOMPARE(RunTime::loadedForms(), 0);
        test::processQueued();
        QCOMPARE(run.quitCalls, 1);
        QVERIFY(run.messages.boxes.isEmpty());
    }

    void mainShowsSplashWithLicensee_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a name") << "alice";
        QTest::newRow("empty name") << "";
    }

    void mainShowsSplashWithLicensee() {
        QFETCH(QString, name);
        test::RunFixture run;
        ScopedScriptedQueries queries;
        queries.setUserName(name.toStdString());
        RunTime::start(&VelmoraModule::Main);
        frmSplash& splash = form<frmSplash>();
        QVERIFY(splash.isLoaded());
        QVERIFY(splash.window()->isVisible());
        QCOMPARE(splash.lblLicenseTo->text(), "LicenseTo : " + name);
        test::processQueued();
        QCOMPARE(run.quitCalls, 0);
    }
};

QTEST_MAIN(StartUp)
#include "tst_startup.moc"

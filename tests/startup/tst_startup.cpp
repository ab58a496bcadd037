#include "splash/frmSplash.h"
#include "startup/GraphicalSession.h"
#include "startup/VelmoraModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cstring>

using namespace velmora;
using Answer = ScriptedSystemQueries::UserNameAnswer;
Q_DECLARE_METATYPE(Answer)

// The name is read in the system's code page: UTF-8 in the tests' locale on Linux, the ANSI
// code page on Windows (1252, Wine's for the tests' English locale).
#ifdef _WIN32
constexpr bool AnsiCodePage1252 = true;
#else
constexpr bool AnsiCodePage1252 = false;
#endif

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
        // "Jürgen" in each code page, read in the system's: whole in its own, and in the
        // other as the bytes stand there (each byte a character in 1252; a byte that starts no
        // character of UTF-8 the replacement character).
        const QString juergen = QString::fromUtf8("J\xC3\xBCrgen");
        QTest::newRow("name in UTF-8")
            << Answer{"J\xC3\xBCrgen", 8, 1} << true
            << (AnsiCodePage1252 ? QString::fromUtf8("J\xC3\x83\xC2\xBCrgen") : juergen);
        QTest::newRow("name in code page 1252")
            << Answer{"J\xFCrgen", 7, 1} << true
            << (AnsiCodePage1252 ? juergen : QString::fromUtf8("J\xEF\xBF\xBDrgen"));
    }

    void readUserName() {
        QFETCH(Answer, answer);
        QFETCH(bool, found);
        QFETCH(QString, name);
        ScopedScriptedQueries queries;
        // No caller offers a size of -1, so this value surviving would show that the query was not
        // asked at all.
        std::int32_t sizeSeen = -1;
        bool bufferWasNul = false;
        // The size and the buffer are noted before anything is written, since the answer
        // overwrites both. The copy has no bound of its own, so a row may hold at most the 200
        // bytes checked here.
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

    // Qt says why a window system could not be opened only in its messages; each reads as
    // the reason the start-up line names, and any other message as none.
    void qtMessagesNameTheFault_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wayland"); // WAYLAND_DISPLAY
        QTest::addColumn<QString>("line");    // empty: no fault
        const QString prefix = "velmora: needs a graphical session (";
        QTest::newRow("X11 display named")
            << "qt.qpa.xcb"
            << "could not connect to display :9876"
            << "" << prefix + "the X11 display :9876 does not answer)\n";
        QTest::newRow("X11 display of a host")
            << "qt.qpa.xcb"
            << "could not connect to display remote:10.0 "
            << "" << prefix + "the X11 display remote:10.0 does not answer)\n";
        QTest::newRow("X11 display not named")
            << "qt.qpa.xcb"
            << "could not connect to display "
            << "" << prefix + "no X11 or Wayland display was found)\n";
        QTest::newRow("the same text from elsewhere") << "default"
                                                      << "could not connect to display :1"
                                                      << ""
                                                      << "";
        QTest::newRow("Wayland display named")
            << "default"
            << "Failed to create wl_display (No such file or directory)"
            << "wayland-7" << prefix + "the Wayland display wayland-7 does not answer)\n";
        QTest::newRow("Wayland display by default")
            << "default"
            << "Failed to create wl_display (No such file or directory)"
            << "" << prefix + "the Wayland display wayland-0 does not answer)\n";
        QTest::newRow("plugin missing")
            << "qt.qpa.plugin"
            << "Could not find the Qt platform plugin \"nosuch\" in \"\""
            << "" << prefix + "the platform plugin \"nosuch\" is not installed)\n";
        QTest::newRow("plugin found but not started")
            << "qt.qpa.plugin"
            << "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found."
            << "" << prefix + "the platform plugin \"xcb\" could not be started)\n";
        QTest::newRow("Qt's advice") << "default"
                                     << "This application failed to start because no Qt "
                                        "platform plugin could be initialized."
                                     << ""
                                     << "";
        QTest::newRow("an unrelated warning")
            << "default"
            << "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-me'"
            << ""
            << "";
        // A name is cut, between characters, so that the line stays one of reading length.
        const QString longName = ":" + QString(100000, u'9');
        QTest::newRow("X11 display of 100 KB")
            << "qt.qpa.xcb"
            << "could not connect to display " + longName << ""
            << prefix + "the X11 display " + longName.first(64) + "... does not answer)\n";
        QTest::newRow("Wayland display cut before a character")
            << "default"
            << "Failed to create wl_display (No such file or directory)"
            << QString(63, u'w') + QString(1000, u'\u00e9')
            << prefix + "the Wayland display " + QString(63, u'w') + "... does not answer)\n";
        QTest::newRow("plugin name of 65 bytes")
            << "qt.qpa.plugin"
            << "Could not find the Qt platform plugin \"" + QString(65, u'p') + "\" in \"\""
            << ""
            << prefix + "the platform plugin \"" + QString(64, u'p') + "...\" is not installed)\n";
        // Qt then waits for that thread for ever.
        QTest::newRow("a thread refused")
            << "default"
            << "QThread::start: Thread creation error (Resource temporarily unavailable)"
            << ""
            << "velmora: the system would not start a thread\n";
        QTest::newRow("unclosed quote") << "qt.qpa.plugin"
                                        << "Could not find the Qt platform plugin \"nos"
                                        << ""
                                        << "";
    }

    void qtMessagesNameTheFault() {
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(QString, wayland);
        QFETCH(QString, line);
        const QByteArray c = category.toUtf8(), t = text.toUtf8(), w = wayland.toUtf8();
        const auto fault = faultInQtMessage(c.toStdString(), t.toStdString(), w.toStdString());
        // Whether a fault exists is settled first, so that the text is looked at only where there
        // is one.
        QCOMPARE(fault.has_value(), !line.isEmpty());
        if (fault)
            QCOMPARE(QString::fromStdString(sessionMessage(*fault)), line);
    }

    // The rows stand on both sides of the limit: 8 is refused and 15 accepted.
    void screenDepth_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("line");
        QTest::newRow("1 bit") << 1
                               << "velmora: the screen's colour depth is 1; more than 8 is "
                                  "needed\n";
        QTest::newRow("8 bits") << 8
                                << "velmora: the screen's colour depth is 8; more than 8 is "
                                   "needed\n";
        QTest::newRow("15 bits") << 15 << "";
        QTest::newRow("24 bits") << 24 << "";
        // 0 means that the depth could not be learnt. It is below the limit, yet it must not stop
        // the program.
        QTest::newRow("not known") << 0 << "";
    }

    void screenDepth() {
        QFETCH(int, depth);
        QFETCH(QString, line);
        const auto fault = faultOfScreen(depth);
        QCOMPARE(fault.has_value(), !line.isEmpty());
        if (fault)
            QCOMPARE(QString::fromStdString(sessionMessage(*fault)), line);
    }

    void mainShowsNoWindowWithoutName() {
        test::RunFixture run;
        ScopedScriptedQueries queries;
        // A size of 0 is the answer that ReadUserName takes for no name, as the table above shows.
        queries.setUserNameAnswer({"", 0, 0});
        RunTime::start(&VelmoraModule::Main);
        QCOMPARE(RunTime::loadedForms(), 0);
        test::processQueued();
        QCOMPARE(run.quitCalls, 1);
        QVERIFY(run.messages.boxes.isEmpty());
    }

    // An empty name is still a found name, so the splash comes up for it, unlike the case of no
    // name.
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
        // The name is appended as it is: an empty one leaves "LicenseTo : " with its closing
        // blank.
        QCOMPARE(splash.lblLicenseTo->caption(), "LicenseTo : " + name);
        test::processQueued();
        QCOMPARE(run.quitCalls, 0);
    }
};

// The splash is a widget, so the tests need the full QApplication that this macro creates.
QTEST_MAIN(StartUp)
#include "tst_startup.moc"

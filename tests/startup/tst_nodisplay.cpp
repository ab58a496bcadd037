#include "tests/support/XServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

// The real program, started where it cannot open its windows: one line naming the reason,
// a non-zero status, and no crash.
class NoDisplay : public QObject {
    Q_OBJECT
private:
    std::optional<velmora::test::XServer> server;

private slots:
    void cleanup() { server.reset(); }

    void saysWhyInOneLineAndFails_data() {
        QTest::addColumn<QStringList>("environment"); // NAME=value, set over a clean session
        QTest::addColumn<QString>("reason");
        QTest::newRow("no display") << QStringList() << "no X11 or Wayland display was found";
        QTest::newRow("an X11 display that does not answer")
            << QStringList{"DISPLAY=:9876"} << "the X11 display :9876 does not answer";
        QTest::newRow("a Wayland display that does not answer")
            << QStringList{"WAYLAND_DISPLAY=velmora-none", "QT_QPA_PLATFORM=wayland"}
            << "the Wayland display velmora-none does not answer";
        QTest::newRow("a platform plugin that is missing")
            << QStringList{"QT_QPA_PLATFORM=velmora-none", "DISPLAY=:9876"}
            << "the platform plugin \"velmora-none\" is not installed";
        // The name is cut: the line stays one of reading length.
        QTest::newRow("an X11 display of 100 KB")
            << QStringList{"DISPLAY=:" + QString(100000, u'9')}
            << "the X11 display :" + QString(63, u'9') + "... does not answer";
        // The session is there: the line names the screen alone.
        QTest::newRow("a screen of depth 8")
            << QStringList{"DISPLAY=<8-bit server>"}
            << "<whole line>velmora: the screen's colour depth is 8; more than 8 is needed";
    }

    void saysWhyInOneLineAndFails() {
        QFETCH(QStringList, environment);
        QFETCH(QString, reason);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(name);
        // Qt's own warnings about the runtime folder are not the program's line.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        for (const QString& setting : environment) {
            QString value = setting.section('=', 1);
            if (value == "<8-bit server>") {
                // An X server with a screen of 256 colours.
                server.emplace(8);
                if (server->display().isEmpty())
                    QSKIP("no X server with a screen of depth 8 could be started");
                value = server->display();
            }
            env.insert(setting.section('=', 0, 0), value);
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(VELMORA_BINARY, {});
        QVERIFY(program.waitForFinished(8000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // no crash, no core dump
        QCOMPARE(program.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.size() < 200, qPrintable(err.first(std::min<qsizetype>(err.size(), 300))));
        if (reason.startsWith("<whole line>")) {
            QCOMPARE(err, reason.mid(12) + "\n");
            return;
        }
        QVERIFY2(err.startsWith("velmora: needs a graphical session (" + reason), qPrintable(err));
        QVERIFY(err.endsWith(")\n"));
    }
};

QTEST_APPLESS_MAIN(NoDisplay)
#include "tst_nodisplay.moc"

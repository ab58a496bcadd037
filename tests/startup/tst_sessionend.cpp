#include "tests/support/DrivenProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

const QString EndedMessage = QStringLiteral("velmora: the graphical session ended");

} // namespace

using velmora::test::placeOn;
using velmora::test::Session;
using velmora::test::XServer;

// The real program loses its graphical session while one of its windows is up: it ends with
// status 1 and its one-line message, never with a signal (and, in the sanitizer build, with no
// report). The preloaded driver takes it past the splash without waiting the 9 s.
class SessionEnd : public QObject {
    Q_OBJECT
private slots:
    void endsWithItsMessage_data() {
        QTest::addColumn<Session>("session");
        QTest::addColumn<QString>("stage");
        // Offscreen: the process ends through exit(1) from inside the event loop, as Qt's
        // window-system plugins end it. X11: the X server is killed.
        QTest::newRow("exit, notes dialog") << Session::Offscreen << "notes";
        QTest::newRow("exit, statistics window") << Session::Offscreen << "statistics";
        QTest::newRow("exit, message box") << Session::Offscreen << "box";
        QTest::newRow("X server killed, notes dialog") << Session::X11 << "notes";
        QTest::newRow("X server killed, statistics window") << Session::X11 << "statistics";
        QTest::newRow("X server killed, message box") << Session::X11 << "box";
    }

    void endsWithItsMessage() {
        QFETCH(Session, session);
        QFETCH(QString, stage);

        QTemporaryDir home;
        QVERIFY(home.isValid());
        if (stage != "notes") {
            // The dialog is set not to show: the statistics window follows the splash.
            QFile store(home.filePath("config/Velmora/Velmora.conf"));
            QVERIFY(QDir().mkpath(QFileInfo(store).path()));
            QVERIFY(store.open(QIODevice::WriteOnly));
            store.write("[Options]\nShow Tips at Startup=0\n");
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        velmora::test::preloadDriver(env, VELMORA_DRIVER, stage,
                                     session == Session::Offscreen ? "exit" : "ready");
        if (session == Session::X11 && QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("no Xvfb");
        std::optional<XServer> server;
        QVERIFY2(placeOn(session, env, server), "Xvfb did not start");

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(VELMORA_BINARY, {});
        QVERIFY(program.waitForStarted(5000));
        if (server) {
            while (!program.canReadLine())
                QVERIFY2(program.waitForReadyRead(8000),
                         qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
            QCOMPARE(program.readLine(), QByteArray("ready\n"));
            server->kill();
        }
        QVERIFY(program.waitForFinished(8000));
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), qPrintable(err));
        QCOMPARE(err.trimmed().split(u'\n').last(), EndedMessage);
    }
};

QTEST_GUILESS_MAIN(SessionEnd)
#include "tst_sessionend.moc"

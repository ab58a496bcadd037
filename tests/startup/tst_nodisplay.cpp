#include <QProcess>
#include <QTest>

// The real program, started without any graphical session.
class NoDisplay : public QObject {
    Q_OBJECT
private slots:
    void saysSoInOneLineAndFails() {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        program.setProcessEnvironment(env);
        program.start(VELMORA_BINARY, {});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.contains("graphical session"));
    }

    void displayThatDoesNotAnswer() {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("DISPLAY", ":9876");
        program.setProcessEnvironment(env);
        program.start(VELMORA_BINARY, {});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.exitCode() != 0);
        QVERIFY(
            QString::fromLocal8Bit(program.readAllStandardError()).contains("graphical session"));
    }
};

QTEST_APPLESS_MAIN(NoDisplay)
#include "tst_nodisplay.moc"

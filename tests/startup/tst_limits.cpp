#include "tests/support/DrivenProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Limit {
    int resource;
    rlim_t value;
    // Run as this user, as RLIMIT_NPROC counts the processes of the real user.
    const char* user;
};

} // namespace

using velmora::test::placeOn;
using velmora::test::Session;
using velmora::test::XServer;

Q_DECLARE_METATYPE(Limit)

// The real program under the tight limits of a small account: it paints its splash, goes on
// to its statistics window and shows the first press's box, as a plain Qt window would, or
// ends with one line; it never hangs and never dies of a signal. The preloaded driver hurries
// each window on once it has been painted.
class Limits : public QObject {
    Q_OBJECT
private slots:
    void paintsAndCarriesOn_data() {
        QTest::addColumn<Session>("session");
        QTest::addColumn<Limit>("limit");
        for (const auto& [session, name] :
             {std::pair{Session::Offscreen, "offscreen"}, std::pair{Session::X11, "X11"}}) {
            QTest::addRow("%s, address space 400000 KiB", name)
                << session << Limit{RLIMIT_AS, 400000 * 1024ULL, nullptr};
            // Each thread counts: with too few, one Qt would wait for cannot start (its event
            // queue, its session bus for the accessibility bridge, its painting pool).
            for (const rlim_t processes : {1, 2, 3, 8})
                QTest::addRow("%s, RLIMIT_NPROC %d", name, int(processes))
                    << session << Limit{RLIMIT_NPROC, processes, "nobody"};
            QTest::addRow("%s, 12 open files", name)
                << session << Limit{RLIMIT_NOFILE, 12, nullptr};
        }
    }

    void paintsAndCarriesOn() {
        QFETCH(Session, session);
        QFETCH(Limit, limit);
        if (limit.resource == RLIMIT_AS && qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            QSKIP("the address sanitizer reserves more address space than the limit");
        // The sanitizers' checks open a pipe of their own to probe memory; at the limit they
        // report the objects they cannot probe as broken.
        if (limit.resource == RLIMIT_NOFILE && qEnvironmentVariableIsSet("ASAN_OPTIONS"))
            QSKIP("the sanitizers need descriptors of their own beyond the limit");
        const passwd* user = limit.user != nullptr ? getpwnam(limit.user) : nullptr;
        if (limit.user != nullptr && (user == nullptr || geteuid() != 0))
            QSKIP("running the program as another user needs root and that user");

        // Readable by the other user: the dialog is set not to show, so that the statistics
        // window follows the splash.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther));
        QVERIFY(QDir(home.path()).mkpath("config/Velmora"));
        QFile store(home.filePath("config/Velmora/Velmora.conf"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("[Options]\nShow Tips at Startup=0\n");
        store.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        // The program and its driver run from copies in that folder: the build tree may be out
        // of the other user's reach.
        const QString copied = home.filePath(QFileInfo(VELMORA_BINARY).fileName());
        const QString driver = home.filePath(QFileInfo(VELMORA_DRIVER).fileName());
        QVERIFY(QFile::copy(VELMORA_BINARY, copied));
        QVERIFY(QFile::copy(VELMORA_DRIVER, driver));
        for (const QString& file : {copied, driver})
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
        velmora::test::preloadDriver(env, driver, "box", "ready");
        env.remove("XDG_RUNTIME_DIR");
        if (session == Session::X11 && QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("no Xvfb");
        std::optional<XServer> server;
        QVERIFY2(placeOn(session, env, server), "Xvfb did not start");

        QProcess program;
        program.setProcessEnvironment(env);
        const uid_t uid = user != nullptr ? user->pw_uid : 0;
        const gid_t gid = user != nullptr ? user->pw_gid : 0;
        program.setChildProcessModifier([limit, uid, gid] {
            // Between fork and exec: only calls that are safe there.
            if (limit.user != nullptr &&
                (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                _exit(120);
            const rlimit value{limit.value, limit.value};
            if (setrlimit(limit.resource, &value) != 0)
                _exit(121);
        });
        program.start(copied, {});
        QVERIFY(program.waitForStarted(5000));
        // Painted, on and through the press to its first box, or ended.
        QElapsedTimer waited;
        waited.start();
        while (!program.canReadLine() && program.state() == QProcess::Running &&
               waited.elapsed() < 20000)
            program.waitForReadyRead(500);
        const bool ready = program.canReadLine() && program.readLine() == "ready\n";
        program.kill();
        program.waitForFinished(5000);
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        if (!ready) {
            // Ending is allowed only with one line of its own, never by a signal.
            QVERIFY2(waited.elapsed() < 20000, qPrintable("hung: " + err));
            QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() != 0,
                     qPrintable(err));
            QVERIFY2(err.trimmed().split(u'\n').last().startsWith("velmora: "), qPrintable(err));
        }
        QVERIFY2(!err.contains("Thread creation error"), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(Limits)
#include "tst_limits.moc"

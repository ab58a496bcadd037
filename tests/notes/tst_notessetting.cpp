#include "notes/NotesSetting.h"
#include "tests/support/NotesFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Each sync of a file in this process fails while set, as on a disk that fails its writes.
bool syncFails = false;
int syncs = 0;

} // namespace

extern "C" int fsync(int fd) {
    ++syncs;
    if (syncFails) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// Files may grow to a few bytes only while it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// What stands where the store or its lock file should be.
enum class Blocker { Fifo, Device, TooLarge, DanglingLink, EndlessLink, FifoLock };

// A link where the store, its folder or its lock file should be, and what it leads to.
enum class Link { Store, EndlessStore, Folder, Lock, DanglingLock };

// Another writer's lock on the store.
enum class Lock { Unfilled, DeadWriter, LiveWriter, OtherMachine };

// Sets a file's times to `seconds` before now.
bool age(const QString& path, int seconds) {
    const timespec then{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The id of a process that has ended and been reaped.
qint64 deadProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// What the process writes to its standard error while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        if (file_.open())
            ::dup2(file_.handle(), 2);
    }
    ~StandardErrorCapture() { restore(); }
    QByteArray text() {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return {status.st_dev, status.st_ino};
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System |
                                  QDir::Hidden);
}

} // namespace

Q_DECLARE_METATYPE(Blocker)
Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(Lock)

class NotesSettingTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir* home = nullptr;

    // Spelled out rather than asked of QSettings, which would read the file and keep it.
    QString storeFile() const { return home->filePath("Velmora/Velmora.conf"); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each case gets a store of its own, away from the user's.
    void init() {
        home = new QTemporaryDir;
        QVERIFY(home->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path()));
        NotesSetting::setLockPatience(std::chrono::seconds(1));
    }
    void cleanup() { delete home; }

    QString storeFolder() const { return QFileInfo(storeFile()).path(); }

    void showsNotes_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shows");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("blanks around 0") << " 0 " << false;
        QTest::newRow("tabs around 0") << "\t0\t" << false;
        QTest::newRow("leading zeros") << "000" << false;
        QTest::newRow("minus 0") << "-0" << false;
        QTest::newRow("plus 0") << "+0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("letters") << "no" << true;
        QTest::newRow("0 then letters") << "0abc" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks only") << "   " << true;
        QTest::newRow("sign only") << "-" << true;
        QTest::newRow("fraction") << "0.5" << true;
        QTest::newRow("zero as a fraction") << "0.0" << true;
        QTest::newRow("hexadecimal") << "0x0" << true;
        QTest::newRow("two numbers") << "0 0" << true;
        QTest::newRow("beyond 32 bits") << "4294967296" << true;
        QTest::newRow("far beyond 64 bits") << "-99999999999999999999999" << true;
        QTest::newRow("another script's zero") << QString(QChar(0x0660)) << true;
        QTest::newRow("line break after 0") << "0\n" << true;
    }

    void showsNotes() {
        QFETCH(QString, stored);
        QFETCH(bool, shows);
        QCOMPARE(NotesSetting::showsNotes(stored), shows);
    }

    void storeIsTheUsersIniFile() { QCOMPARE(NotesSetting::fileName(), storeFile()); }

    void nothingStoredReadsOneAndStoresNothing() {
        QCOMPARE(NotesSetting::read(), QString("1"));
        QCOMPARE(NotesSetting::read(), QString("1"));
        QVERIFY(!QFileInfo::exists(storeFile()));
        QVERIFY(QDir(home->path()).isEmpty());
    }

    void readingLeavesAStoreAsItIs() {
        const QByteArray before = test::readFixture("settings-quoted.conf");
        QVERIFY(test::put(storeFile(), before));
        QCOMPARE(NotesSetting::read(), QString(" 0 "));
        QCOMPARE(test::contents(storeFile()), before);
    }

    void readsWhatIsStored_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("read");
        QTest::newRow("written by hand") << "settings-zero.conf"
                                         << "0";
        QTest::newRow("quoted with blanks") << "settings-quoted.conf"
                                            << " 0 ";
        QTest::newRow("damaged after the value") << "settings-damaged.conf"
                                                 << "0";
        QTest::newRow("binary junk") << "settings-binary.conf"
                                     << "1";
        // QSettings reads a text with a comma as a list.
        QTest::newRow("a list") << "settings-list.conf"
                                << "";
    }

    void readsWhatIsStored() {
        QFETCH(QString, fixture);
        QFETCH(QString, read);
        QVERIFY(test::put(storeFile(), test::readFixture(fixture)));
        QCOMPARE(NotesSetting::read(), read);
    }

    void writeStoresAndReplaces() {
        QVERIFY(NotesSetting::write("0"));
        QCOMPARE(NotesSetting::read(), QString("0"));
        const QSettings independent(storeFile(), QSettings::IniFormat);
        QCOMPARE(independent.value("Options/Show Tips at Startup").toString(), QString("0"));

        QVERIFY(NotesSetting::write("1"));
        QCOMPARE(NotesSetting::read(), QString("1"));
        QVERIFY(test::contents(storeFile()).contains("[Options]"));
        QCOMPARE(entriesOf(storeFolder()), QStringList{"Velmora.conf"});
    }

    // The store is written anew and renamed into place; it keeps the old one's permissions.
    void writeKeepsPermissions_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0600;
        QTest::newRow("group may read") << 0640;
        QTest::newRow("read-only") << 0400;
    }

    void writeKeepsPermissions() {
        QFETCH(int, mode);
        QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
        QCOMPARE(::chmod(QFile::encodeName(storeFile()).constData(), mode), 0);
        QVERIFY(NotesSetting::write("1"));
        QCOMPARE(NotesSetting::read(), QString("1"));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(storeFile()).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 0777), mode);
    }

    void writeKeepsOtherEntries() {
        QVERIFY(test::put(storeFile(), test::readFixture("settings-quoted.conf")));
        QVERIFY(NotesSetting::write("1"));
        const QSettings independent(storeFile(), QSettings::IniFormat);
        QCOMPARE(independent.value("Other/Keep").toString(), QString("this"));
        QCOMPARE(independent.value("Options/Show Tips at Startup").toString(), QString("1"));
    }

    // A store that cannot be parsed is not rewritten: that would lose what it holds.
    void damagedStoreIsLeftAlone_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("unclosed section") << "settings-damaged.conf";
        QTest::newRow("binary junk") << "settings-binary.conf";
    }

    void damagedStoreIsLeftAlone() {
        QFETCH(QString, fixture);
        const QByteArray before = test::readFixture(fixture);
        QVERIFY(test::put(storeFile(), before));
        const QString stored = NotesSetting::read();
        QVERIFY(!NotesSetting::write("1"));
        QCOMPARE(test::contents(storeFile()), before);
        QCOMPARE(NotesSetting::read(), stored);
    }

    void storeThatIsAFolder() {
        QVERIFY(QDir().mkpath(storeFile()));
        QCOMPARE(NotesSetting::read(), QString("1"));
        QVERIFY(!NotesSetting::write("0"));
        QVERIFY(QFileInfo(storeFile()).isDir());
        QCOMPARE(NotesSetting::read(), QString("1"));
    }

    // XDG_CONFIG_HOME names the folder of the store only when it is an absolute path; unset,
    // empty or relative, ~/.config is used, never a folder of the working folder.
    void storeFollowsXdgConfigHome_data() {
        QTest::addColumn<QByteArray>("xdg"); // "%1" is the home folder; null: unset
        QTest::addColumn<QString>("folder"); // where the store goes, inside the home folder
        QTest::newRow("absolute") << QByteArray("%1/settings") << "settings";
        QTest::newRow("unset") << QByteArray() << ".config";
        QTest::newRow("empty") << QByteArray("") << ".config";
        QTest::newRow("relative") << QByteArray("settings") << ".config";
        QTest::newRow("relative to the working folder") << QByteArray("./settings") << ".config";
        QTest::newRow("relative, upwards") << QByteArray("../settings") << ".config";
    }

    void storeFollowsXdgConfigHome() {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, folder);
        const QByteArray savedHome = qgetenv("HOME");
        const QString savedFolder = QDir::currentPath();
        const QString working = home->filePath("work/here");
        QVERIFY(QDir().mkpath(working));
        QVERIFY(QDir::setCurrent(working));
        qputenv("HOME", QFile::encodeName(home->path()));
        if (xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg.replace("%1", QFile::encodeName(home->path())));

        const QString expected = home->filePath(folder + "/Velmora/Velmora.conf");
        const QString name = NotesSetting::fileName();
        const bool written = NotesSetting::write("0");
        const QString read = NotesSetting::read();
        const QStringList strays =
            QDir(home->filePath("work")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        qputenv("HOME", savedHome);
        QDir::setCurrent(savedFolder);

        QCOMPARE(name, expected);
        QVERIFY(written);
        QCOMPARE(read, QString("0"));
        QCOMPARE(QSettings(expected, QSettings::IniFormat).value("Options/Show Tips at Startup"),
                 QVariant("0"));
        QCOMPARE(strays, QStringList{"here"});
        QVERIFY(QDir(working).isEmpty());
    }

    // Something that is not a store, where the store or its lock file should be: reading
    // answers at once as if nothing were stored, writing fails, and the thing is left as it is.
    void storeThatCannotBeRead_data() {
        QTest::addColumn<Blocker>("blocker");
        QTest::addColumn<QString>("read"); // what reading gives
        QTest::newRow("a FIFO") << Blocker::Fifo << "1";
        QTest::newRow("a link to /dev/zero") << Blocker::Device << "1";
        QTest::newRow("larger than 1 MiB") << Blocker::TooLarge << "1";
        QTest::newRow("a link to nothing") << Blocker::DanglingLink << "1";
        // Its size says 0; it holds gigabytes.
        QTest::newRow("a link to /proc/self/pagemap") << Blocker::EndlessLink << "1";
        QTest::newRow("a FIFO as the lock file") << Blocker::FifoLock << "0";
    }

    void storeThatCannotBeRead() {
        QFETCH(Blocker, blocker);
        QFETCH(QString, read);
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).path()));
        const QByteArray zero = test::readFixture("settings-zero.conf");
        switch (blocker) {
        case Blocker::Fifo:
            QCOMPARE(::mkfifo(QFile::encodeName(storeFile()).constData(), 0600), 0);
            break;
        case Blocker::Device:
            QVERIFY(QFile::link("/dev/zero", storeFile()));
            break;
        case Blocker::TooLarge: {
            QVERIFY(test::put(storeFile(), zero));
            QFile file(storeFile());
            QVERIFY(file.resize((1 << 20) + 1)); // the value stands first; zeros follow
            break;
        }
        case Blocker::DanglingLink:
            QVERIFY(QFile::link(home->filePath("nowhere"), storeFile()));
            break;
        case Blocker::EndlessLink:
            QVERIFY(QFile::link("/proc/self/pagemap", storeFile()));
            break;
        case Blocker::FifoLock:
            QVERIFY(test::put(storeFile(), zero));
            QCOMPARE(::mkfifo(QFile::encodeName(storeFile() + ".lock").constData(), 0600), 0);
            break;
        }
        const QStringList before =
            QDir(QFileInfo(storeFile()).path())
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        QCOMPARE(NotesSetting::read(), read);
        QVERIFY(!NotesSetting::write("1"));
        QCOMPARE(NotesSetting::read(), read);
        QCOMPARE(QDir(QFileInfo(storeFile()).path())
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                 before);
        if (blocker == Blocker::Fifo)
            QVERIFY(QFileInfo(storeFile()).exists() && !QFileInfo(storeFile()).isFile());
        if (blocker == Blocker::FifoLock || blocker == Blocker::TooLarge)
            QVERIFY(test::contents(storeFile()).startsWith(zero));
    }

    // A store beyond the cap is not used, and the user reads why in one line that names it,
    // at each read and write; one at the cap is read, and nothing is said of other stores
    // that cannot be read.
    void storeBeyondTheCapIsNamed_data() {
        QTest::addColumn<qint64>("size"); // -1: a FIFO
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("named");
        QTest::newRow("one byte beyond 1 MiB") << qint64((1 << 20) + 1) << "1" << true;
        QTest::newRow("1 MiB") << qint64(1 << 20) << "0" << false;
        QTest::newRow("a FIFO") << qint64(-1) << "1" << false;
    }

    void storeBeyondTheCapIsNamed() {
        QFETCH(qint64, size);
        QFETCH(QString, read);
        QFETCH(bool, named);
        if (size < 0) {
            QVERIFY(QDir().mkpath(storeFolder()));
            QCOMPARE(::mkfifo(QFile::encodeName(storeFile()).constData(), 0600), 0);
        } else {
            QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
            QFile file(storeFile());
            QVERIFY(file.resize(size)); // the value stands first; zeros follow
        }
        StandardErrorCapture capture;
        const QString value = NotesSetting::read();
        const QByteArray afterRead = capture.text();
        StandardErrorCapture captureWrite;
        NotesSetting::write("1");
        const QByteArray afterWrite = captureWrite.text();
        QCOMPARE(value, read);
        const QByteArray line = "velmora: the settings file " + QFile::encodeName(storeFile()) +
                                " holds more than 1 MiB; it is not used\n";
        QCOMPARE(afterRead, named ? line : QByteArray());
        QCOMPARE(afterWrite, named ? line : QByteArray());
        if (named)
            QCOMPARE(QFileInfo(storeFile()).size(), size);
    }

    // A write never goes through a link: the store, its folder or its lock file as a link
    // refuses it, and what the link leads to stays as it was, the same file with the same
    // bytes. Reading follows a link to the store.
    void linksAreNotWrittenThrough_data() {
        QTest::addColumn<Link>("link");
        QTest::addColumn<QString>("read");
        QTest::newRow("the store, to a file") << Link::Store << "0";
        QTest::newRow("the store, to /proc/self/pagemap") << Link::EndlessStore << "1";
        QTest::newRow("the store's folder") << Link::Folder << "0";
        QTest::newRow("the lock file, to a file") << Link::Lock << "0";
        QTest::newRow("the lock file, to nothing") << Link::DanglingLock << "0";
    }

    void linksAreNotWrittenThrough() {
        QFETCH(Link, link);
        QFETCH(QString, read);
        const QByteArray zero = test::readFixture("settings-zero.conf");
        // Where the links lead: a folder of its own beside the configuration home.
        const QString elsewhere = home->filePath("elsewhere");
        const QString target = elsewhere + "/target";
        QVERIFY(test::put(target, zero));
        switch (link) {
        case Link::Store:
            QVERIFY(QDir().mkpath(storeFolder()));
            QVERIFY(QFile::link(target, storeFile()));
            break;
        case Link::EndlessStore:
            QVERIFY(QDir().mkpath(storeFolder()));
            QVERIFY(QFile::link("/proc/self/pagemap", storeFile()));
            break;
        case Link::Folder:
            QVERIFY(QFile::rename(target, elsewhere + "/Velmora.conf"));
            QVERIFY(QFile::link(elsewhere, storeFolder()));
            break;
        case Link::Lock:
            QVERIFY(test::put(storeFile(), zero));
            QVERIFY(QFile::link(target, storeFile() + ".lock"));
            break;
        case Link::DanglingLock:
            QVERIFY(test::put(storeFile(), zero));
            QVERIFY(QFile::link(elsewhere + "/nothing", storeFile() + ".lock"));
            break;
        }
        const QStringList folderBefore = entriesOf(storeFolder());
        const QStringList elsewhereBefore = entriesOf(elsewhere);
        const QString reached = link == Link::Folder ? elsewhere + "/Velmora.conf" : target;
        const Identity before = identityOf(reached);

        QVERIFY(!NotesSetting::write("1"));
        QCOMPARE(NotesSetting::read(), read);
        QCOMPARE(entriesOf(storeFolder()), folderBefore);
        QCOMPARE(entriesOf(elsewhere), elsewhereBefore);
        QCOMPARE(test::contents(reached), zero);
        QVERIFY(identityOf(reached) == before);
        QVERIFY(QFileInfo(link == Link::Folder ? storeFolder() : storeFile()).isSymLink() ||
                link == Link::Lock || link == Link::DanglingLock);
    }

    // Another writer's lock: one of a writer that has died is taken over at once; one that
    // names no writer this machine can check (unfilled, or another machine's) is taken over
    // once it is older than the patience; one of a live writer is waited for no longer than
    // the patience and never broken. QSettings alone would wait 31.9 s for an unfilled one.
    void lockOfAnotherWriter_data() {
        QTest::addColumn<Lock>("lock");
        QTest::addColumn<int>("age"); // seconds since the lock was made
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("waits"); // for the patience
        QTest::newRow("unfilled, a minute old") << Lock::Unfilled << 60 << true << false;
        QTest::newRow("unfilled, just made") << Lock::Unfilled << 0 << true << true;
        QTest::newRow("of a dead writer") << Lock::DeadWriter << 0 << true << false;
        QTest::newRow("of a dead writer, an hour old") << Lock::DeadWriter << 3600 << true << false;
        QTest::newRow("of a live writer") << Lock::LiveWriter << 0 << false << true;
        QTest::newRow("of a live writer, an hour old") << Lock::LiveWriter << 3600 << false << true;
        QTest::newRow("another machine's, a minute old")
            << Lock::OtherMachine << 60 << true << false;
        QTest::newRow("another machine's, just made") << Lock::OtherMachine << 0 << true << true;
    }

    void lockOfAnotherWriter() {
        QFETCH(Lock, lock);
        QFETCH(int, age);
        QFETCH(bool, written);
        QFETCH(bool, waits);
        // Long where no wait is expected, so that a slow machine cannot pass for one that waits.
        const std::chrono::milliseconds patience =
            waits ? std::chrono::milliseconds(300) : std::chrono::milliseconds(20000);
        NotesSetting::setLockPatience(patience);
        const QByteArray zero = test::readFixture("settings-zero.conf");
        QVERIFY(test::put(storeFile(), zero));
        const QString lockName = storeFile() + ".lock";
        QLockFile live(lockName);
        const QString application = QCoreApplication::applicationName();
        switch (lock) {
        case Lock::Unfilled:
            QVERIFY(test::put(lockName, QByteArray()));
            break;
        case Lock::DeadWriter:
            QVERIFY(test::put(lockName, QByteArray::number(deadProcess()) + '\n' +
                                            application.toUtf8() + '\n' +
                                            QSysInfo::machineHostName().toUtf8() + '\n'));
            break;
        case Lock::LiveWriter:
            QVERIFY(live.tryLock(0));
            break;
        case Lock::OtherMachine:
            QVERIFY(test::put(lockName, QByteArray::number(::getpid()) + '\n' +
                                            application.toUtf8() + "\nelsewhere.invalid\n"));
            break;
        }
        qint64 pid = 0;
        QString host;
        QString app;
        // The lock as QLockFile reads it: unfilled, or naming its writer.
        QCOMPARE(QLockFile(lockName).getLockInfo(&pid, &host, &app), lock != Lock::Unfilled);
        const QByteArray lockBytes = test::contents(lockName);
        if (age > 0)
            QVERIFY(::age(lockName, age));

        QElapsedTimer timer;
        timer.start();
        const bool stored = NotesSetting::write("1");
        const qint64 elapsed = timer.elapsed();

        QCOMPARE(stored, written);
        QCOMPARE(NotesSetting::read(), QString(written ? "1" : "0"));
        if (waits)
            QVERIFY2(elapsed >= patience.count() - 20 && elapsed < patience.count() + 3000,
                     qPrintable(QString::number(elapsed)));
        else
            QVERIFY2(elapsed < patience.count() / 2, qPrintable(QString::number(elapsed)));
        if (written) {
            QCOMPARE(entriesOf(storeFolder()), QStringList{"Velmora.conf"});
        } else {
            QCOMPARE(test::contents(storeFile()), zero);
            QCOMPARE(test::contents(lockName), lockBytes);
            QVERIFY(live.isLocked());
        }
    }

    // A write killed before its rename leaves its temporary file beside the store, named as
    // QSaveFile names it: the store's name, a dot and six letters. The next write removes
    // such files, and nothing else.
    void leftoversOfKilledWrites_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder"); // else a file
        QTest::addColumn<bool>("removed");
        QTest::newRow("six letters") << "Velmora.conf.AbCdEf" << false << true;
        QTest::newRow("six small letters") << "Velmora.conf.qwerty" << false << true;
        QTest::newRow("a backup") << "Velmora.conf.bak" << false << false;
        QTest::newRow("a digit among the letters") << "Velmora.conf.AbCdE1" << false << false;
        QTest::newRow("five letters") << "Velmora.conf.AbCdE" << false << false;
        QTest::newRow("seven letters") << "Velmora.conf.AbCdEfG" << false << false;
        QTest::newRow("another store's") << "Other.conf.AbCdEf" << false << false;
        QTest::newRow("of the lock file") << "Velmora.conf.lock.AbCdEf" << false << false;
        QTest::newRow("a folder") << "Velmora.conf.FoLdEr" << true << false;
    }

    void leftoversOfKilledWrites() {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, removed);
        QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
        const QString path = storeFolder() + '/' + name;
        if (folder)
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(test::put(path, "[Options]\nShow Tips at Startup=0\n"));
        QVERIFY(NotesSetting::write("1"));
        QCOMPARE(NotesSetting::read(), QString("1"));
        QCOMPARE(QFileInfo::exists(path), !removed);
        QStringList left{"Velmora.conf"};
        if (!removed)
            left << name;
        left.sort();
        QCOMPARE(entriesOf(storeFolder()), left);
    }

    // A writer killed while it held the lock, its temporary file made: the next write takes
    // the lock over at once, removes the file and stores its value.
    void killedWriterLeavesNothingBehind() {
        const QByteArray zero = test::readFixture("settings-zero.conf");
        QVERIFY(test::put(storeFile(), zero));
        NotesSetting::setLockPatience(std::chrono::seconds(20));
        const pid_t writer = ::fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            QLockFile lock(storeFile() + ".lock");
            QTemporaryFile temporary(storeFile() + ".XXXXXX");
            temporary.setAutoRemove(false);
            // Named, as the file is just before its rename (an unnamed one goes with the process).
            if (!lock.tryLock(0) || !temporary.open() || temporary.write("[Opt") != 4 ||
                !temporary.flush() || temporary.fileName().isEmpty())
                ::_exit(1);
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(entriesOf(storeFolder()).size(), 3); // the store, the lock, the temporary file
        QElapsedTimer timer;
        timer.start();
        QVERIFY(NotesSetting::write("1"));
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(NotesSetting::read(), QString("1"));
        QCOMPARE(entriesOf(storeFolder()), QStringList{"Velmora.conf"});
    }

    // A write is synced before it takes the store's place, and a sync that fails fails the
    // write: the store keeps its value, and no temporary file stays.
    void writeIsSyncedAndItsStatusChecked() {
        const QByteArray zero = test::readFixture("settings-zero.conf");
        QVERIFY(test::put(storeFile(), zero));
        syncFails = true;
        const bool failed = !NotesSetting::write("1");
        syncFails = false;
        QVERIFY(failed);
        QCOMPARE(test::contents(storeFile()), zero);
        QCOMPARE(entriesOf(storeFolder()), QStringList{"Velmora.conf"});
        syncs = 0;
        QVERIFY(NotesSetting::write("1"));
        QVERIFY(syncs > 0);
        QCOMPARE(NotesSetting::read(), QString("1"));
    }

    // A link of that form is not the program's: the link stays, and so does its target.
    void leftoverNameOnALink() {
        QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
        const QString target = home->filePath("target");
        QVERIFY(test::put(target, "kept"));
        QVERIFY(QFile::link(target, storeFile() + ".LiNkEd"));
        QVERIFY(NotesSetting::write("1"));
        QVERIFY(QFileInfo(storeFile() + ".LiNkEd").isSymLink());
        QCOMPARE(test::contents(target), QByteArray("kept"));
    }

    // Without a temporary folder for its private copy, a read parses the store itself and a
    // write is refused.
    void noTemporaryFolder() {
        const QByteArray zero = test::readFixture("settings-zero.conf");
        QVERIFY(test::put(storeFile(), zero));
        // A file where the temporary folder should be: Qt takes /tmp for one that is missing.
        const QString notAFolder = home->filePath("not a folder");
        QVERIFY(test::put(notAFolder, "file"));
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
        const QString read = NotesSetting::read();
        const bool written = NotesSetting::write("1");
        qputenv("TMPDIR", saved);
        QCOMPARE(read, QString("0"));
        QVERIFY(!written);
        QCOMPARE(test::contents(storeFile()), zero);
        QCOMPARE(entriesOf(storeFolder()), QStringList{"Velmora.conf"});
    }

    void storeFolderCannotBeMade() {
        // A file stands where the store's folder would go.
        const QString blocker = home->filePath("Velmora");
        QVERIFY(test::put(blocker, "not a folder"));
        QCOMPARE(NotesSetting::read(), QString("1"));
        QVERIFY(!NotesSetting::write("0"));
        QCOMPARE(test::contents(blocker), QByteArray("not a folder"));
        QCOMPARE(NotesSetting::read(), QString("1"));
    }

    void failedWriteKeepsStoredValue() {
        const QByteArray before = test::readFixture("settings-zero.conf");
        QVERIFY(test::put(storeFile(), before));
        {
            // Room for a copy of the store, not for the store as QSettings writes it.
            const FileSizeLimit full(static_cast<rlim_t>(before.size()) + 1);
            QVERIFY(!NotesSetting::write("1"));
        }
        QCOMPARE(test::contents(storeFile()), before);
        QCOMPARE(NotesSetting::read(), QString("0"));
        QCOMPARE(QSettings(storeFile(), QSettings::IniFormat).value("Options/Show Tips at Startup"),
                 QVariant("0"));
        QCOMPARE(QDir(QFileInfo(storeFile()).path()).entryList(QDir::Files),
                 QStringList{"Velmora.conf"});
        // Once the disk has room again, writing works.
        QVERIFY(NotesSetting::write("1"));
        QCOMPARE(NotesSetting::read(), QString("1"));
    }

    void unreadableStoreIsLeftAlone() {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind root");
        QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
        QVERIFY(QFile::setPermissions(storeFile(), QFileDevice::WriteOwner));
        QCOMPARE(NotesSetting::read(), QString("1"));
        QVERIFY(!NotesSetting::write("1"));
        QVERIFY(
            QFile::setPermissions(storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(test::contents(storeFile()), test::readFixture("settings-zero.conf"));
    }

    void readOnlyFolder() {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind root");
        QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
        const QString folder = QFileInfo(storeFile()).path();
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!NotesSetting::write("1"));
        QCOMPARE(test::contents(storeFile()), test::readFixture("settings-zero.conf"));
        QCOMPARE(NotesSetting::read(), QString("0"));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    }
};

QTEST_GUILESS_MAIN(NotesSettingTest)
#include "tst_notessetting.moc"

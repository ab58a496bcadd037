/*
 * Runs the tip setting through real files in a temporary folder, checking both what the calls
 * answer and what is left on disk. Before a case runs, init makes a new folder and points
 * XDG_CONFIG_HOME at it, so TipSettings and storeFile meet at the same path; cleanup then deletes
 * it. A typical case puts a fixture or an obstacle at that path, calls read and write, and
 * compares bytes or folder listings. Reading falls back to "1" when no value can be had, while a
 * write that cannot be done returns false and must leave everything as it was.
 */
#include "notes/TipSettings.h"
#include "tests/support/NotesFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Files may grow to a few bytes only while it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process when a write crosses the limit. Ignored, it lets the
        // write fail with an error instead, which is what a full disk looks like to the caller.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A process without privileges can raise that again up to
        // the hard limit, but could never raise a lowered hard limit, so the destructor could not
        // undo it.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The limit is lifted before the old handler returns, so no write can meet the limit while
        // the signal is deadly.
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// What stands where the store or its lock file should be.
enum class Blocker { Fifo, Device, TooLarge, DanglingLink, FifoLock };

} // namespace

// Lets a QTest column hold the enum and QFETCH take it out again. The macro has to stand at global
// scope, hence after the namespace.
Q_DECLARE_METATYPE(Blocker)

class TipSettingsTest : public QObject {
    Q_OBJECT
private:
    // Owned by the running case: made in init, deleted in cleanup. Deleting it also removes the
    // folder with all that the case put there.
    QTemporaryDir* home = nullptr;

    // Spelled out rather than asked of QSettings, which would read the file and keep it.
    QString storeFile() const { return home->filePath("Velmora/Velmora.conf"); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each case gets a store of its own, away from the user's.
    void init() {
        home = new QTemporaryDir;
        QVERIFY(home->isValid());
        // Set again for each case, since storeFollowsXdgConfigHome changes or unsets the variable
        // and does not put it back. The environment holds bytes, so the path goes through
        // encodeName.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path()));
    }
    void cleanup() { delete home; }

    // Only a whole decimal zero turns tips off; a sign, further zeros and blanks or tabs around it
    // are allowed. Text that is no number shows tips: "-0" gives false, but "0abc" and "0.0" give
    // true.
    void showsTips_data() {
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
        // This is 2 to the power 32, whose low 32 bits are all zero. A parser that cut the number
        // to 32 bits would take it for 0 and hide the tips.
        QTest::newRow("beyond 32 bits") << "4294967296" << true;
        QTest::newRow("far beyond 64 bits") << "-99999999999999999999999" << true;
        // Unicode counts U+0660 as a digit of value 0, so a digit test made with QChar would
        // accept it. Only the ASCII digit may count.
        QTest::newRow("another script's zero") << QString(QChar(0x0660)) << true;
        // A line break is not among the blanks that may surround the number, so stripping all
        // white space with trimmed() would give the wrong answer here.
        QTest::newRow("line break after 0") << "0\n" << true;
    }

    void showsTips() {
        QFETCH(QString, stored);
        QFETCH(bool, shows);
        QCOMPARE(TipSettings::showsTips(stored), shows);
    }

    void storeIsTheUsersIniFile() { QCOMPARE(TipSettings::fileName(), storeFile()); }

    void nothingStoredReadsOneAndStoresNothing() {
        QCOMPARE(TipSettings::read(), QString("1"));
        // The second call shows that the first left nothing behind that changes the answer.
        QCOMPARE(TipSettings::read(), QString("1"));
        QVERIFY(!QFileInfo::exists(storeFile()));
        // Reading may not even create the Velmora folder or a lock file in it.
        QVERIFY(QDir(home->path()).isEmpty());
    }

    void readingLeavesAStoreAsItIs() {
        const QByteArray before = test::readFixture("settings-quoted.conf");
        QVERIFY(test::put(storeFile(), before));
        QCOMPARE(TipSettings::read(), QString(" 0 "));
        // Bytes are compared rather than values, because a rewrite by QSettings could keep the
        // meaning and still change the layout of the user's file.
        QCOMPARE(test::contents(storeFile()), before);
    }

    void readsWhatIsStored_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("read");
        QTest::newRow("written by hand") << "settings-zero.conf"
                                         << "0";
        QTest::newRow("quoted with blanks") << "settings-quoted.conf"
                                            << " 0 ";
        // Damage further down does not hide a value that was already found, so reading still gives
        // "0". Writing to the same fixture is refused, as damagedStoreIsLeftAlone checks.
        QTest::newRow("damaged after the value") << "settings-damaged.conf"
                                                 << "0";
        QTest::newRow("binary junk") << "settings-binary.conf"
                                     << "1";
    }

    void readsWhatIsStored() {
        QFETCH(QString, fixture);
        QFETCH(QString, read);
        QVERIFY(test::put(storeFile(), test::readFixture(fixture)));
        QCOMPARE(TipSettings::read(), read);
    }

    void writeStoresAndReplaces() {
        // The home folder is still empty here, so this first write also has to create the store's
        // folder. The write of "1" below then covers replacing a value.
        QVERIFY(TipSettings::write("0"));
        QCOMPARE(TipSettings::read(), QString("0"));
        const QSettings independent(storeFile(), QSettings::IniFormat);
        // In an INI file the part before the slash becomes a section, so the entry lies under
        // [Options]. The raw bytes are searched for that header further down.
        QCOMPARE(independent.value("Options/Show Tips at Startup").toString(), QString("0"));

        QVERIFY(TipSettings::write("1"));
        QCOMPARE(TipSettings::read(), QString("1"));
        QVERIFY(test::contents(storeFile()).contains("[Options]"));
    }

    void writeKeepsOtherEntries() {
        // The fixture holds both the tip value " 0 " and an unrelated entry. Writing has to change
        // the one and carry the other over.
        QVERIFY(test::put(storeFile(), test::readFixture("settings-quoted.conf")));
        QVERIFY(TipSettings::write("1"));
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
        // Taken before the write because the two fixtures read differently, "0" for the unclosed
        // section and "1" for the junk. A refused write must not change either answer.
        const QString stored = TipSettings::read();
        QVERIFY(!TipSettings::write("1"));
        QCOMPARE(test::contents(storeFile()), before);
        QCOMPARE(TipSettings::read(), stored);
    }

    void storeThatIsAFolder() {
        // Makes a folder under the very name of the store. Nothing can be read from it as a file,
        // and replacing it by renaming a new file over it must not succeed.
        QVERIFY(QDir().mkpath(storeFile()));
        QCOMPARE(TipSettings::read(), QString("1"));
        QVERIFY(!TipSettings::write("0"));
        QVERIFY(QFileInfo(storeFile()).isDir());
        QCOMPARE(TipSettings::read(), QString("1"));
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
        // Two levels deep, so that even "../settings" would land inside the temporary home: it
        // would show up in "work" beside "here", and "./settings" inside "here" itself.
        const QString working = home->filePath("work/here");
        QVERIFY(QDir().mkpath(working));
        QVERIFY(QDir::setCurrent(working));
        // With HOME moved as well, the fallback to ~/.config stays inside the temporary folder
        // instead of reaching the user's own settings.
        qputenv("HOME", QFile::encodeName(home->path()));
        // A null array stands for unset and an empty one for a variable set to nothing. isEmpty()
        // would be true for both and merge the two rows.
        if (xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg.replace("%1", QFile::encodeName(home->path())));

        const QString expected = home->filePath(folder + "/Velmora/Velmora.conf");
        // Results are only collected here and checked after HOME and the working folder are
        // restored. A failing QCOMPARE returns from the function at once, and would otherwise
        // leave both changed for the cases that follow.
        const QString name = TipSettings::fileName();
        const bool written = TipSettings::write("0");
        const QString read = TipSettings::read();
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
        // Opening a FIFO for reading normally waits until somebody opens it for writing, so a
        // plain open would hang the test. /dev/zero in the next row opens at once but never ends.
        QTest::newRow("a FIFO") << Blocker::Fifo << "1";
        QTest::newRow("a link to /dev/zero") << Blocker::Device << "1";
        QTest::newRow("larger than 1 MiB") << Blocker::TooLarge << "1";
        QTest::newRow("a link to nothing") << Blocker::DanglingLink << "1";
        // The store itself is sound here, so its "0" is still read: an obstacle at the lock file
        // stops writing but not reading.
        QTest::newRow("a FIFO as the lock file") << Blocker::FifoLock << "0";
    }

    void storeThatCannotBeRead() {
        QFETCH(Blocker, blocker);
        QFETCH(QString, read);
        // Neither mkfifo nor a link creates missing parent folders, so the store's folder has to
        // exist first.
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
            // That is 1048577 bytes, one more than 1 MiB. The file starts with a valid "0", yet
            // "1" is expected, so the size alone rules it out.
            QVERIFY(file.resize((1 << 20) + 1)); // the value stands first; zeros follow
            break;
        }
        case Blocker::DanglingLink:
            // An existence check follows the link and reports nothing there. A write that trusted
            // it could create "nowhere" through the link, or replace the link.
            QVERIFY(QFile::link(home->filePath("nowhere"), storeFile()));
            break;
        case Blocker::FifoLock:
            QVERIFY(test::put(storeFile(), zero));
            QCOMPARE(::mkfifo(QFile::encodeName(storeFile() + ".lock").constData(), 0600), 0);
            break;
        }
        // QDir::System is needed to list FIFOs and broken links, which are otherwise left out.
        // Comparing this list with the later one also reveals a leftover lock or temporary file.
        const QStringList before =
            QDir(QFileInfo(storeFile()).path())
                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        QCOMPARE(TipSettings::read(), read);
        QVERIFY(!TipSettings::write("1"));
        QCOMPARE(TipSettings::read(), read);
        QCOMPARE(QDir(QFileInfo(storeFile()).path())
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                 before);
        // Existing without being a regular file means that the FIFO was not replaced by a new
        // store.
        if (blocker == Blocker::Fifo)
            QVERIFY(QFileInfo(storeFile()).exists() && !QFileInfo(storeFile()).isFile());
        // Only the start is compared, because the oversized store has zeros after the fixture's
        // bytes.
        if (blocker == Blocker::FifoLock || blocker == Blocker::TooLarge)
            QVERIFY(test::contents(storeFile()).startsWith(zero));
    }

    void storeFolderCannotBeMade() {
        // A file stands where the store's folder would go.
        const QString blocker = home->filePath("Velmora");
        QVERIFY(test::put(blocker, "not a folder"));
        QCOMPARE(TipSettings::read(), QString("1"));
        // The folder cannot be made while a file has its name, and that file may not be removed to
        // make way.
        QVERIFY(!TipSettings::write("0"));
        QCOMPARE(test::contents(blocker), QByteArray("not a folder"));
        QCOMPARE(TipSettings::read(), QString("1"));
    }

    void failedWriteKeepsStoredValue() {
        const QByteArray before = test::readFixture("settings-zero.conf");
        QVERIFY(test::put(storeFile(), before));
        {
            // Room for a copy of the store, not for the store as QSettings writes it.
            const FileSizeLimit full(static_cast<rlim_t>(before.size()) + 1);
            // The limit applies to every file this process writes, so its block holds just this
            // call. If the check fails, the early return still runs the destructor and lifts the
            // limit.
            QVERIFY(!TipSettings::write("1"));
        }
        QCOMPARE(test::contents(storeFile()), before);
        QCOMPARE(TipSettings::read(), QString("0"));
        QCOMPARE(QSettings(storeFile(), QSettings::IniFormat).value("Options/Show Tips at Startup"),
                 QVariant("0"));
        // Just the store may remain: no half-written copy and no lock file.
        QCOMPARE(QDir(QFileInfo(storeFile()).path()).entryList(QDir::Files),
                 QStringList{"Velmora.conf"});
        // Once the disk has room again, writing works.
        QVERIFY(TipSettings::write("1"));
        QCOMPARE(TipSettings::read(), QString("1"));
    }

    void unreadableStoreIsLeftAlone() {
        // Root passes permission checks, so the store would be readable after all and the
        // expectations below would not hold.
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind root");
        QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
        // The owner can still write but not read. Overwriting would be possible, yet it would drop
        // entries that could not be read first, so write has to refuse.
        QVERIFY(QFile::setPermissions(storeFile(), QFileDevice::WriteOwner));
        QCOMPARE(TipSettings::read(), QString("1"));
        QVERIFY(!TipSettings::write("1"));
        // Reading is allowed again only so that the contents can be compared.
        QVERIFY(
            QFile::setPermissions(storeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(test::contents(storeFile()), test::readFixture("settings-zero.conf"));
    }

    void readOnlyFolder() {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind root");
        QVERIFY(test::put(storeFile(), test::readFixture("settings-zero.conf")));
        const QString folder = QFileInfo(storeFile()).path();
        // The store stays writable, but no file can be created, renamed or removed in its folder.
        // Reading needs only the right to enter it, so "0" is still found.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!TipSettings::write("1"));
        QCOMPARE(test::contents(storeFile()), test::readFixture("settings-zero.conf"));
        QCOMPARE(TipSettings::read(), QString("0"));
        // Without the write permission the temporary folder could not be emptied by cleanup.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    }
};

QTEST_GUILESS_MAIN(TipSettingsTest)
#include "tst_tipsettings.moc"

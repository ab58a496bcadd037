#include "controls/CaptionLabel.h"
#include "notes/NoteList.h"
#include "notes/NotesSetting.h"
#include "notes/frmTip.h"
#include "statistics/VelmoraForm.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/NotesDialogRun.h"
#include "tests/support/NotesFixture.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;

namespace {

// Runs once, just before the next open of a path that ends in `openSuffix`.
std::function<void(const char*)> beforeOpen;
QByteArray openSuffix;
// Runs once, instead of the next read of what that open gave, with the C library's read.
using ReadFn = ssize_t (*)(int, void*, std::size_t);
// Gets the real read as an argument, so a hook can either replace the call or do something first
// and then complete it.
std::function<ssize_t(ReadFn real, int fd, void* into, std::size_t room)> onRead;
// Set by each watched open, also to -1 when that open fails; read ignores negative descriptors, so
// a failed open arms nothing.
int watchedFd = -1;

using OpenFn = int (*)(const char*, int, ...);

int interposed(OpenFn real, const char* path, int flags, va_list args) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
    // The check for an empty suffix is needed because every path ends with the empty string.
    const bool watched =
        path != nullptr && !openSuffix.isEmpty() && QByteArray(path).endsWith(openSuffix);
    if (beforeOpen && watched) {
        // Emptied before it is called, so an open made from within the hook cannot start it again.
        const auto hook = std::exchange(beforeOpen, nullptr);
        hook(path);
    }
    // Comes after the hook, so the real open meets the file as the hook left it.
    const int fd = real(path, flags, mode);
    if (watched)
        watchedFd = fd;
    return fd;
}

} // namespace

// The C library's read, taken over in this test so that a read of the notes file can fail
// or the file can grow while it is read.
extern "C" ssize_t read(int fd, void* into, std::size_t room) {
    // Calling read by name here would call this function again; RTLD_NEXT finds the next
    // definition in the search order. The result is looked up once and kept.
    static const auto real = reinterpret_cast<ReadFn>(::dlsym(RTLD_NEXT, "read"));
    if (onRead && fd >= 0 && fd == watchedFd) {
        // Emptied before the call because a hook may itself open the watched file, as the growing
        // test does, which moves watchedFd to the new descriptor. The read still completes on the
        // fd it was called with.
        const auto hook = std::exchange(onRead, nullptr);
        return hook(real, fd, into, room);
    }
    return real(fd, into, room);
}

// The C library's open, taken over in this test so that the file can change between the
// program's lookup and its open.
extern "C" int open(const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<OpenFn>(::dlsym(RTLD_NEXT, "open"));
    va_list args;
    va_start(args, flags);
    const int fd = interposed(real, path, flags, args);
    va_end(args);
    return fd;
}
// Code built for large files calls open64 instead of open, so both names have to be taken over for
// the hooks to see the open.
extern "C" int open64(const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<OpenFn>(::dlsym(RTLD_NEXT, "open64"));
    va_list args;
    va_start(args, flags);
    const int fd = interposed(real, path, flags, args);
    va_end(args);
    return fd;
}

namespace {

const QString FailureText = QStringLiteral("Tips are either not ready or corrupted.");
constexpr uid_t Nobody = 65534;

// File permissions bind root only through another identity: for its lifetime the process acts
// as an unprivileged user when it runs as root.
class Unprivileged {
public:
    Unprivileged() {
        // The group goes first: once the effective user is no longer root, the process may not
        // change its group.
        if (::geteuid() == 0 && ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0)
            dropped_ = true;
    }
    ~Unprivileged() {
        if (dropped_) {
            // In the reverse order of the constructor: the user must be root again before the
            // group can be set back. This works because only the effective id was changed.
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }
    // Asks for the effective id and not for dropped_, so it is also true when the tests were
    // started by an ordinary user and nothing had to be dropped.
    bool bound() const { return ::geteuid() != 0; }

private:
    bool dropped_ = false;
};

// For its lifetime the process may grow its address space by `headroom` bytes only, as on a
// machine short of memory.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t headroom) {
        ::getrlimit(RLIMIT_AS, &saved_);
        // The limit counts the whole address space of the process, so the headroom has to be added
        // to what is already in use. If the file cannot be opened, set_ stays false and the caller
        // can tell that no limit holds.
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) {
                rlimit limit = saved_;
                // The line reads like "VmSize:  123456 kB": mid(7) drops the label, the first word
                // after trimming is 123456, and times 1024 it is 126418944 bytes.
                limit.rlim_cur =
                    line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024 + headroom;
                set_ = ::setrlimit(RLIMIT_AS, &limit) == 0;
            }
    }
    // Lowering only the soft limit is what makes this possible without privileges, since a soft
    // limit may be raised again up to the hard one.
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
    bool set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. That query sits in an #if
// of its own because a preprocessor without it could not parse it on the #elif line.
constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif
#else
constexpr bool AddressSanitizer = false;
#endif

enum class Notes {
    SymlinkLoop,
    Unreadable,
    RemovedBeforeOpen,
    FifoBeforeOpen,
    ReadFails,
    AllocationFails,
    TooLargeForMemory,
    BeyondAvailableMemory,
    BeyondAddressSpaceLeft
};
enum class Store { Binary, Folder, Fifo, Unreadable, ReadOnlyFolder };

} // namespace

// Lets QTest carry the enums as data columns. The macro specialises a template of the global
// namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Notes)
Q_DECLARE_METATYPE(Store)

class NotesDialogFaults : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::NotesDialogRun> r;

    QString notesPath() const { return r->notesPath(); }
    QString storeFolder() const { return r->storeFolder(); }
    QString storeFile() const { return r->storeFile(); }

private slots:
    // Sends the standard paths to test locations, away from the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        r = std::make_unique<test::NotesDialogRun>();
        QVERIFY(r->isValid());
        // Reachable by the unprivileged user too.
        QFile::setPermissions(r->home.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther);
        QFile::setPermissions(r->program.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther);
    }
    // Runs after a failed or skipped test too, where an early return has jumped over the end of
    // the test function. The folder must be writable again before the run removes its files, and
    // storeFolder() needs r, so the reset comes last.
    void cleanup() {
        beforeOpen = nullptr;
        onRead = nullptr;
        openSuffix.clear();
        watchedFd = -1;
        NoteList::setAllocationProbe(nullptr);
        QFile::setPermissions(storeFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        r.reset();
    }

    // The notes file fails after the program looked for it, or cannot be looked up at all:
    // the dialog opens with its failure text and pages on.
    void notesFileFault_data() {
        QTest::addColumn<Notes>("fault");
        QTest::newRow("symlink loop") << Notes::SymlinkLoop;
        QTest::newRow("unreadable") << Notes::Unreadable;
        QTest::newRow("removed between lookup and open") << Notes::RemovedBeforeOpen;
        QTest::newRow("FIFO put in its place before the open") << Notes::FifoBeforeOpen;
        QTest::newRow("a read fails") << Notes::ReadFails;
        QTest::newRow("allocation fails while loading") << Notes::AllocationFails;
        QTest::newRow("too large for memory") << Notes::TooLargeForMemory;
        // As in a control group of 300 MB, whose room the available memory tells: the system
        // would let the bytes be taken and then end the program for them.
        QTest::newRow("2 GiB, 300 MB of memory available") << Notes::BeyondAvailableMemory;
        QTest::newRow("2 GiB, 300 MB of address space left") << Notes::BeyondAddressSpaceLeft;
    }
    void notesFileFault() {
        QFETCH(Notes, fault);
        QVERIFY(test::put(notesPath(), test::readFixture("three.txt")));
        std::optional<Unprivileged> user;
        std::optional<AddressSpaceLimit> memory;
        constexpr qsizetype Large = 32 << 20;
        // The largest buffer asked for; one beyond 64 MiB stands for the end by the system.
        qsizetype largest = 0;
        const auto watchBuffers = [&] {
            NoteList::setAllocationProbe([&](qsizetype bytes) {
                largest = std::max(largest, bytes);
                if (bytes > 64 << 20)
                    throw std::bad_alloc();
            });
        };
        constexpr std::uint64_t MB = 1000 * 1000;
        switch (fault) {
        case Notes::SymlinkLoop:
            QVERIFY(QFile::remove(notesPath()));
            QVERIFY(QFile::link(r->program.filePath("loop"), notesPath()));
            QVERIFY(QFile::link(notesPath(), r->program.filePath("loop")));
            break;
        case Notes::Unreadable:
            QVERIFY(QFile::setPermissions(notesPath(), QFile::WriteOwner));
            user.emplace();
            if (!user->bound())
                QSKIP("no unprivileged identity to take");
            break;
        case Notes::RemovedBeforeOpen:
            openSuffix = "/TIPOFDAY.TXT";
            beforeOpen = [](const char* path) { QCOMPARE(::unlink(path), 0); };
            break;
        case Notes::FifoBeforeOpen:
            openSuffix = "/TIPOFDAY.TXT";
            beforeOpen = [](const char* path) {
                QCOMPARE(::unlink(path), 0);
                QCOMPARE(::mkfifo(path, 0600), 0);
            };
            break;
        case Notes::ReadFails:
            openSuffix = "/TIPOFDAY.TXT";
            onRead = [](ReadFn, int, void*, std::size_t) -> ssize_t {
                errno = EIO;
                return -1;
            };
            break;
        case Notes::AllocationFails:
            NoteList::setAllocationProbe([](qsizetype) { throw std::bad_alloc(); });
            break;
        case Notes::TooLargeForMemory:
            // The sanitizer reserves its shadow memory up front: a limit would stop it.
            if (AddressSanitizer)
                QSKIP("no address-space limit under AddressSanitizer");
            // Room for half the file's bytes.
            QVERIFY(test::put(notesPath(), QByteArray(Large, 'x')));
            memory.emplace(static_cast<rlim_t>(Large / 2));
            QVERIFY(memory->set());
            break;
        case Notes::BeyondAvailableMemory:
        case Notes::BeyondAddressSpaceLeft: {
            // Sparse: it takes no room on the disk.
            QFile notes(notesPath());
            QVERIFY(notes.resize(qint64(2) << 30));
            const bool physical = fault == Notes::BeyondAvailableMemory;
            r->queries.globalMemoryStatus = [physical](MEMORYSTATUS* status) {
                (physical ? status->dwTotalPhys : status->dwTotalVirtual) = 1000 * MB;
                (physical ? status->dwAvailPhys : status->dwAvailVirtual) = 300 * MB;
            };
            watchBuffers();
            break;
        }
        }

        frmTip& tip = form<frmTip>();
        tip.Show();
        user.reset();
        memory.reset();
        NoteList::setAllocationProbe(nullptr);
        QVERIFY(!beforeOpen); // the open came after the lookup
        QVERIFY(!onRead);
        QVERIFY2(largest <= 64 << 20, qPrintable(QString::number(largest)));
        QVERIFY(tip.isLoaded());
        QVERIFY(tip.window()->isVisible());
        QCOMPARE(tip.lblTipText->caption(), FailureText);
        QCOMPARE(tip.TipList.count(), 0);
        QVERIFY(!tip.cmdOK->isEnabled());
        tip.cmdNextTip->click();
        QVERIFY(tip.cmdOK->isEnabled());
        QCOMPARE(tip.lblTipText->caption(), FailureText);
        tip.cmdOK->click();
        QVERIFY(!tip.isLoaded());
        QVERIFY(form<VelmoraForm>().isLoaded());
        QCOMPARE(r->run.quitCalls, 0);
        QVERIFY(r->run.messages.boxes.isEmpty());
    }

    // A writer appends to the notes file while the dialog reads it: the file is read to the
    // size it had when it was opened, and the dialog opens with those notes.
    void notesFileGrowsWhileRead() {
        const QByteArray bytes = test::readFixture("three.txt");
        QVERIFY(test::put(notesPath(), bytes));
        openSuffix = "/TIPOFDAY.TXT";
        qint64 grown = 0;
        // The append happens between the program's open and its first read, so the real read
        // already meets the longer file. It adds 6 * 65536 = 393216 bytes.
        onRead = [&](ReadFn real, int fd, void* into, std::size_t room) {
            QFile file(notesPath());
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                grown = file.write(QByteArray("More\r\n").repeated(1 << 16));
            return real(fd, into, room);
        };
        frmTip& tip = form<frmTip>();
        tip.Show();
        QVERIFY(!onRead);
        QVERIFY(grown > 0);
        QCOMPARE(QFileInfo(notesPath()).size(), bytes.size() + grown);
        // A read on to the new end of the file would have added "More" entries to the three notes.
        QCOMPARE(tip.TipList.toStringList(), (QStringList{"One", "Two", "Three"}));
        QCOMPARE(tip.lblTipText->caption(), QString("One"));
    }

    // A settings store that cannot be read or written: the dialog opens as with nothing stored,
    // and its store step leaves the store byte for byte as it was.
    void settingsStoreFault_data() {
        QTest::addColumn<Store>("fault");
        QTest::newRow("corrupt") << Store::Binary;
        QTest::newRow("a folder") << Store::Folder;
        QTest::newRow("a FIFO") << Store::Fifo;
        QTest::newRow("unreadable") << Store::Unreadable;
        QTest::newRow("on a read-only folder") << Store::ReadOnlyFolder;
    }
    void settingsStoreFault() {
        QFETCH(Store, fault);
        QVERIFY(test::put(notesPath(), test::readFixture("three.txt")));
        // Stays empty for the folder and the FIFO, which are checked by their kind and not by
        // their content.
        QByteArray before;
        switch (fault) {
        case Store::Binary:
            before = test::readFixture("settings-binary.conf");
            QVERIFY(test::put(storeFile(), before));
            break;
        case Store::Folder:
            QVERIFY(QDir().mkpath(storeFile()));
            break;
        case Store::Fifo:
            QVERIFY(QDir().mkpath(storeFolder()));
            QCOMPARE(::mkfifo(QFile::encodeName(storeFile()).constData(), 0600), 0);
            break;
        case Store::Unreadable:
            // The stored 0 asks for no notes at startup. The notes must show all the same, because
            // a value that cannot be read counts as not stored.
            before = "[Options]\nShow Tips at Startup=0\n";
            QVERIFY(test::put(storeFile(), before));
            QVERIFY(QFile::setPermissions(storeFile(), QFile::WriteOwner));
            break;
        case Store::ReadOnlyFolder:
            before = "[Options]\nShow Tips at Startup=1\n";
            QVERIFY(test::put(storeFile(), before));
            // The file itself stays readable, and writable for its owner, so in that case the
            // folder alone refuses the change.
            QVERIFY(QFile::setPermissions(storeFile(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(storeFolder(), QFile::ReadOwner | QFile::ExeOwner |
                                                             QFile::ReadOther | QFile::ExeOther));
            break;
        }
        // The unprivileged user is not the owner and needs these rights to enter the folder at
        // all.
        QFile::setPermissions(storeFolder(), QFile::permissions(storeFolder()) | QFile::ReadOther |
                                                 QFile::ExeOther);
        // Taken from the owner as well, for runs by an ordinary user who owns the folder.
        if (fault == Store::ReadOnlyFolder || fault == Store::Unreadable)
            QFile::setPermissions(storeFolder(),
                                  QFile::permissions(storeFolder()) & ~QFile::WriteOwner);
        {
            // The block ends this identity before the checks below, which change permissions as
            // the original user.
            Unprivileged user;
            // The other three faults do not rest on permissions, so they are tested even if no
            // identity could be taken.
            if ((fault == Store::Unreadable || fault == Store::ReadOnlyFolder) && !user.bound())
                QSKIP("no unprivileged identity to take");
            frmTip& tip = form<frmTip>();
            tip.Show();
            QVERIFY(tip.isLoaded());
            QVERIFY(tip.window()->isVisible());
            QCOMPARE(tip.lblTipText->caption(), QString("One"));
            // The store step of the box's value, as a change of the box makes it.
            tip.chkLoadTipsAtStartup->setChecked(false);
            // A box signals only a real change, so the three calls give at least two changes
            // whichever state it started in.
            tip.chkLoadTipsAtStartup->setChecked(true);
            tip.chkLoadTipsAtStartup->setChecked(false);
            // The last change asked for no notes. Reading true shows that it did not reach the
            // store: the unreadable one still counts as empty and the one in the read-only folder
            // still holds 1.
            QCOMPARE(NotesSetting::showsNotes(NotesSetting::read()), true);
            tip.cmdNextTip->click();
            tip.window()->close();
            QVERIFY(form<VelmoraForm>().isLoaded());
        }
        QCOMPARE(r->run.quitCalls, 0);
        QVERIFY(r->run.messages.boxes.isEmpty());
        if (fault == Store::Folder) {
            QVERIFY(QFileInfo(storeFile()).isDir());
        } else if (fault == Store::Fifo) {
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(storeFile()).constData(), &status), 0);
            // The FIFO must still be there and not have been replaced by a regular file with the
            // new settings.
            QVERIFY(S_ISFIFO(status.st_mode));
        } else {
            // Gives back the read permission that the unreadable case took away, so the content
            // can be compared.
            QFile::setPermissions(storeFile(), QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(test::contents(storeFile()), before);
            // No temporary or lock file may be left beside the store by a failed write.
            QCOMPARE(QDir(storeFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList{"Velmora.conf"});
        }
    }
};

QTEST_MAIN(NotesDialogFaults)
#include "tst_notesdialogfaults.moc"

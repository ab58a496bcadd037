// The setting in an INI file of the user's configuration folder. The file is read and written
// here, byte by byte, and only private copies of it are parsed by QSettings: its writes would
// replace the target of a link, read files without bound and wait half a minute on a lock
// left by a killed writer.
#include "notes/NotesSetting.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

using namespace std::chrono_literals;

const QString Organisation = QStringLiteral("Velmora");
const QString Application = QStringLiteral("Velmora");

// Far above any store this program writes (a few dozen bytes).
constexpr qint64 StoreCap = 1 << 20;

std::chrono::milliseconds lockPatience = 1s;
// How often a lock held by another writer is looked at again.
constexpr std::chrono::milliseconds Poll = 20ms;

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

enum class Found { Missing, Bytes, Unusable };

struct Contents {
    Found found = Found::Unusable;
    QByteArray bytes;
    mode_t mode = 0;
};

// All bytes of an open regular file, counted as read rather than taken from its size: a file
// of /proc says 0 and may never end. More than the cap, anything but a regular file, or a
// read error make it unusable.
Contents readCapped(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    Contents contents{Found::Bytes, {}, status.st_mode};
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || contents.bytes.size() + got > StoreCap)
            return {};
        if (got == 0)
            return contents;
        contents.bytes.append(buffer, got);
    }
}

// Opens without blocking: a FIFO would otherwise hold the open until a writer comes.
Contents readFile(int folder, const QByteArray& name, int flags) {
    const Descriptor fd(
        ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags));
    if (!fd.valid())
        return {errno == ENOENT ? Found::Missing : Found::Unusable, {}, 0};
    return readCapped(fd.get());
}

// The store's bytes in a private folder, parsed afresh. QSettings keeps what it has parsed
// for the process and takes a file as unchanged while its size and time stamp, to the
// millisecond, are; a copy of its own is always read.
class PrivateCopy {
public:
    explicit PrivateCopy(const QByteArray& bytes) {
        if (!dir_.isValid())
            return;
        const QString name = dir_.filePath(QStringLiteral("store.ini"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            return;
        file.close();
        settings_.emplace(name, QSettings::IniFormat);
    }

    // Null when no copy could be made.
    QSettings* settings() { return settings_ ? &*settings_ : nullptr; }

    // What the copy holds after a sync, or nothing when the sync failed.
    std::optional<QByteArray> synced() {
        settings_->sync();
        if (settings_->status() != QSettings::NoError)
            return std::nullopt;
        const Contents written = readFile(AT_FDCWD, QFile::encodeName(settings_->fileName()), 0);
        if (written.found != Found::Bytes)
            return std::nullopt;
        return written.bytes;
    }

private:
    QTemporaryDir dir_;
    std::optional<QSettings> settings_;
};

#if !defined(Q_OS_DARWIN)
// The base folder of the user's configuration files: XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config. The XDG rules have a relative path ignored, not taken against the
// working folder as QSettings would take it.
QString configHome() {
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    return QDir::homePath() + QStringLiteral("/.config");
}
#endif

enum class Entry { Missing, File, Other };

// What a folder holds under a name, a link taken as itself.
Entry entryAt(int folder, const QByteArray& name) {
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Other;
    return S_ISREG(status.st_mode) ? Entry::File : Entry::Other;
}

// Whether a lock names no writer that this machine can check, and is older than the patience:
// then it was left by a killed writer. A writer fills its lock as soon as it has made it, and
// one on another machine holds it for a moment only.
bool staleByAge(const QLockFile& lock, const QString& lockName) {
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application) &&
        (host.isEmpty() || host == QSysInfo::machineHostName()))
        return false;
    const QFileInfo info(lockName);
    if (!info.exists())
        return false;
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    return std::abs(age) >= lockPatience.count();
}

// QSettings's own lock, "<store>.lock", so that writers of any version exclude each other.
// QLockFile takes over at once the lock of a writer on this machine that has died; one that
// lives is never broken, however old its lock. Any other lock is taken over by its age.
bool takeLock(QLockFile& lock, int folder, const QString& lockName) {
    const QByteArray entry = QFile::encodeName(QFileInfo(lockName).fileName());
    const QByteArray guardEntry = entry + ".rmlock";
    lock.setStaleLockTime(0);
    // One poll beyond the patience, so that a lock made just before the wait began is seen at
    // its full age once more before the write gives up.
    const QDeadlineTimer deadline(lockPatience + Poll);
    for (;;) {
        // QLockFile reads a lock through links and blocks on a FIFO.
        if (entryAt(folder, entry) == Entry::Other || entryAt(folder, guardEntry) == Entry::Other)
            return false;
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        if (staleByAge(lock, lockName)) {
            // The guard QLockFile takes for its own removals, so that no two remove at once.
            QLockFile guard(lockName + QStringLiteral(".rmlock"));
            if (guard.tryLock(0) && staleByAge(lock, lockName) && lock.removeStaleLockFile())
                continue;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, Poll.count())));
    }
}

// The store's name with six letters after a dot, as QSaveFile names its temporary file
// (QTemporaryFileName draws from A-Z and a-z) and as this program names its own.
bool isTemporaryName(const QByteArray& name, const QByteArray& store) {
    if (name.size() != store.size() + 7 || !name.startsWith(store) || name[store.size()] != '.')
        return false;
    return std::all_of(name.begin() + store.size() + 1, name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Removes the temporary files of writes that were killed before their rename. Called with the
// lock held: every writer holds it while its temporary file exists, so none of these is live.
void removeLeftovers(int folder, const QByteArray& store) {
    const int listed = ::dup(folder);
    if (listed < 0)
        return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (isTemporaryName(name, store) && entryAt(folder, name) == Entry::File)
            ::unlinkat(folder, name.constData(), 0);
    }
    ::closedir(dir);
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// Puts the bytes in place of the store: a new file beside it, synced, then renamed over it.
// The rename replaces the folder's entry itself, never what a link there points to.
bool replaceStore(int folder, const QByteArray& store, const QByteArray& bytes,
                  std::optional<mode_t> mode) {
    QByteArray temporary;
    int made = -1;
    for (int attempt = 0; attempt < 16 && made < 0; ++attempt) {
        temporary = store + '.';
        for (int i = 0; i < 6; ++i) {
            const int letter = static_cast<int>(QRandomGenerator::global()->bounded(52));
            temporary += static_cast<char>(letter < 26 ? 'A' + letter : 'a' + letter - 26);
        }
        made = ::openat(folder, temporary.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made < 0 && errno != EEXIST)
            return false;
    }
    const Descriptor fd(made);
    if (!fd.valid())
        return false;
    // The old store's permissions carry over, as QSaveFile keeps them.
    const bool written = (!mode || ::fchmod(fd.get(), *mode & 0777) == 0) &&
                         writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!written || ::renameat(folder, temporary.constData(), folder, store.constData()) != 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return false;
    }
    return true;
}

// The folder of the store, made when missing and opened as a folder of its own: a link there
// is refused. The folders above it are the user's (a configuration home may well be a link).
Descriptor openStoreFolder(const QString& folderName) {
    const QFileInfo folder(folderName);
    if (!QDir().mkpath(folder.path()))
        return Descriptor();
    const QByteArray path = QFile::encodeName(folderName);
    if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST)
        return Descriptor();
    return Descriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Whether the folder's name still leads to the folder opened, with no link on the way.
bool stillTheFolder(int folder, const QString& folderName) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(folder, &opened) == 0 &&
           ::lstat(QFile::encodeName(folderName).constData(), &named) == 0 &&
           S_ISDIR(named.st_mode) && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

QString NotesSetting::key() {
    return QStringLiteral("Options/Show Tips at Startup");
}

QString NotesSetting::fileName() {
#if !defined(Q_OS_DARWIN)
    return QDir::cleanPath(configHome() + u'/' + Organisation + u'/' + Application +
                           QStringLiteral(".conf"));
#else
    return QSettings(QSettings::IniFormat, QSettings::UserScope, Organisation, Application)
        .fileName();
#endif
}

void NotesSetting::setLockPatience(std::chrono::milliseconds patience) {
    lockPatience = patience;
}

// The store is read by its file name alone, links followed: the user scope of QSettings would
// also open the fallback files beside it and in the system's folders.
QString NotesSetting::read() {
    const Contents store = readFile(AT_FDCWD, QFile::encodeName(fileName()), 0);
    if (store.found != Found::Bytes || store.bytes.isEmpty())
        return textOf(QVariant());
    PrivateCopy copy(store.bytes);
    if (copy.settings())
        return textOf(copy.settings()->value(key()));
    // No private folder to be had: the store itself, checked above, is parsed.
    return textOf(QSettings(fileName(), QSettings::IniFormat).value(key()));
}

bool NotesSetting::write(const QString& text) {
    const QString name = fileName();
    const QString folderName = QFileInfo(name).path();
    const QByteArray store = QFile::encodeName(QFileInfo(name).fileName());
    const Descriptor folder = openStoreFolder(folderName);
    if (!folder.valid())
        return false;

    QLockFile lock(name + QStringLiteral(".lock"));
    if (!takeLock(lock, folder.get(), lock.fileName()) || !stillTheFolder(folder.get(), folderName))
        return false;
    removeLeftovers(folder.get(), store);

    // A link as the store is refused; so is a store that cannot be read or parsed, since
    // rewriting it would lose what it holds.
    const Contents old = readFile(folder.get(), store, O_NOFOLLOW);
    if (old.found == Found::Unusable)
        return false;
    PrivateCopy copy(old.bytes);
    QSettings* settings = copy.settings();
    if (!settings)
        return false;
    // Sections are parsed when first used; asking for every key parses them all.
    settings->allKeys();
    if (settings->status() != QSettings::NoError)
        return false;
    settings->setValue(key(), text);
    const std::optional<QByteArray> bytes = copy.synced();
    if (!bytes || bytes->size() > StoreCap)
        return false;
    return replaceStore(folder.get(), store, *bytes,
                        old.found == Found::Bytes ? std::optional<mode_t>(old.mode) : std::nullopt);
}

} // namespace velmora

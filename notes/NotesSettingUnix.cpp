// The setting in an INI file of the user's configuration folder, as QSettings writes it. The
// store is read here, bounded, and QSettings parses a private copy of it: on the store itself
// it would read without bound and keep what it parsed while the size and time stamp stay.
// A write merges into that copy and renames it into place, under QSettings' own lock.
#include "notes/NotesSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// Far above any store this program writes (a few dozen bytes).
constexpr qint64 StoreCap = 1 << 20;
std::chrono::milliseconds lockPatience = std::chrono::seconds(1);

// The bytes of the regular file at `name`, empty when nothing is there; nothing when it is
// anything else, cannot be read, or holds more than the cap, whatever its size says (a /proc
// file says 0). The open does not wait: a FIFO would hold it until a writer came.
std::optional<QByteArray> readStore(const QString& name, int flags = 0) {
    const int fd = ::open(QFile::encodeName(name).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags);
    if (fd < 0)
        return errno == ENOENT ? std::optional(QByteArray()) : std::nullopt;
    QFile file;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(StoreCap + 1);
    if (bytes.size() > StoreCap)
        std::fprintf(stderr,
                     "velmora: the settings file %s holds more than 1 MiB; it is not used\n",
                     QFile::encodeName(name).constData());
    if (bytes.size() > StoreCap || file.error() != QFile::NoError)
        return std::nullopt;
    return bytes;
}

// QSettings on a copy of the store's bytes in a private folder, a new file each time.
class PrivateCopy {
public:
    explicit PrivateCopy(const QByteArray& bytes) {
        QFile file(dir_.filePath(QStringLiteral("store.ini")));
        if (dir_.isValid() && file.open(QIODevice::WriteOnly) &&
            file.write(bytes) == bytes.size() && file.flush())
            settings_.emplace(file.fileName(), QSettings::IniFormat);
    }
    // Null when no copy could be made.
    QSettings* settings() { return settings_ ? &*settings_ : nullptr; }

private:
    QTemporaryDir dir_;
    std::optional<QSettings> settings_;
};

// The folder of the user's configuration files: XDG_CONFIG_HOME when it is an absolute path,
// else ~/.config. The XDG rules have a relative path ignored, not taken against the working
// folder as QSettings would take it.
QString configHome() {
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString NotesSetting::key() {
    return QStringLiteral("Options/Show Tips at Startup");
}

QString NotesSetting::fileName() {
    return QDir::cleanPath(configHome() + QStringLiteral("/Velmora/Velmora.conf"));
}

void NotesSetting::setLockPatience(std::chrono::milliseconds patience) {
    lockPatience = patience;
}

// Read by its file name alone, a link followed: the user scope of QSettings would also open
// the fallback files beside it and in the system's folders.
QString NotesSetting::read() {
    const std::optional<QByteArray> bytes = readStore(fileName());
    if (!bytes || bytes->isEmpty())
        return textOf(QVariant());
    PrivateCopy copy(*bytes);
    if (copy.settings())
        return textOf(copy.settings()->value(key()));
    // No private folder to be had: the store itself, checked above, is parsed.
    return textOf(QSettings(fileName(), QSettings::IniFormat).value(key()));
}

bool NotesSetting::write(const QString& text) {
    const QString name = fileName();
    const QFileInfo store(name);
    // A link in the store's place or its folder's refuses the write: the link stays, and
    // nothing is made through it. The folders above are the user's (links are common there).
    if (!QDir().mkpath(store.path()) || QFileInfo(store.path()).isSymLink() || store.isSymLink())
        return false;
    // QSettings' own lock file, so that every writer of the store excludes the others. QLockFile
    // would read a lock, or its guard, through a link, and wait for ever on a FIFO.
    QLockFile lock(name + QStringLiteral(".lock"));
    for (const QString& entry : {lock.fileName(), lock.fileName() + QStringLiteral(".rmlock")}) {
        const QFileInfo info(entry);
        if (info.isSymLink() || (info.exists() && !info.isFile()))
            return false;
    }
    // QLockFile takes over at once the lock of a writer on this machine that died, and never
    // breaks one that lives. A lock naming no writer to check (unfilled, or another machine's)
    // is taken over once it is older than the patience; the wait ends one look beyond it.
    QString host;
    const bool checkable = lock.getLockInfo(nullptr, &host, nullptr) &&
                           (host.isEmpty() || host == QSysInfo::machineHostName());
    lock.setStaleLockTime(checkable ? std::chrono::milliseconds(0) : lockPatience);
    if (!lock.tryLock(lockPatience + std::chrono::milliseconds(20)))
        return false;

    // The temporary files of writes killed before their rename, which hold the lock while the
    // files exist: the store's name, a dot and six letters, as QSaveFile and QTemporaryFile
    // name them.
    QDir folder(store.path());
    for (const QString& left :
         folder.entryList({store.fileName() + QStringLiteral(".??????")},
                          QDir::Files | QDir::NoSymLinks | QDir::CaseSensitive))
        if (std::all_of(left.end() - 6, left.end(),
                        [](QChar c) { return c.unicode() < 128 && c.isLetter(); }))
            folder.remove(left);

    // A store that cannot be read or parsed is not rewritten: that would lose what it holds.
    const std::optional<QByteArray> old = readStore(name, O_NOFOLLOW);
    if (!old)
        return false;
    PrivateCopy copy(*old);
    QSettings* settings = copy.settings();
    // Sections are parsed when first used; asking for every key parses them all.
    if (!settings || (settings->allKeys(), settings->status() != QSettings::NoError))
        return false;
    settings->setValue(key(), text);
    settings->sync();
    QFile merged(settings->fileName());
    if (settings->status() != QSettings::NoError || !merged.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = merged.read(StoreCap + 1);
    if (bytes.isEmpty() || bytes.size() > StoreCap)
        return false;
    // A new file beside the store, synced, then renamed over it: the rename replaces the
    // folder's entry, never what a link there leads to. The store's permissions carry over; a
    // new store is the user's alone.
    const QByteArray path = QFile::encodeName(name);
    QTemporaryFile replacement(name + QStringLiteral(".XXXXXX"));
    struct stat status {};
    if (!replacement.open() ||
        (::lstat(path.constData(), &status) == 0 &&
         ::fchmod(replacement.handle(), status.st_mode & 07777) != 0) ||
        replacement.write(bytes) != bytes.size() || !replacement.flush() ||
        ::fsync(replacement.handle()) != 0 ||
        ::rename(QFile::encodeName(replacement.fileName()).constData(), path.constData()) != 0)
        return false;
    replacement.setAutoRemove(false);
    return true;
}

} // namespace velmora

#include "notes/TipSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmora {

namespace {

const QString Organisation = QStringLiteral("Velmora");
const QString Application = QStringLiteral("Velmora");
const QString Key = QStringLiteral("Options/Show Tips at Startup");

// Far above any store this program writes (a few dozen bytes).
constexpr qint64 StoreCap = 1 << 20;

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

enum class Kind { Missing, Readable, Unreadable };

// What stands at a path, links followed. QSettings and its lock file open files blocking and
// read them whole: a FIFO would keep them waiting for ever, a device or a huge file would
// fill memory. Anything but a regular file within the cap counts as a store that cannot be
// read, and so does a link to nothing.
Kind kindOf(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return info.isSymLink() ? Kind::Unreadable : Kind::Missing;
    return info.isFile() && info.size() <= StoreCap ? Kind::Readable : Kind::Unreadable;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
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

// True when the store does not exist yet, or exists and parses cleanly. QSettings keeps
// parsed files cached for the process and then no longer reports a damaged file, so a
// private copy is parsed afresh.
bool storeIsIntact(const QString& fileName) {
    switch (kindOf(fileName)) {
    case Kind::Missing:
        return true;
    case Kind::Unreadable:
        return false;
    case Kind::Readable:
        break;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

    const QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString copyName = dir.filePath(QStringLiteral("store.ini"));
    QFile copy(copyName);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
        return false;
    copy.close();
    // Sections are parsed when first used; asking for every key parses them all.
    const QSettings probe(copyName, QSettings::IniFormat);
    probe.allKeys();
    return probe.status() == QSettings::NoError;
}

} // namespace

QString TipSettings::fileName() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return QDir::cleanPath(configHome() + u'/' + Organisation + u'/' + Application +
                           QStringLiteral(".conf"));
#else
    return QSettings(QSettings::IniFormat, QSettings::UserScope, Organisation, Application)
        .fileName();
#endif
}

// The store is opened by its file name alone: the user scope would also open the fallback
// files beside it and in the system's folders, each a file that could stall the read.
QString TipSettings::read() {
    const QString name = fileName();
    if (kindOf(name) == Kind::Unreadable)
        return QStringLiteral("1");
    const QSettings settings(name, QSettings::IniFormat);
    const QVariant value = settings.value(Key);
    if (!value.isValid())
        return QStringLiteral("1");
    // A value that is not a text (a list, say) reads as empty text.
    return value.toString();
}

bool TipSettings::write(const QString& text) {
    const QString name = fileName();
    if (!storeIsIntact(name) || kindOf(name + QStringLiteral(".lock")) == Kind::Unreadable)
        return false;
    QSettings settings(name, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    const QVariant old = settings.value(Key);
    settings.setValue(Key, text);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // The file kept its old content. QSettings keeps the unsaved value for the process and
    // would store it at its next sync; the old value in its place keeps the two alike.
    if (old.isValid())
        settings.setValue(Key, old);
    else
        settings.remove(Key);
    return false;
}

bool TipSettings::showsTips(QStringView stored) {
    qsizetype begin = 0;
    qsizetype end = stored.size();
    while (begin < end && isBlank(stored[begin]))
        ++begin;
    while (end > begin && isBlank(stored[end - 1]))
        --end;
    if (begin < end && (stored[begin] == u'-' || stored[begin] == u'+'))
        ++begin;
    if (begin == end)
        return true;
    for (qsizetype i = begin; i < end; ++i)
        if (stored[i] != u'0')
            return true;
    return false;
}

} // namespace velmora

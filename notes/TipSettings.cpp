#include "TipSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmora {

namespace {

const QString Organisation = QStringLiteral("Velmora");
const QString Application = QStringLiteral("Velmora");
const QString Key = QStringLiteral("Options/Show Tips at Startup");

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// True when the store does not exist yet, or exists and parses cleanly. QSettings keeps
// parsed files cached for the process and then no longer reports a damaged file, so a
// private copy is parsed afresh.
bool storeIsIntact(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return !info.isSymLink();
    if (!info.isFile())
        return false;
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

QSettings::Format TipSettings::format() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The native format here is the INI file ~/.config/Velmora/Velmora.conf.
    return QSettings::NativeFormat;
#else
    return QSettings::IniFormat;
#endif
}

QString TipSettings::fileName() {
    return QSettings(format(), QSettings::UserScope, Organisation, Application).fileName();
}

QString TipSettings::read() {
    const QSettings settings(format(), QSettings::UserScope, Organisation, Application);
    const QVariant value = settings.value(Key);
    if (!value.isValid())
        return QStringLiteral("1");
    // A value that is not a text (a list, say) reads as empty text.
    return value.toString();
}

bool TipSettings::write(const QString& text) {
    if (!storeIsIntact(fileName()))
        return false;
    QSettings settings(format(), QSettings::UserScope, Organisation, Application);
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

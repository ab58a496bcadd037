// The setting in the registry, where the design's platform keeps it: the string value
// "Show Tips at Startup" of HKEY_CURRENT_USER\Software\Velmora\Velmora\Options.
#include "notes/NotesSetting.h"

#include <QSettings>

namespace velmora {

namespace {

// QSettings opens the first key of its path for writing, and makes it when it is missing,
// even to read a value. Opened at Software, which every profile has, a read makes no key;
// a write makes Velmora\Velmora\Options as it needs them.
const QString Base = QStringLiteral("HKEY_CURRENT_USER\\Software");

} // namespace

QString NotesSetting::key() {
    return QStringLiteral("Velmora/Velmora/Options/Show Tips at Startup");
}

QString NotesSetting::fileName() {
    return QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Velmora\\Velmora");
}

// The registry has no lock files.
void NotesSetting::setLockPatience(std::chrono::milliseconds) {}

QString NotesSetting::read() {
    const QSettings settings(Base, QSettings::NativeFormat);
    return textOf(settings.value(key()));
}

// QSettings writes a text as REG_SZ at once; when the registry refuses it, nothing is
// written and the status tells.
bool NotesSetting::write(const QString& text) {
    QSettings settings(Base, QSettings::NativeFormat);
    settings.setValue(key(), text);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace velmora

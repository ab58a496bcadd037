#pragma once

#include <QSettings>
#include <QString>
#include <QStringView>

namespace velmora {

// The per-user setting "Show Tips at Startup" (application "Velmora", section "Options") in
// the user's settings store, an INI file: on Linux $XDG_CONFIG_HOME/Velmora/Velmora.conf, or
// ~/.config/Velmora/Velmora.conf when XDG_CONFIG_HOME is unset, empty or relative. A store
// that is not a regular file (a FIFO, a device, a folder) or is larger than 1 MiB counts as
// one that cannot be read.
class TipSettings {
public:
    // The stored text, or "1" when nothing is stored or the store cannot be read. Reading
    // stores nothing.
    static QString read();
    // Stores the text in place of any earlier value and syncs at once. False when it could
    // not be stored; the stored value then stays as it was. A store that cannot be read or
    // parsed is left untouched, since rewriting it would lose what it holds.
    static bool write(const QString& text);

    // Whether a stored text lets the notes dialog show: every text but the whole number 0,
    // blanks around it allowed ("0", " 0 ", "00", "-0"). Letters, empty text, fractions and
    // numbers beyond the 32-bit range all show the dialog.
    static bool showsTips(QStringView stored);

    // Where the store is kept.
    static QString fileName();
};

} // namespace velmora

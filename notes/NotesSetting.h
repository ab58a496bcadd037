#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <chrono>

namespace velmora {

// The per-user setting "Show Tips at Startup" (application "Velmora", section "Options").
// On Windows it is the string value "Show Tips at Startup" of the registry key
// HKEY_CURRENT_USER\Software\Velmora\Velmora\Options (NotesSettingWindows.cpp). Elsewhere it is
// an INI file (NotesSettingUnix.cpp): on Linux $XDG_CONFIG_HOME/Velmora/Velmora.conf, or
// ~/.config/Velmora/Velmora.conf when XDG_CONFIG_HOME is unset, empty or relative. A file
// store that is not a regular file (a FIFO, a device, a folder) or holds more than 1 MiB
// counts as one that cannot be read; one beyond 1 MiB is named in a line on standard error.
class NotesSetting {
public:
    // The stored text, or "1" when nothing is stored or the store cannot be read. Reading
    // stores nothing.
    static QString read();
    // Stores the text in place of any earlier value and syncs at once. False when it could
    // not be stored; the stored value then stays as it was. A store that cannot be read or
    // parsed is left untouched, since rewriting it would lose what it holds, and so is a
    // store file or folder that is a symbolic link.
    static bool write(const QString& text);

    // Whether a stored text lets the notes dialog show: every text but the whole number 0,
    // blanks around it allowed ("0", " 0 ", "00", "-0"). Letters, empty text, fractions and
    // numbers beyond the 32-bit range all show the dialog.
    static bool showsNotes(QStringView stored);

    // Where the store is kept: a file, or on Windows the registry key as QSettings names it.
    static QString fileName();

    // How long a write waits at most (and one poll of 20 ms) for another writer's lock on a
    // file store, 1 s unless set; a lock that names no writer this machine can check counts
    // as left by a killed one once it is that old.
    static void setLockPatience(std::chrono::milliseconds patience);

private:
    // Where the value stands inside the store opened at fileName().
    static QString key();
    // What a value read from the store gives: "1" for none, other kinds as empty text.
    static QString textOf(const QVariant& value);
};

} // namespace velmora

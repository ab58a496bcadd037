#pragma once

#include "forms/RunTime.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedSystemQueries.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

// A new run of the program for the notes dialog: a scripted machine, a settings store of its own
// (XDG_CONFIG_HOME) and a program folder of its own, which holds the notes file.
struct NotesDialogRun {
    // Destroyed in reverse: the run's forms go before the folders they read from.
    QTemporaryDir home;
    QTemporaryDir program;
    ScopedScriptedQueries queries;
    RunFixture run;

    NotesDialogRun() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        RunTime::setProgramFolder(QDir::toNativeSeparators(program.path()));
    }
    NotesDialogRun(const NotesDialogRun&) = delete;
    NotesDialogRun& operator=(const NotesDialogRun&) = delete;

    bool isValid() const { return home.isValid() && program.isValid(); }
    QString notesPath() const { return program.filePath(QStringLiteral("TIPOFDAY.TXT")); }
    QString storeFolder() const { return home.filePath(QStringLiteral("Velmora")); }
    // Spelled out rather than asked of QSettings, which would read the file and keep it.
    QString storeFile() const { return home.filePath(QStringLiteral("Velmora/Velmora.conf")); }
};

} // namespace velmora::test

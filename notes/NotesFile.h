#pragma once

#include "notes/NoteList.h"

#include <QString>

namespace velmora {

// The notes file "TIPOFDAY.TXT": finding it and reading its notes.
namespace NotesFile {

// The file's name in the program's folder.
inline constexpr const char* FileName = "TIPOFDAY.TXT";

// True when the path names an ordinary file: it exists, is a regular file (links followed)
// and is not hidden (on Linux its name does not start with "."; on Windows it has neither the
// Hidden nor the System attribute). Folders, FIFOs and devices do not match. Nothing is opened.
bool isOrdinaryFile(const QString& path);

// Appends the notes of the ordinary file at the path to the list, its bytes read no further
// than the size the file had when it was opened (a file that grows meanwhile is read to that
// size). False, the list as it was, when the lookup finds no ordinary file or the open or a
// read fails. Throws std::bad_alloc when the bytes do not fit in memory.
bool appendTo(NoteList& list, const QString& path);

} // namespace NotesFile
} // namespace velmora

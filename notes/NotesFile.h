#pragma once

#include "notes/NoteList.h"

#include <QString>
#include <limits>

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
// read fails. Throws std::bad_alloc when the bytes do not fit in memory or the list would
// take more than `budget` bytes; a file larger than the budget is not read at all.
bool appendTo(NoteList& list, const QString& path,
              qsizetype budget = std::numeric_limits<qsizetype>::max());

// The bytes the notes may take: the memory the program may still use, as the system queries
// tell it (available memory, which a control group's limit bounds, and the address space
// left), less what the rest of the run needs. Unbounded where neither is known.
qsizetype memoryBudget();

} // namespace NotesFile
} // namespace velmora

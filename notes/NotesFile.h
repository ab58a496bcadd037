#pragma once

#include "notes/NoteList.h"
#include "runtime/LargeBytes.h"

#include <QString>
#include <functional>
#include <optional>

namespace velmora {

// The notes file "TIPOFDAY.TXT": finding it and reading its bytes.
namespace NotesFile {

// The file's name in the program's folder.
inline constexpr const char* FileName = "TIPOFDAY.TXT";

// True when the path names an ordinary file: it exists, is a regular file (links followed)
// and is not hidden (on Linux its name does not start with "."). Folders, FIFOs and devices
// do not match. Nothing is opened.
bool isOrdinaryFile(const QString& path);

// The bytes of the ordinary file at the path; nothing when the lookup finds no ordinary file
// or the open or a read fails. They are read into one buffer with room for the file's size, so
// that no other copy of them is made, a piece of at most PieceBytes at a time. With `marks`
// (started from marksAfter() of the list the bytes are for), the end marks of the bytes are
// found too, each piece's while it is still in the processor's cache. A file of several
// megabytes is read in parts at once, on threads of their own; one that comes up shorter
// than its size gives the bytes up to where its first short part ended. Throws std::bad_alloc
// when the bytes or their marks do not fit in memory.
std::optional<LargeBytes> readBytes(const QString& path, NoteList::Marks* marks = nullptr);

inline constexpr qsizetype PieceBytes = 256 * 1024;

// For tests: runs with the size in bytes of each buffer that readBytes is about to take; a probe
// that throws std::bad_alloc stands for memory running out at that buffer. An empty probe (the
// default) does nothing.
void setAllocationProbe(std::function<void(qsizetype bytes)> probe);

// For tests: reads every file of more than `bytes` bytes in parts of that many (the last may
// be shorter); 0, the default, leaves the parts to the file's size and the processors.
void setPartBytes(qsizetype bytes);

} // namespace NotesFile
} // namespace velmora

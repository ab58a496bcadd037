#pragma once

#include "LargeBytes.h"

#include <QByteArrayView>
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

// The bytes a read gave, shown to its caller as they come.
using PieceSeen = std::function<void(QByteArrayView piece)>;

// The bytes of the ordinary file at the path; nothing when the lookup finds no ordinary file
// or the open or a read fails. They are read into one buffer with room for the file's size, so
// that no other copy of them is made, a piece of at most PieceBytes at a time, each shown to
// `seen` (when given) while it is still in the processor's cache. Throws std::bad_alloc when
// they do not fit in memory, and passes on what `seen` throws.
std::optional<LargeBytes> readBytes(const QString& path, const PieceSeen& seen = {});

inline constexpr qsizetype PieceBytes = 256 * 1024;

// For tests: runs with the size in bytes of each buffer that readBytes is about to take; a probe
// that throws std::bad_alloc stands for memory running out at that buffer. An empty probe (the
// default) does nothing.
void setAllocationProbe(std::function<void(qsizetype bytes)> probe);

} // namespace NotesFile
} // namespace velmora

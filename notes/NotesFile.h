#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

// The notes file "TIPOFDAY.TXT": finding it, reading it and turning its bytes into text.
namespace NotesFile {

// The file's name in the program's folder.
inline constexpr const char* FileName = "TIPOFDAY.TXT";

// True when the path names an ordinary file: it exists, is a regular file (links followed)
// and is not hidden (on Linux its name does not start with "."). Folders, FIFOs and devices
// do not match. Nothing is opened.
bool isOrdinaryFile(const QString& path);

// The text of the ordinary file at the path in the system's code page, as CodePage::decode
// gives it for the file's bytes; nothing when the lookup finds no ordinary file or the open or a
// read fails. The file is read in pieces, each decoded into the one text as it comes, so that no
// copy of its whole bytes is ever kept beside the text. Throws std::bad_alloc when the text
// does not fit in memory.
std::optional<QString> readText(const QString& path);

// The bytes of a piece that readText reads at a time.
inline constexpr qsizetype PieceBytes = 256 * 1024;

// For tests: runs with the size in bytes of each buffer that readText is about to take; a probe
// that throws std::bad_alloc stands for memory running out at that buffer. An empty probe (the
// default) does nothing.
void setAllocationProbe(std::function<void(qsizetype bytes)> probe);

} // namespace NotesFile
} // namespace velmora

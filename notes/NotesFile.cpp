#include "notes/NotesFile.h"

#include "system/core/SystemQueries.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velmora::NotesFile {

qsizetype memoryBudget() {
    MEMORYSTATUS memory{};
    memory.dwLength = 32;
    sys().GlobalMemoryStatus(&memory);
    std::uint64_t room = std::numeric_limits<qsizetype>::max();
    // A reading the system could not give (a total of 0) bounds nothing.
    if (memory.dwTotalPhys > 0)
        room = std::min(room, memory.dwAvailPhys);
    if (memory.dwTotalVirtual > 0)
        room = std::min(room, memory.dwAvailVirtual);
    // What the dialog and the statistics window take after the notes are in.
    constexpr std::uint64_t Kept = 64 << 20;
    return static_cast<qsizetype>(room > Kept ? room - Kept : 0);
}

} // namespace velmora::NotesFile

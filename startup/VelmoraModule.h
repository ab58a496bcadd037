#pragma once

#include "system/core/SystemQueries.h"

#include <QString>
#include <cstdint>

namespace velmora {

struct UserNameReading {
    bool found = false;
    QString name; // meaningful only when found
};

// The start-up module: the start-up routine, the one rule for reading the user's name,
// and the program-wide variables.
namespace VelmoraModule {

// Reads the user's name, shows the splash and writes the licensee line into it.
void Main();
// Asks GetUserNameA with a buffer of 200 NULs and the size 199, and cuts the name at the
// first NUL within the size the call reports; with no NUL there, no name is found.
UserNameReading ReadUserName();

// The disk counters, kept from one press of the statistics button to the next.
inline std::int32_t SectorsPerCluster = 0;
inline std::int32_t BytesPerSector = 0;
inline std::int32_t NumberOfFreeClusters = 0;
inline std::int32_t TotalNumberOfClusters = 0;
// The byte query's amounts, kept the same way, and whether the last disk query that answered
// was the byte query (else the cluster query).
inline std::uint64_t FreeBytesAvailableToCaller = 0;
inline std::uint64_t TotalNumberOfBytes = 0;
inline std::uint64_t TotalNumberOfFreeBytes = 0;
inline bool DiskReadInBytes = false;
// Refilled by every reading of the processor class.
inline SYSTEM_INFO SysInfo{};

// Back to their start values (tests start each case from a new run).
void resetVariables();

} // namespace VelmoraModule

} // namespace velmora

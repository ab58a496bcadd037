#pragma once

#include <QtGlobal>

namespace velmora {

// Asks the system to back the whole pages of a large buffer that has not been written yet with
// large pages, where it has them: a buffer of tens of megabytes then costs a few page faults
// instead of thousands when it is first written. Only a hint: it never fails, and buffers of
// less than a few megabytes, or systems without large pages, are left as they are.
void adviseLargePages(void* data, qsizetype bytes);

} // namespace velmora

#include "LargePages.h"

namespace velmora {

void adviseLargePages(void*, qsizetype) {}

} // namespace velmora

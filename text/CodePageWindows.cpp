#include "text/SystemCodePage.h"

namespace velmora {

std::string systemCodePageName() {
    // The A functions answer in the ANSI code page, which Qt's own 8-bit conversion uses.
    return {};
}

} // namespace velmora

// The drive-root rule on any folder text: the root is never empty, always ends in "\",
// and is at most three characters long.
#include "system/core/DriveRoot.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string folder(reinterpret_cast<const char*>(data), size);
    const std::string root = velmora::driveRootOf(folder);
    if (root.empty() || root.back() != '\\' || root.size() > 3)
        std::abort();
    return 0;
}

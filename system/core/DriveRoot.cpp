/*
 * Derives the root from the text alone, without asking the disk.
 */
#include "system/core/DriveRoot.h"

namespace velmora {

std::string driveRootOf(const std::string& folder) {
    std::string root = folder.substr(0, 2);
    if (const auto space = root.find(' '); space != std::string::npos)
        root.erase(space);
    // An empty folder, or one that starts with a space, ends up as "\".
    if (root.empty() || root.back() != '\\')
        root += '\\';
    return root;
}

} // namespace velmora

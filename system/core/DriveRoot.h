#pragma once

#include <string>

namespace velmora {

// The drive root of a folder text in Windows form ("C:\TOOLS" gives "C:\", "\\server\x"
// gives "\\"): its first two characters, cut before a space, with "\" added unless it
// already ends in one.
std::string driveRootOf(const std::string& folder);

} // namespace velmora

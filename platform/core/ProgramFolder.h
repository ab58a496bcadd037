#pragma once

#include <string>

namespace velmora {

// The folder that holds the program file, in the platform's native form, links resolved and
// with no separator at the end except at a root: "C:\TOOLS" or "C:\" on Windows (in the
// system's ANSI code page), "/opt/velmora" or "/" on Linux. Defined by the backend the build
// picked, so that it needs no window run time.
std::string nativeProgramFolder();

} // namespace velmora

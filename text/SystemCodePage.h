#pragma once

#include <string>

namespace velmora {

// The name of the system's code page, in which the system queries' texts and the notes file
// are written: on Linux the codeset of the locale the program runs in ("UTF-8", "ISO-8859-1"),
// "UTF-8" in the C locale; empty where the platform's own 8-bit conversion is the code page
// (Windows: the ANSI code page). Defined by the backend the build picked.
std::string systemCodePageName();

} // namespace velmora

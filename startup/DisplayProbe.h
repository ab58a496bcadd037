#pragma once

#include "startup/CommandLine.h"

#include <string>

namespace velmora {

// Where the readings printed on a command line find a display: none, so that the program
// reads without one; the window system Qt picks by itself; or the one named, when only that
// one answers.
struct DisplayReach {
    bool reachable = false;
    // The platform to ask Qt for; empty for Qt's own choice.
    std::string platform;
};

// Asks the displays the command line and the environment name (X11's DISPLAY or -display,
// Wayland's WAYLAND_DISPLAY, a platform named by QT_QPA_PLATFORM or -platform) whether they
// answer, without the toolkit, which ends the process where its window system fails. A
// platform other than X11 or Wayland is taken as it is named.
DisplayReach reachDisplay(const CommandLine& line);

} // namespace velmora

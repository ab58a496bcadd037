#pragma once

#include "startup/CommandLine.h"

#include <memory>
#include <string>

namespace velmora {

// Where the readings printed on a command line find a display: none, so that the program
// reads without one; the window system Qt picks by itself; or the one named, when only that
// one answers.
struct DisplayReach {
    bool reachable = false;
    // The platform to ask Qt for; empty for Qt's own choice.
    std::string platform;
    // The probe's connection, held until the toolkit has made its own: an X server with no
    // other client (Xvfb in a script) resets when its last one goes, and would refuse the
    // toolkit while it does.
    std::shared_ptr<void> held;
};

// Asks the displays the command line and the environment name (X11's DISPLAY or -display,
// Wayland's WAYLAND_DISPLAY, a platform named by QT_QPA_PLATFORM or -platform) whether they
// answer, without the toolkit, which ends the process where its window system fails. A
// platform other than X11 or Wayland is taken as it is named.
DisplayReach reachDisplay(const CommandLine& line);

} // namespace velmora

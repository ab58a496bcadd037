#pragma once

namespace velmora {

// Whether the program can open its windows: a display is set (X11 or Wayland) or a platform
// was asked for (QT_QPA_PLATFORM or -platform).
bool graphicalSessionAvailable(int argc, char** argv);

} // namespace velmora

#pragma once

namespace velmora {

// From now on, gives each top-level window the program creates the window class of its
// desktop entry (QGuiApplication::desktopFileName), before the window is first shown, so that
// a desktop ties the running windows to their launcher and its StartupWMClass. On X11 that is
// the class half of WM_CLASS (Qt would put the application name there; the instance half
// stays Qt's, the program's file name). Wayland's app id Qt takes from the desktop file name
// itself, and other window systems have no such class: there this does nothing.
void nameWindowClasses();

} // namespace velmora

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Whether the program can open its windows: a display is set (X11 or Wayland) or a platform
// was asked for (QT_QPA_PLATFORM or -platform).
bool graphicalSessionAvailable(int argc, char** argv);

// Why the program cannot open its windows.
struct SessionFault {
    enum Kind {
        NoDisplay,                   // no display to open
        DisplayDoesNotAnswer,        // an X11 display named but not answering; detail: its name
        WaylandDisplayDoesNotAnswer, // detail: the Wayland display's name
        PluginMissing,               // the platform plugin asked for; detail: its name
        PluginFailed,                // found but not started, no more said; detail: its name
        TooFewColours,               // detail: the screen's colour bits
        NoThread,                    // Qt could not start a thread it would wait for
        Unknown,
    };
    Kind kind;
    std::string detail;
};

// The one line the program prints for a fault, its end of line included: the message of a
// missing graphical session, naming the reason; for a screen of too few colours or a thread
// refused, that alone. A name in it is cut to 64 bytes.
std::string sessionMessage(const SessionFault& fault);

// The fault that one of Qt's messages reports: Qt says why a platform failed only in these
// texts, and that it could not start a thread (of its event queue, its session bus or its
// painting) only in its critical message, after which it waits for that thread for ever.
// `waylandDisplay` is WAYLAND_DISPLAY's value, which Qt's message does not name.
std::optional<SessionFault> faultInQtMessage(std::string_view category, std::string_view text,
                                             std::string_view waylandDisplay);

// A screen the toolkit cannot draw on: one of 8 colour bits or fewer (a depth of 0 is not
// known, and no fault).
std::optional<SessionFault> faultOfScreen(int depth);

// While it lives, Qt's messages are held back and read for the reason its window system cannot
// be opened. When Qt gives up (its fatal message), the program prints the one line of that
// reason and leaves with status 1, so that a user reads what is true and not Qt's advice to
// reinstall. A thread Qt could not start ends the program at once, in its one line too. At its
// end the messages held back are passed on as Qt would have printed them.
class WindowSystemWatch {
public:
    WindowSystemWatch();
    ~WindowSystemWatch();
    WindowSystemWatch(const WindowSystemWatch&) = delete;
    WindowSystemWatch& operator=(const WindowSystemWatch&) = delete;
    // Forgets the messages held back: the program is leaving with its own line.
    void dropHeld();
};

} // namespace velmora

#include "startup/DisplayProbe.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace velmora {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool x11Answers(const std::string& display) {
    if (display.empty())
        return false;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// A Wayland display is a socket in the runtime folder, or at the path the name gives.
bool waylandAnswers(std::string name) {
    // A connection handed over by the compositor that started the program.
    if (!environment("WAYLAND_SOCKET").empty())
        return true;
    if (name.empty())
        name = "wayland-0";
    std::string path = name;
    if (name.front() != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    const bool answers =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return answers;
}

// Qt takes a list of platforms to try in turn ("wayland;xcb"), each with its options after
// a colon.
bool someAnswers(std::string_view platforms, const std::string& display) {
    while (!platforms.empty()) {
        const auto end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb"                 ? x11Answers(display)
            : name.starts_with("wayland") ? waylandAnswers(environment("WAYLAND_DISPLAY"))
                                          : !name.empty())
            return true;
        if (end == std::string_view::npos)
            break;
        platforms.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

DisplayReach reachDisplay(const CommandLine& line) {
    const std::string display = line.display.value_or(environment("DISPLAY"));
    const std::string asked = line.platform.value_or(environment("QT_QPA_PLATFORM"));
    if (!asked.empty())
        return {someAnswers(asked, display), {}};
    // Where X11 answers Qt picks for itself, as for the windows (in a Wayland session it tries
    // the compositor first, then X11); where only Wayland answers, it is asked for.
    if (x11Answers(display))
        return {true, {}};
    if (!environment("WAYLAND_DISPLAY").empty() && waylandAnswers(environment("WAYLAND_DISPLAY")))
        return {true, "wayland"};
    return {};
}

} // namespace velmora

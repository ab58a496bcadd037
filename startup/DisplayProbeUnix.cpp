#include "startup/DisplayProbe.h"

#include <cstdlib>
#include <cstring>
#include <memory>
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

// The connection to the X11 display when it answers, else none.
std::shared_ptr<void> x11Answers(const std::string& display) {
    if (display.empty())
        return {};
    std::shared_ptr<xcb_connection_t> connection(xcb_connect(display.c_str(), nullptr),
                                                 xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0)
        return {};
    return connection;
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
DisplayReach someAnswers(std::string_view platforms, const std::string& display) {
    while (!platforms.empty()) {
        const auto end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (auto held = x11Answers(display))
                return {true, {}, std::move(held)};
        } else if (name.starts_with("wayland") ? waylandAnswers(environment("WAYLAND_DISPLAY"))
                                               : !name.empty()) {
            return {true, {}, {}};
        }
        if (end == std::string_view::npos)
            break;
        platforms.remove_prefix(end + 1);
    }
    return {};
}

} // namespace

DisplayReach reachDisplay(const CommandLine& line) {
    const std::string display = line.display.value_or(environment("DISPLAY"));
    const std::string asked = line.platform.value_or(environment("QT_QPA_PLATFORM"));
    if (!asked.empty())
        return someAnswers(asked, display);
    // Where X11 answers Qt picks for itself, as for the windows (in a Wayland session it tries
    // the compositor first, then X11); where only Wayland answers, it is asked for.
    if (auto held = x11Answers(display))
        return {true, {}, std::move(held)};
    if (!environment("WAYLAND_DISPLAY").empty() && waylandAnswers(environment("WAYLAND_DISPLAY")))
        return {true, "wayland", {}};
    return {};
}

} // namespace velmora

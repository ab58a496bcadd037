#include "startup/GraphicalSession.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace velmora {

namespace {

// A variable that is set but empty counts as not set.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The first double-quoted name in a text, if any.
std::optional<std::string> quotedName(std::string_view text) {
    const auto open = text.find('"');
    if (open == std::string_view::npos)
        return std::nullopt;
    const auto close = text.find('"', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    // The quotes themselves are left out: in plugin "xcb" they stand at 7 and 11, so 3 characters
    // are taken from 8.
    return std::string(text.substr(open + 1, close - open - 1));
}

// A name as a line shows it: a display or plugin name may be as long as the environment allows.
// Cut between characters of UTF-8, with a mark that it was.
std::string shown(std::string_view name) {
    constexpr std::size_t Most = 64;
    if (name.size() <= Most)
        return std::string(name);
    std::size_t cut = Most;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(name.substr(0, cut)) + "...";
}

// Faults that name what went wrong come before those that only say that something did.
int rank(SessionFault::Kind kind) {
    switch (kind) {
    case SessionFault::NoThread:
        return -1;
    case SessionFault::DisplayDoesNotAnswer:
    case SessionFault::WaylandDisplayDoesNotAnswer:
    case SessionFault::PluginMissing:
    case SessionFault::TooFewColours:
        return 0;
    case SessionFault::NoDisplay:
        return 1;
    case SessionFault::PluginFailed:
        return 2;
    case SessionFault::Unknown:
        break;
    }
    return 3;
}

// A message Qt gave while the watch was on, kept to be passed on.
struct HeldMessage {
    // Owned copies, because the pointers in Qt's context need not outlive the handler call.
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

struct Watch {
    // The xcb plugin's event thread starts while the application is being made, and may give
    // messages of its own.
    std::mutex lock;
    QtMessageHandler previous = nullptr;
    QList<HeldMessage> held;
    std::optional<SessionFault> fault;
};

// A Qt message handler is a plain function with no user data, so its state has to be reachable
// from a static.
Watch& watch() {
    static Watch w;
    return w;
}

void watchMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Watch& w = watch();
    const std::lock_guard hold(w.lock);
    const QByteArray utf8 = text.toUtf8();
    const char* category = context.category != nullptr ? context.category : "";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (auto fault = faultInQtMessage(category, std::string_view(utf8.constData(), utf8.size()),
                                      wayland != nullptr ? wayland : "")) {
        if (!w.fault || rank(fault->kind) < rank(w.fault->kind))
            w.fault = std::move(fault);
    }
    if (type == QtFatalMsg || (w.fault && w.fault->kind == SessionFault::NoThread)) {
        std::fputs(
            sessionMessage(w.fault.value_or(SessionFault{SessionFault::Unknown, {}})).c_str(),
            stderr);
        std::_Exit(1);
    }
    w.held.append({type, context.file, context.line, context.function, category, text});
}

} // namespace

bool graphicalSessionAvailable(int argc, char** argv) {
    // Only whether a display is named is checked here; one that does not answer shows up later, in
    // Qt's messages.
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::string sessionMessage(const SessionFault& fault) {
    std::string reason;
    const std::string detail = shown(fault.detail);
    switch (fault.kind) {
    case SessionFault::NoDisplay:
        reason = "no X11 or Wayland display was found";
        break;
    case SessionFault::DisplayDoesNotAnswer:
        reason = "the X11 display " + detail + " does not answer";
        break;
    case SessionFault::WaylandDisplayDoesNotAnswer:
        reason = "the Wayland display " + detail + " does not answer";
        break;
    case SessionFault::PluginMissing:
        reason = "the platform plugin \"" + detail + "\" is not installed";
        break;
    case SessionFault::PluginFailed:
        reason = "the platform plugin \"" + detail + "\" could not be started";
        break;
    case SessionFault::TooFewColours:
        // A session is there; only its screen falls short.
        return "velmora: the screen's colour depth is " + detail + "; more than 8 is needed\n";
    case SessionFault::NoThread:
        return "velmora: the system would not start a thread\n";
    case SessionFault::Unknown:
        reason = "the window system could not be started";
        break;
    }
    return "velmora: needs a graphical session (" + reason + ")\n";
}

std::optional<SessionFault> faultInQtMessage(std::string_view category, std::string_view text,
                                             std::string_view waylandDisplay) {
    if (text.starts_with("QThread::start: Thread creation error"))
        return SessionFault{SessionFault::NoThread, {}};
    // "could not connect to display :1" (xcb), with nothing after it when DISPLAY is unset.
    constexpr std::string_view NoConnection = "could not connect to display";
    if (category == "qt.qpa.xcb" && text.starts_with(NoConnection)) {
        const std::string_view name = trimmed(text.substr(NoConnection.size()));
        if (name.empty())
            return SessionFault{SessionFault::NoDisplay, {}};
        return SessionFault{SessionFault::DisplayDoesNotAnswer, std::string(name)};
    }
    // "Failed to create wl_display (No such file or directory)": the display Qt was given.
    if (text.starts_with("Failed to create wl_display")) {
        const std::string_view name = trimmed(waylandDisplay);
        return SessionFault{SessionFault::WaylandDisplayDoesNotAnswer,
                            name.empty() ? std::string("wayland-0") : std::string(name)};
    }
    if (text.starts_with("Could not find the Qt platform plugin "))
        if (auto name = quotedName(text))
            return SessionFault{SessionFault::PluginMissing, *name};
    if (text.starts_with("Could not load the Qt platform plugin "))
        if (auto name = quotedName(text))
            return SessionFault{SessionFault::PluginFailed, *name};
    return std::nullopt;
}

std::optional<SessionFault> faultOfScreen(int depth) {
    // A depth of 8 is a fault, while 24 is none.
    if (depth <= 0 || depth > 8)
        return std::nullopt;
    return SessionFault{SessionFault::TooFewColours, std::to_string(depth)};
}

WindowSystemWatch::WindowSystemWatch() {
    // The state outlives each watch, so it is cleared first. Only one watch may live at a time: a
    // second would drop the first one's messages and save watchMessage as the previous handler.
    Watch& w = watch();
    const std::lock_guard hold(w.lock);
    w.held.clear();
    w.fault.reset();
    w.previous = qInstallMessageHandler(watchMessage);
}

void WindowSystemWatch::dropHeld() {
    const std::lock_guard hold(watch().lock);
    watch().held.clear();
}

WindowSystemWatch::~WindowSystemWatch() {
    QList<HeldMessage> held;
    {
        Watch& w = watch();
        const std::lock_guard hold(w.lock);
        // Must come before the replay: qt_message_output goes to the installed handler, and
        // watchMessage would only hold the messages again.
        qInstallMessageHandler(w.previous);
        held = std::exchange(w.held, {});
    }
    // Replayed in order of arrival and outside the lock, so that a thread still inside
    // watchMessage is not kept waiting by the printing.
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                         m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}

} // namespace velmora

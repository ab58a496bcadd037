#include "forms/QtDisplayFacts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <bit>
#include <cstdlib>
#include <utility>
#if defined(VELMORA_XCB)
#include <xcb/xcb.h>
#endif

namespace velmora {

namespace {

#if defined(VELMORA_XCB)
// The bits of a visual's red, green and blue masks.
std::optional<int> colourBitsOf(const xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem != 0;
         xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem != 0;
             xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == id)
                return std::popcount(visual.data->red_mask) +
                       std::popcount(visual.data->green_mask) +
                       std::popcount(visual.data->blue_mask);
        }
    }
    return std::nullopt;
}

// On X11 the colour bits are the bits of the red, green and blue masks of the root visual of
// the screen that holds the window (the first screen without one); nullopt on other platforms.
std::optional<int> x11ColourBits(std::uintptr_t windowId) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    // An X window stays on the screen it was made on: its answer is asked of the server once,
    // not at every press, which would wait for a round trip.
    static std::uintptr_t knownWindow = 0;
    static std::optional<int> known;
    if (windowId != 0 && windowId == knownWindow)
        return known;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* const connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return std::nullopt;
    xcb_window_t root = XCB_NONE;
    if (windowId != 0) {
        const auto cookie = xcb_get_geometry(connection, static_cast<xcb_drawable_t>(windowId));
        if (xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection, cookie, nullptr)) {
            root = reply->root;
            std::free(reply);
        }
    }
    const xcb_screen_t* screen = nullptr;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem != 0;
         xcb_screen_next(&it)) {
        if (screen == nullptr || it.data->root == root)
            screen = it.data;
        if (it.data->root == root)
            break;
    }
    const std::optional<int> bits =
        screen != nullptr ? colourBitsOf(screen, screen->root_visual) : std::nullopt;
    if (root != XCB_NONE) {
        knownWindow = windowId;
        known = bits;
    }
    return bits;
}
#else
std::optional<int> x11ColourBits(std::uintptr_t) {
    return std::nullopt;
}
#endif

// The application palette's role for a Win32 colour index.
std::optional<std::pair<QPalette::ColorGroup, QPalette::ColorRole>> paletteRoleOf(int index) {
    using P = QPalette;
    switch (index) {
    case 0: // COLOR_SCROLLBAR: the scroll-bar track
        return std::pair{P::Active, P::Midlight};
    case 2:  // COLOR_ACTIVECAPTION
    case 13: // COLOR_HIGHLIGHT
        return std::pair{P::Active, P::Highlight};
    case 3: // COLOR_INACTIVECAPTION
        return std::pair{P::Inactive, P::Highlight};
    case 4:  // COLOR_MENU
    case 15: // COLOR_BTNFACE
        return std::pair{P::Active, P::Button};
    case 5: // COLOR_WINDOW
        return std::pair{P::Active, P::Base};
    case 6:  // COLOR_WINDOWFRAME
    case 21: // COLOR_3DDKSHADOW
        return std::pair{P::Active, P::Shadow};
    case 7: // COLOR_MENUTEXT
    case 8: // COLOR_WINDOWTEXT
        return std::pair{P::Active, P::WindowText};
    case 9:  // COLOR_CAPTIONTEXT
    case 14: // COLOR_HIGHLIGHTTEXT
        return std::pair{P::Active, P::HighlightedText};
    case 12: // COLOR_APPWORKSPACE
        return std::pair{P::Active, P::Window};
    case 16: // COLOR_BTNSHADOW
        return std::pair{P::Active, P::Dark};
    case 17: // COLOR_GRAYTEXT
        return std::pair{P::Disabled, P::Text};
    case 18: // COLOR_BTNTEXT
        return std::pair{P::Active, P::ButtonText};
    case 19: // COLOR_INACTIVECAPTIONTEXT
        return std::pair{P::Inactive, P::HighlightedText};
    case 20: // COLOR_BTNHIGHLIGHT
        return std::pair{P::Active, P::Light};
    case 22: // COLOR_3DLIGHT
        return std::pair{P::Active, P::Midlight};
    case 23: // COLOR_INFOTEXT
        return std::pair{P::Active, P::ToolTipText};
    case 24: // COLOR_INFOBK
        return std::pair{P::Active, P::ToolTipBase};
    case 26: // COLOR_HOTLIGHT
        return std::pair{P::Active, P::Link};
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<int> QtDisplayFacts::screenColourBits(std::uintptr_t windowId) {
    if (!hasDisplay())
        return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QWindow* shown = nullptr;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // Only windows that already have a native window; winId() would create one.
        if (window->handle() != nullptr && window->winId() == windowId && window->screen()) {
            screen = window->screen();
            shown = window;
            break;
        }
    }
    if (screen == nullptr)
        return std::nullopt;
    if (const auto bits = x11ColourBits(shown != nullptr ? windowId : 0))
        return bits;
    // Elsewhere the depth tells, less an alpha channel: 32-bit screens have 24 colour bits.
    const int depth = screen->depth();
    return depth == 32 ? 24 : depth;
}

std::optional<std::uint32_t> QtDisplayFacts::sysColour(std::int32_t index) {
    const auto role = paletteRoleOf(index);
    if (!hasDisplay() || !role)
        return std::nullopt;
    const QColor colour = QGuiApplication::palette().color(role->first, role->second);
    return static_cast<std::uint32_t>(colour.rgb() & 0xFFFFFFu);
}

bool hasDisplay() {
    // qGuiApp is the application object cast, whatever its class.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void installQtDisplayFacts() {
    static QtDisplayFacts facts;
    setDisplayFacts(&facts);
}

} // namespace velmora

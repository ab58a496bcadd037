#include "startup/WindowClass.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <xcb/xcb.h>

namespace velmora {

namespace {

// The instance half of a window's WM_CLASS as Qt wrote it (up to its first NUL).
QByteArray instanceName(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    QByteArray instance;
    if (reply != nullptr) {
        const auto* value = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        instance = QByteArray(value, length);
        instance.truncate(instance.indexOf('\0') >= 0 ? instance.indexOf('\0') : length);
        std::free(reply);
    }
    return instance.isEmpty() ? QByteArray("velmora") : instance;
}

// Qt writes WM_CLASS when it creates a window's X11 window, before mapping it: the class is
// written again right after, while the window manager has not yet read it.
class WindowClassNamer : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::PlatformSurface ||
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() !=
                QPlatformSurfaceEvent::SurfaceCreated)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        // Asked on any platform, the interface is there; only X11's has a connection.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        if (window == nullptr || !window->isTopLevel() || connection == nullptr)
            return false;
        const QByteArray windowClass = QGuiApplication::desktopFileName().toUtf8();
        if (windowClass.isEmpty())
            return false;
        const auto id = static_cast<xcb_window_t>(window->winId());
        const QByteArray value = instanceName(connection, id) + '\0' + windowClass + '\0';
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()),
                            value.constData());
        return false;
    }
};

} // namespace

void nameWindowClasses() {
    static WindowClassNamer* namer = nullptr;
    if (namer != nullptr || qGuiApp == nullptr)
        return;
    namer = new WindowClassNamer;
    namer->setParent(qGuiApp);
    qGuiApp->installEventFilter(namer);
}

} // namespace velmora

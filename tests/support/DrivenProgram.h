#pragma once

#include "tests/support/XServer.h"

#include <QFileInfo>
#include <QMetaType>
#include <QProcessEnvironment>
#include <optional>

namespace velmora::test {

// Where the real program is run: on the offscreen platform, or on an X server of the test's own.
enum class Session { Offscreen, X11 };

// Preloads the session driver `driverFile` into the real program, which it takes to `stage`
// and does `action` there. The loader splits LD_PRELOAD at blanks, so the driver is named bare
// and found through LD_LIBRARY_PATH, which is split at colons only: a folder may have a space.
inline void preloadDriver(QProcessEnvironment& env, const QString& driverFile, const QString& stage,
                          const QString& action) {
    const QFileInfo driver(driverFile);
    const QString libraryPath = env.value("LD_LIBRARY_PATH");
    env.insert("LD_LIBRARY_PATH",
               driver.path() + (libraryPath.isEmpty() ? QString() : ':' + libraryPath));
    env.insert("LD_PRELOAD", driver.fileName());
    env.insert("VELMORA_DRIVER_STAGE", stage);
    env.insert("VELMORA_DRIVER_ACTION", action);
    // The driver is preloaded ahead of the sanitizer's runtime in the sanitizer build.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    env.remove("WAYLAND_DISPLAY");
}

// Puts the program on the offscreen platform, or on a new 24-bit X server kept in `server`;
// false when that server did not start.
inline bool placeOn(Session session, QProcessEnvironment& env, std::optional<XServer>& server) {
    if (session == Session::Offscreen) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        return true;
    }
    server.emplace(24);
    if (server->display().isEmpty())
        return false;
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", server->display());
    return true;
}

} // namespace velmora::test

Q_DECLARE_METATYPE(velmora::test::Session)

# What the scripts share: installing the Debian packages they need, and the release build.
# Sourced by the other scripts; safe to run again.

# Whether apt still has to learn the i386 architecture (the cross build's wine32).
needs_i386() {
    [ "$(dpkg --print-architecture)" = amd64 ] || return 1
    ! dpkg --print-foreign-architectures | grep -qx i386
}

install_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        # The lists share a few names; each is asked for once.
        case " ${missing[*]} " in *" $pkg "*) continue ;; esac
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local i386=no
    case " ${missing[*]} " in *" wine32 "*) needs_i386 && i386=yes ;; esac

    local root=(env DEBIAN_FRONTEND=noninteractive)
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            local command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
            [ $i386 = yes ] && command="dpkg --add-architecture i386 && $command"
            echo "velmora: missing packages: ${missing[*]}; run as root: $command" >&2
            exit 1
        fi
        root=(sudo "${root[@]}")
    fi
    echo "Installing: ${missing[*]}"
    [ $i386 = yes ] && "${root[@]}" dpkg --add-architecture i386
    "${root[@]}" apt-get update -qq
    "${root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The optimised build of the program and everything it installs, in build/release, with the
# hardening flags Debian builds its packages with (fortified functions, stack protector, full
# RELRO; the compiler makes PIE by default). Their path maps are left out: they name this
# folder, and a folder with a space in it would split the flags.
build_release() {
    local -x DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
    local cxxflags ldflags
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
        -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
    cmake --build build/release
}

# qt6-base-private-dev: the screen's native size; fonts-liberation2: the sans with Arial's
# metrics that the windows' fonts resolve to; libxcb1-dev (found with pkg-config): the X11
# window class and the screen's visual; libfontconfig-dev: the font configuration read ahead at
# start-up; dpkg-dev: dpkg-buildflags, Debian's hardening flags for the release build.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-private-dev libgl-dev
    libxcb1-dev libfontconfig-dev fonts-liberation2 dpkg-dev)
# Making the Debian package (dpkg-shlibdeps reads the program's libraries with file).
PACKAGE_PACKAGES=(dpkg-dev file)
# What the tests use besides the build: install checks, the Debian package, GoogleTest's
# sources (the programs of the pieces free of Qt), the locale sources a test compiles and the
# layout of the C++ files (clang-format).
TEST_PACKAGES=("${PACKAGE_PACKAGES[@]}" lintian desktop-file-utils appstream clang
    libclang-rt-14-dev clang-format locales xvfb xdotool openbox imagemagick x11-utils dbus
    at-spi2-core python3-pyatspi python3-xlib weston qt6-wayland googletest)
# The benchmark suite, which the test command builds too, and the X server it runs under.
BENCH_PACKAGES=(libbenchmark-dev xvfb openbox python3-xlib)

# The cross build for Windows and Wine to run its tests (wine32 is the i386 package).
CROSS_PACKAGES=(cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
    wine wine64 wine32)
# The program for Windows: wixl makes its installer, msitools reads one back (msiextract,
# msiinfo); the X server, window manager, xdotool, ImageMagick and python3-xlib drive and
# photograph its runs under Wine.
WINDOWS_PACKAGES=(wixl msitools xvfb xdotool openbox imagemagick python3-xlib)

# The Wine prefix that the test programs built for Windows share (build/wineprefix), with
# Wine's null display driver, so that their windows need no X server, and its server kept
# running until stop_test_wine, run on the way out. One script at a time holds it.
start_test_wine() {
    export WINEPREFIX="$PWD/build/wineprefix" WINEDEBUG=-all
    # No Mono or Gecko install dialogs when the prefix is made.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
    mkdir -p "$WINEPREFIX"
    exec {test_wine_lock}>"$WINEPREFIX.lock"
    if ! flock -n "$test_wine_lock"; then
        echo "Waiting for the other run that uses the Wine prefix $WINEPREFIX"
        flock "$test_wine_lock"
    fi
    local log=build/wineboot.log boot=(wineboot)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Making the Wine prefix $WINEPREFIX"
        boot=(wineboot --init)
    fi
    # Qt Test writes its report to the debugger of a program with no console, as these have
    # under Wine, unless QT_FORCE_STDERR_LOGGING is set; Wine hands no QT_ variable of Linux
    # on to its programs, so it is set in the prefix's own environment.
    if ! timeout 300 "${boot[@]}" </dev/null >"$log" 2>&1 ||
        ! timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
            </dev/null >>"$log" 2>&1 ||
        ! timeout 60 wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f \
            </dev/null >>"$log" 2>&1; then
        cat "$log"
        return 1
    fi
    # The desktop takes its display driver when the server starts: a new one for the null
    # driver. Wine's services start again with it, here, with their output in the log: started
    # by a test, they would hold on to the pipe that ctest reads the test through.
    stop_test_wine
    wineserver -p
    if ! timeout 300 wineboot </dev/null >>"$log" 2>&1; then
        cat "$log"
        return 1
    fi
}

stop_test_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}

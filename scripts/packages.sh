# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by the other scripts; safe to run again.
install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libgl-dev libbenchmark-dev)
# What the tests use besides the build: install checks, the Debian package and GoogleTest's
# sources (the programs of the pieces free of Qt).
TEST_PACKAGES=(desktop-file-utils appstream dpkg-dev file clang libclang-rt-14-dev
    xvfb xdotool openbox imagemagick x11-utils dbus at-spi2-core python3-pyatspi python3-xlib
    weston qt6-wayland googletest)
BENCH_PACKAGES=()

# The cross build for Windows and Wine to run its tests (wine32 is the i386 package).
CROSS_PACKAGES=(cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
    wine wine64 wine32)

# Lets apt install i386 packages (wine32) on an amd64 machine.
enable_i386() {
    [ "$(dpkg --print-architecture)" = amd64 ] || return 0
    dpkg --print-foreign-architectures | grep -qx i386 && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" dpkg --add-architecture i386
    # The package lists must know the new architecture before anything is installed.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

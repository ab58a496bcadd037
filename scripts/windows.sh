#!/usr/bin/env bash
# Builds Velmora for 64-bit Windows with MinGW-w64 against the Qt that scripts/windows-qt.sh
# builds once, makes the folder a Windows user unpacks and its zip, and runs it under Wine:
# the whole run as a user meets it, then the Qt Test suites that do not need Linux.
#   build/windows/velmora-1.0.0-win64/      the folder (velmora.exe, DLLs, plugins, notes)
#   build/windows/velmora-1.0.0-win64.zip   the same, zipped
#   build/windows/screenshots/              each window as the Wine run showed it
# Safe to run again: every step starts from what the last run left.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
progress() {
    echo "Windows [$((SECONDS - started)) s]: $*"
}

. scripts/packages.sh
# xvfb, xdotool, openbox, imagemagick and python3-xlib drive and photograph the Wine run.
install_packages "${BUILD_PACKAGES[@]}" "${CROSS_PACKAGES[@]}" xvfb xdotool openbox imagemagick \
    python3-xlib

progress "Qt for Windows"
qt=$(bash scripts/windows-qt.sh --print-prefix)
host_qt_cmake=$(dirname "$(dirname "$(ls /usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake |
    head -n 1)")")
host_qt=$(cd "$host_qt_cmake/../../.." && pwd)

# The icon tool draws velmora.ico on this machine: only it is built for Linux.
progress "icon tool for this machine"
cmake -S . -B build/windows/host -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build build/windows/host --target velmora_icon

progress "velmora.exe"
cmake -S . -B build/windows/build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_HOST_PATH="$host_qt" -DQT_HOST_PATH_CMAKE_DIR="$host_qt_cmake" \
    -DVELMORA_ICON_TOOL="$PWD/build/windows/host/desktop/velmora_icon" \
    -DVELMORA_WINEPREFIX="$PWD/build/windows/wineprefix" \
    -DVELMORA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/windows/build --target velmora

progress "the folder and its zip"
folder=build/windows/velmora-1.0.0-win64
rm -rf "$folder" build/windows/velmora-1.0.0-win64.zip
cmake --install build/windows/build --prefix "$folder" --strip >/dev/null
(cd build/windows/build && cpack -G ZIP -B "$PWD/../cpack" >/dev/null)
mv build/windows/cpack/velmora-1.0.0-win64.zip build/windows/
progress "made $folder and build/windows/velmora-1.0.0-win64.zip"

# A user's run under Wine, from the zip. The setting is read from the registry once the store
# lives there; until then the run pages through the dialog either way.
progress "the run under Wine (screenshots in build/windows/screenshots)"
setting=()
grep -q 'NativeFormat' notes/TipSettings.cpp && setting=(--registry-setting)
rm -rf build/windows/screenshots
timeout 600 /usr/bin/python3 -u tests/e2e/wine_e2e.py build/windows/velmora-1.0.0-win64.zip \
    build/windows/wine build/windows/screenshots "${setting[@]}"
progress "done"

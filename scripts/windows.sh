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

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake"
    -DQT_HOST_PATH="$host_qt" -DQT_HOST_PATH_CMAKE_DIR="$host_qt_cmake"
    -DVELMORA_ICON_TOOL="$PWD/build/windows/host/desktop/velmora_icon"
    -DVELMORA_WARNINGS_AS_ERRORS=ON)
progress "velmora.exe"
cmake -S . -B build/windows/build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${cross[@]}" \
    >/dev/null
cmake --build build/windows/build

progress "the folder and its zip"
folder=build/windows/velmora-1.0.0-win64
rm -rf "$folder" build/windows/velmora-1.0.0-win64.zip
cmake --install build/windows/build --prefix "$folder" --strip >/dev/null
(cd build/windows/build && cpack -G ZIP -B "$PWD/../cpack" >/dev/null)
mv build/windows/cpack/velmora-1.0.0-win64.zip build/windows/
# The folder stands alone: no file names the build tree or the Qt prefix (Qt6Widgets.dll keeps
# two of Qt's source file names for its messages, which name no folder it reads), and every
# library that a file of it loads and Windows does not bring is in it.
if grep -rlF -e "$PWD" -e "$qt" "$folder"; then
    echo "velmora: the files above name folders of the build machine" >&2
    exit 1
fi
for file in "$folder"/velmora.exe "$folder"/*.dll "$folder"/*/*.dll; do
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ { print $3 }'); do
        case "$dll" in
            Qt6*.dll | lib*.dll)
                [ -f "$folder/$dll" ] || {
                    echo "velmora: $file loads $dll, which the folder lacks" >&2
                    exit 1
                } ;;
        esac
    done
done
progress "made $folder and build/windows/velmora-1.0.0-win64.zip"

# A user's run under Wine, from the zip, with the setting in the registry. The run from a
# 20 TiB drive (its totals in bytes: Wine keeps only the low 32 bits of cluster counts) needs
# root, which mounts the drive.
progress "the run under Wine (screenshots in build/windows/screenshots)"
options=(--registry-setting)
[ "$(id -u)" -eq 0 ] && options+=(--large-drive)
rm -rf build/windows/screenshots
timeout 600 /usr/bin/python3 -u tests/e2e/wine_e2e.py build/windows/velmora-1.0.0-win64.zip \
    build/windows/wine build/windows/screenshots "${options[@]}"

# The Qt Test suites, built for Windows (in Debug, as the native suites are) and run under Wine
# with its null display driver: no window reaches an X server. The prefix is the one the
# Windows backend's tests share; the run under X above needs a prefix of its own, whose
# display driver, fonts and reported version it sets as a user's machine has them.
progress "the Qt Test suites for Windows"
cmake -S . -B build/windows/tests -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON "${cross[@]}" \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DVELMORA_WINEPREFIX="$PWD/build/wineprefix" \
    >/dev/null
cmake --build build/windows/tests
(
    start_test_wine
    trap stop_test_wine EXIT
    # One at a time: under Wine all programs share one desktop, its focus and its clipboard.
    ctest --test-dir build/windows/tests --output-on-failure --timeout 300
)
progress "done"

#!/usr/bin/env bash
# Cross-builds the system queries and their GoogleTest programs for 32-bit and 64-bit Windows
# with MinGW-w64 and runs them under Wine. One Wine server, with its own prefix in the build
# tree, serves both runs; it is stopped at the end, also when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${CROSS_PACKAGES[@]}"

export WINEPREFIX="$PWD/build/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko install dialogs when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

for arch in i686 x86_64; do
    cmake -S . -B "build/win32-$arch" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
        -DVELMORA_QT=OFF -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-$arch.cmake" \
        -DVELMORA_WINEPREFIX="$WINEPREFIX" -DVELMORA_WARNINGS_AS_ERRORS=ON
    cmake --build "build/win32-$arch"
done

stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
mkdir -p "$WINEPREFIX"
trap stop_wine EXIT
# A persistent server: the tests' programs come and go without restarting it each time.
wineserver -p
# Wine's own services start here (the first run also makes the prefix), with their output in
# a log: started by a test, they would hold on to the pipe that ctest reads the test through.
# Windows get Wine's null display driver: no X server is needed and none is asked for.
log=build/wineboot.log
boot=(wineboot)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    boot=(wineboot --init)
fi
if ! timeout 300 "${boot[@]}" </dev/null >"$log" 2>&1 ||
    ! timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
        </dev/null >>"$log" 2>&1; then
    cat "$log"
    exit 1
fi

status=0
for arch in i686 x86_64; do
    echo "Windows backend tests, $arch, under Wine"
    ctest --test-dir "build/win32-$arch" --output-on-failure -j "$(nproc)" --timeout 300 || status=1
done
exit "$status"

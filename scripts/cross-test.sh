#!/usr/bin/env bash
# Cross-builds the system queries and their GoogleTest programs for 32-bit and 64-bit Windows
# with MinGW-w64 and runs them under Wine. One Wine server, in the prefix that the test programs
# for Windows share (build/wineprefix), serves both runs; it is stopped at the end, also when a
# step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${CROSS_PACKAGES[@]}"

for arch in i686 x86_64; do
    cmake -S . -B "build/win32-$arch" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
        -DVELMORA_QT=OFF -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-$arch.cmake" \
        -DVELMORA_WINEPREFIX="$PWD/build/wineprefix" -DVELMORA_WARNINGS_AS_ERRORS=ON
    cmake --build "build/win32-$arch"
done

start_test_wine
trap stop_test_wine EXIT

status=0
for arch in i686 x86_64; do
    echo "Windows backend tests, $arch, under Wine"
    ctest --test-dir "build/win32-$arch" --output-on-failure -j "$(nproc)" --timeout 300 || status=1
done
exit "$status"

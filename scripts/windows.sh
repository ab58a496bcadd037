#!/usr/bin/env bash
# Builds Velmora for 64-bit Windows with MinGW-w64 against the Qt that scripts/windows-qt.sh
# builds once, makes the folder a Windows user unpacks, its zip and its installer, and runs
# them under Wine: the whole run as a user meets it, from the zip and as installed, the
# installer's install, upgrade and uninstall, then the Qt Test suites.
#   build/windows/velmora-VERSION-win64/      the folder (velmora.exe, DLLs, plugins, notes)
#   build/windows/velmora-VERSION-win64.zip   the same, zipped
#   build/windows/velmora-VERSION-win64.msi   the same, as a per-user Windows Installer package
#   build/windows/screenshots/                each window as the Wine runs showed it
# Safe to run again: every step starts from what the last run left.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
progress() {
    echo "Windows [$((SECONDS - started)) s]: $*"
}

. scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}" "${CROSS_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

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
# CMake keeps the Qt that a tree was first configured with: a tree made against another one
# (the cache's name changes with the way Qt is built) starts afresh.
for tree in build/windows/build build/windows/tests; do
    if [ -f "$tree/CMakeCache.txt" ] &&
        ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "$tree/CMakeCache.txt"; then
        rm -rf "$tree"
    fi
done
progress "velmora.exe"
cmake -S . -B build/windows/build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${cross[@]}" \
    >/dev/null
cmake --build build/windows/build
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/build/CMakeCache.txt)
name=velmora-$version-win64

progress "the folder, its zip and its installer"
folder=build/windows/$name
zip=build/windows/$name.zip
msi=build/windows/$name.msi
rm -rf "$folder" "$zip" "$msi"
cmake --install build/windows/build --prefix "$folder" --strip >/dev/null
(cd build/windows/build && cpack -G ZIP -B "$PWD/../cpack" >/dev/null)
mv "build/windows/cpack/$name.zip" build/windows/
# The folder is named from here: wixl (0.101) takes no absolute path of a file to package.
wxs=build/windows/build/desktop/windows/velmora.wxs
wixl -a x64 -D SourceDir="$folder" -o "$msi" "$wxs"

# The installer holds the folder, file for file and byte for byte, and installs for the user
# who runs it: no ALLUSERS, and its summary's word count says that it needs no elevation (8).
contents=build/windows/msi-contents
rm -rf "$contents"
mkdir -p "$contents"
msiextract -C "$contents" "$msi" >/dev/null
installed=$(find "$contents" -type f -name velmora.exe -printf '%h\n')
if ! diff -r "$folder" "$installed" >&2; then
    echo "velmora: $msi does not install the files of $folder" >&2
    exit 1
fi
if msiinfo export "$msi" Property | grep -q '^ALLUSERS'; then
    echo "velmora: $msi installs for all users" >&2
    exit 1
fi
word_count=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
if [ $((word_count & 8)) -eq 0 ]; then
    echo "velmora: $msi asks for elevation (word count $word_count)" >&2
    exit 1
fi

# Nothing shipped names a path of this machine (the build tree, Qt's cache, its source), in
# the folder, the zip or the installer, and every library that a file of the folder loads and
# Windows does not bring is in it.
/usr/bin/python3 tests/install/machine_paths.py "$folder" "$zip" "$msi" "$contents"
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
progress "made $folder, $zip and $msi"

# A later version of the same package, for the upgrade: the folder with one note more, under
# a version one higher and a product code of its own.
upgrade=build/windows/upgrade
rm -rf "$upgrade"
mkdir -p "$upgrade"
cp -r "$folder" "$upgrade/folder"
printf 'This note comes with the later version.\r\n' >>"$upgrade/folder/TIPOFDAY.TXT"
later=${version%.*}.$((${version##*.} + 1))
wixl -a x64 -D SourceDir="$upgrade/folder" -D Version="$later" \
    -D ProductCode="$(cat /proc/sys/kernel/random/uuid)" -o "$upgrade/velmora-$later.msi" "$wxs"

# A user's runs under Wine, from the zip, with the setting in the registry, then the
# installer's. The run from a 20 TiB drive (its totals in bytes: Wine keeps only the low 32
# bits of cluster counts) needs root, which mounts the drive.
progress "the runs under Wine (screenshots in build/windows/screenshots)"
options=(--registry-setting --msi "$msi" --upgrade-msi "$upgrade/velmora-$later.msi")
[ "$(id -u)" -eq 0 ] && options+=(--large-drive)
rm -rf build/windows/screenshots
timeout 900 /usr/bin/python3 -B -u tests/e2e/wine_e2e.py "$zip" build/windows/wine \
    build/windows/screenshots "${options[@]}"

# The Qt Test suites, built for Windows (in Debug, as the native suites are) and run under Wine
# with its null display driver: no window reaches an X server. The prefix is the one the
# Windows backend's tests share; the runs under X above need a prefix of their own, whose
# display driver, fonts and reported version they set as a user's machine has them.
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

#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (MinGW-w64, posix threads) once, from Debian's own qt6-base
# source of the installed Linux Qt's version, into a cache outside the build trees; later runs
# find it there.
#   bash scripts/windows-qt.sh                 build if needed, then print the Qt prefix
#   bash scripts/windows-qt.sh --print-prefix  the same, with only the prefix on stdout
# VELMORA_WINDOWS_QT_CACHE overrides the cache folder.
set -euo pipefail
cd "$(dirname "$0")/.."

print_prefix=no
case "${1-}" in
    --print-prefix) print_prefix=yes ;;
    '') ;;
    *)
        echo "usage: bash scripts/windows-qt.sh [--print-prefix]" >&2
        exit 2
        ;;
esac
# Descriptor 3 carries the answer; with --print-prefix everything else goes to stderr, so that
# qt=$(bash scripts/windows-qt.sh --print-prefix) reads the prefix alone.
exec 3>&1
[ $print_prefix = yes ] && exec 1>&2

triple=x86_64-w64-mingw32
arch=$(dpkg --print-architecture)
started=$SECONDS
stage=packages
log=
progress() {
    stage=$1
    echo "Qt for Windows [$((SECONDS - started)) s]: $stage"
}

# perl runs qtbase's syncqt.pl; qt6-base-dev holds the host tools (moc, rcc, uic) and their
# CMake packages, which the cross build runs instead of building its own.
WINDOWS_QT_PACKAGES=(dpkg-dev perl g++-mingw-w64-x86-64-posix cmake ninja-build qt6-base-dev)

. scripts/packages.sh
# A cached run says nothing of the packages, which are all there.
packages_missing=no
for pkg in "${WINDOWS_QT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
        packages_missing=yes
done
if [ $packages_missing = yes ]; then
    progress packages
    # Another install may hold the dpkg lock at first: apt waits for it. APT_CONFIG is read
    # before the system's apt.conf.d, which it adds to.
    lock_conf=$(mktemp)
    trap 'rm -f "$lock_conf"' EXIT
    echo 'DPkg::Lock::Timeout "600";' >"$lock_conf"
    APT_CONFIG=$lock_conf install_packages "${WINDOWS_QT_PACKAGES[@]}"
    rm -f "$lock_conf"
    trap - EXIT
fi

# The version without epoch and Debian revision: 6.4.2+dfsg-10 gives 6.4.2.
upstream_version() {
    local version=${1#*:}
    echo "${version%%[+~-]*}"
}
qt_package_version=$(dpkg-query -W -f='${Version}' "qt6-base-dev:$arch")
qt_version=$(upstream_version "$qt_package_version")
# Debian's MinGW gcc names its version 12-posix; the package has the full one.
gcc_package_version=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
gcc_version=$(upstream_version "$gcc_package_version")

# The host Qt's tools and CMake packages (Debian: /usr/lib/qt6/libexec, found through
# /usr/lib/<multiarch>/cmake/Qt6HostInfo).
host_infos=(/usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake)
host_info=${host_infos[0]}
if [ ! -f "$host_info" ]; then
    echo "velmora: no Qt6HostInfoConfig.cmake under /usr/lib/*/cmake (qt6-base-dev)" >&2
    exit 1
fi
host_cmake_dir=$(dirname "$(dirname "$host_info")")
host_path=$(cd "$host_cmake_dir/../../.." && pwd)

# Only what Velmora's Windows build and its Qt Test programs use: Core, Gui, Widgets, Test,
# the windows platform plugin and the Windows styles. The MinGW sysroot has none of Qt's
# libraries, so the bundled ones are built in. The 6.4 windows plugin needs desktop OpenGL;
# tablet events need wintab.h, which Debian's source leaves out.
qt_options=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_opengl=ON
    -DINPUT_opengl=desktop
    -DFEATURE_opengles2=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_icu=OFF
    -DFEATURE_glib=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_fontconfig=OFF
    -DFEATURE_freetype=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)

# The compiler writes the names of the files it compiles into the libraries (__FILE__ in Qt's
# messages, the debugging information): mapped, they name Qt's source folder and build folder
# from the folders they are in, and no shipped library names a folder of this machine.
prefix_maps() {
    local work=$1
    echo "-ffile-prefix-map=$work/source/= -ffile-prefix-map=$work/build/=qt6-base-build/"
}

# The cache's name carries a digest of how Qt is built, the folders apart: a Qt built another
# way goes into a cache of its own, and the one built before stays for the trees that use it.
recipe=$(printf '%s\n' "${qt_options[@]}" "$(prefix_maps WORK)" | sha256sum | cut -c 1-12)
cache=${VELMORA_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora/qt-$qt_version-$gcc_version-$triple-$recipe}
prefix=$cache/prefix
toolchain=$cache/toolchain.cmake
stamp=$cache/complete
work=$cache/work
log=$cache/build.log

configure_flags=(
    "${qt_options[@]}"
    "-DCMAKE_TOOLCHAIN_FILE=$toolchain"
    "-DCMAKE_INSTALL_PREFIX=$prefix"
    "-DQT_HOST_PATH=$host_path"
    "-DQT_HOST_PATH_CMAKE_DIR=$host_cmake_dir"
    "-DCMAKE_C_FLAGS=$(prefix_maps "$work")"
    "-DCMAKE_CXX_FLAGS=$(prefix_maps "$work")"
)

# The stamp names what was built and how; a different Qt, compiler or set of flags builds again.
stamp_text() {
    printf '%s\n' "qt6-base $qt_package_version" "gcc-mingw-w64-x86-64-posix $gcc_package_version" \
        "${configure_flags[@]}"
}

cached() {
    [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(stamp_text)" ] || return 1
    if [ $print_prefix = yes ]; then
        echo "$prefix" >&3
    else
        echo "Qt for Windows: cached in $prefix"
    fi
}
cached && exit 0

# The maps reach the compiler through CMake's flags, which the shell that runs each compile
# reads as words: a work folder whose path the shell or the map would read otherwise is refused.
case $work in
    *[[:space:]\'\"\\\$\`\;\&\|\<\>\(\)\*\?\[\]\#\~\!\{\}=]*)
        echo "velmora: the path $work holds blanks or marks that the compiler's flags cannot" \
            "carry; set VELMORA_WINDOWS_QT_CACHE to a folder without them" >&2
        exit 1
        ;;
esac

mkdir -p "$cache"
# One build at a time per cache; a second run waits and then finds the first one's result.
exec 9>"$cache/lock"
if ! flock -n 9; then
    echo "Qt for Windows: waiting for the build that another run is making in $cache"
    flock 9
fi
cached && exit 0

on_exit() {
    local status=$?
    [ "$status" -eq 0 ] && return
    if [ -s "$log" ]; then
        echo "--- last 30 lines of $log" >&2
        tail -n 30 "$log" >&2
    fi
    echo "Qt for Windows: $stage failed (log: $log); run again: bash scripts/windows-qt.sh" >&2
}
trap on_exit EXIT
# The noisy output of each step goes to the log.
quiet() {
    echo "+ $*" >>"$log"
    "$@" >>"$log" 2>&1
}

# An interrupted earlier attempt leaves its folders without the stamp: they start again.
rm -rf "$work" "$prefix" "$stamp"
mkdir -p "$work"
: >"$log"
[ $packages_missing = yes ] || echo "Qt for Windows [$((SECONDS - started)) s]: packages present"

progress source
# A private apt configuration: this machine's Debian sources as deb-src, with their own lists and
# cache, so the system's configuration and lists stay as they are.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
# One-line entries: deb becomes deb-src; only the suites of this release (codename,
# codename-updates, codename-security) are kept.
{ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    awk -v codename="$codename" '
        /^[ \t]*deb[ \t]/ {
            line = $0
            sub(/^[ \t]*deb[ \t]+/, "", line)
            options = ""
            if (line ~ /^\[/) {
                options = substr(line, 1, index(line, "]")) " "
                line = substr(line, index(line, "]") + 1)
            }
            n = split(line, field, /[ \t]+/)
            first = field[1] == "" ? 2 : 1
            suite = field[first + 1]
            if (suite != codename && index(suite, codename "-") != 1) next
            rest = ""
            for (i = first + 2; i <= n; i++) rest = rest " " field[i]
            print "deb-src " options field[first] " " suite rest
        }' >"$apt_dir/sources.list"
# deb822 files: each stanza with a deb type, enabled and naming this release, is copied with
# Types: deb-src and only this release's suites; comments are dropped.
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v codename="$codename" '
        BEGIN { RS = ""; FS = "\n" }
        {
            out = ""; types = ""; suites = ""; enabled = "yes"
            for (i = 1; i <= NF; i++) {
                line = $i
                if (line ~ /^#/) continue
                if (line ~ /^[ \t]/) { if (keep) out = out line "\n"; continue }
                name = tolower(substr(line, 1, index(line, ":") - 1))
                value = substr(line, index(line, ":") + 1)
                gsub(/^[ \t]+|[ \t]+$/, "", value)
                keep = 1
                if (name == "types") { types = value; keep = 0 }
                else if (name == "suites") { suites = value; keep = 0 }
                else if (name == "enabled") { enabled = tolower(value); keep = 0 }
                else out = out line "\n"
            }
            if (enabled == "no" || (" " types " ") !~ / deb /) next
            n = split(suites, suite, /[ \t]+/)
            mine = ""
            for (i = 1; i <= n; i++)
                if (suite[i] == codename || index(suite[i], codename "-") == 1)
                    mine = mine " " suite[i]
            if (mine == "") next
            printf "Types: deb-src\nSuites:%s\n%s\n", mine, out
        }' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
if ! grep -qs '^deb-src\|^Types: deb-src' "$apt_dir/sources.list" "$apt_dir"/sources.list.d/*.sources; then
    echo "velmora: no Debian sources for $codename in /etc/apt" >&2
    exit 1
fi
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# apt's _apt user cannot reach a cache in root's home; root downloads itself there.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)
quiet apt-get "${apt_options[@]}" update
mkdir -p "$work/source"
(cd "$work/source" && quiet apt-get "${apt_options[@]}" source "qt6-base=$qt_package_version")
source_dir=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
if [ -z "$source_dir" ] || [ ! -f "$source_dir/CMakeLists.txt" ]; then
    echo "velmora: apt-get source left no qt6-base folder in $work/source" >>"$log"
    exit 1
fi

progress configure
# Kept beside the prefix: the installed Qt's qt.toolchain.cmake loads it, and programs built
# against this Qt use it as their toolchain file.
cat >"$toolchain" <<EOF
# 64-bit Windows with MinGW-w64 (posix threads), for the Qt that scripts/windows-qt.sh builds
# and for programs built against it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)

# The Qt prefix is a root too, so that programs find Qt's packages in it.
set(CMAKE_FIND_ROOT_PATH /usr/$triple $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
quiet cmake -S "$source_dir" -B "$work/build" "${configure_flags[@]}"

progress build
quiet cmake --build "$work/build" --parallel "$(nproc)"

progress install
quiet cmake --install "$work/build"
for file in lib/cmake/Qt6/Qt6Config.cmake bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll \
    bin/Qt6Test.dll plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll; do
    [ -f "$prefix/$file" ] || {
        echo "velmora: the install has no $prefix/$file" >>"$log"
        exit 1
    }
done
# Last: only a complete install is taken as the cache.
stamp_text >"$stamp"
rm -rf "$work"
trap - EXIT

echo "Qt for Windows: built in $((SECONDS - started)) s"
if [ $print_prefix = yes ]; then
    echo "$prefix" >&3
else
    echo "$prefix"
fi

#!/usr/bin/env bash
# Installs the built program into a scratch root, checks the layout a Linux user expects,
# validates the desktop entry and metainfo, starts the installed link, and checks that the
# Debian package holds the same files.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$scratch/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
prefix=$root/usr

expected_files="bin/velmora
lib/velmora/TIPOFDAY.TXT
lib/velmora/velmora
share/applications/org.velmora.Velmora.desktop
share/icons/hicolor/32x32/apps/org.velmora.Velmora.png
share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg
share/metainfo/org.velmora.Velmora.metainfo.xml"
actual_files=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$actual_files" = "$expected_files" ] || fail "installed files differ:
$actual_files"

[ -L "$prefix/bin/velmora" ] || fail "bin/velmora is not a link"
[ "$(readlink "$prefix/bin/velmora")" = "../lib/velmora/velmora" ] || fail "bin/velmora points elsewhere"
[ -x "$prefix/lib/velmora/velmora" ] || fail "the program is not executable"

desktop-file-validate "$prefix/share/applications/org.velmora.Velmora.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml" >/dev/null
file "$prefix/share/icons/hicolor/32x32/apps/org.velmora.Velmora.png" | grep -q '32 x 32' ||
    fail "the PNG icon is not 32 x 32"

# Started through the link without a display, the program says so and fails cleanly.
set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/velmora" 2>&1)
status=$?
set -e
[ $status -eq 1 ] || fail "without a display the program exited with $status"
echo "$message" | grep -q 'graphical session' || fail "unexpected message: $message"

# Started through the link on a headless platform it stays up (the splash is timed).
set +e
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME=$scratch \
    timeout 3 "$prefix/bin/velmora" >/dev/null 2>&1
status=$?
set -e
[ $status -eq 124 ] || fail "the installed program ended by itself with status $status"

# The Debian package holds the same layout under /usr.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
deb=$(ls "$scratch"/package/*.deb)
dpkg-deb -x "$deb" "$scratch/debroot"
deb_files=$(cd "$scratch/debroot/usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$deb_files" = "$expected_files" ] || fail "package files differ:
$deb_files"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q libqt6widgets6 || fail "package does not depend on Qt Widgets: $depends"
echo "$depends" | grep -qw fonts-liberation2 || fail "package does not depend on its fonts: $depends"
echo "install layout, desktop entry, metainfo, link and package: all good"

#!/usr/bin/env bash
# usage: install_test.sh BUILD layout|package [hardened|plain]
# layout: installs a built tree into a scratch root, checks the layout a Linux user expects,
# the binaries' RUNPATH, the desktop entry, metainfo and manual page, and starts the
# installed link. package: checks that the Debian package holds the same files, that a
# release build is packaged hardened and stripped as Debian builds its own, and that lintian
# finds nothing to report, pedantic and informational tags included.
set -euo pipefail
build=$1
part=$2
hardening=${3:-plain}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected_files="bin/velmora
lib/velmora/TIPOFDAY.TXT
lib/velmora/velmora
share/applications/org.velmora.Velmora.desktop
share/doc/velmora/changelog.gz
share/doc/velmora/copyright
share/icons/hicolor/128x128/apps/org.velmora.Velmora.png
share/icons/hicolor/16x16/apps/org.velmora.Velmora.png
share/icons/hicolor/24x24/apps/org.velmora.Velmora.png
share/icons/hicolor/256x256/apps/org.velmora.Velmora.png
share/icons/hicolor/32x32/apps/org.velmora.Velmora.png
share/icons/hicolor/48x48/apps/org.velmora.Velmora.png
share/icons/hicolor/64x64/apps/org.velmora.Velmora.png
share/icons/hicolor/scalable/apps/org.velmora.Velmora.svg
share/man/man1/velmora.1.gz
share/metainfo/org.velmora.Velmora.metainfo.xml"

if [ "$part" = package ]; then
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
    deb=$(ls "$scratch"/package/*.deb)
    dpkg-deb -x "$deb" "$scratch/debroot"
    deb_files=$(cd "$scratch/debroot/usr" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
    [ "$deb_files" = "$expected_files" ] || fail "package files differ:
$deb_files"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "$depends" | grep -q libqt6widgets6 || fail "package does not depend on Qt Widgets: $depends"
    echo "$depends" | grep -qw fonts-liberation2 || fail "package does not depend on its fonts: $depends"
    recommends=$(dpkg-deb -f "$deb" Recommends)
    [ "$recommends" = qt6-wayland ] || fail "package does not recommend qt6-wayland: $recommends"
    page=$(zcat "$scratch/debroot/usr/share/man/man1/velmora.1.gz")
    grep -qx '.I /usr/lib/velmora/TIPOFDAY.TXT' <<<"$page" ||
        fail "the packaged manual page does not name /usr/lib/velmora/TIPOFDAY.TXT"
    program=$scratch/debroot/usr/lib/velmora/velmora
    # Read whole before matching: with pipefail, grep -q ending a pipe early fails it.
    sections=$(readelf -SW "$program")
    ! grep -q '\.comment' <<<"$sections" || fail "the packaged program keeps .comment"
    # A Debug build is packaged only to check the layout; a release build is held to every tag
    # lintian has but the experimental ones (its hardening tags are informational).
    fail_on=error,warning
    if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
        fail_on=error,warning,info,pedantic
    fi
    # The release the package is made of is hardened as dpkg-buildflags has it.
    if [ "$hardening" = hardened ]; then
        header=$(readelf -h "$program")
        grep -q 'Position-Independent Executable' <<<"$header" || fail "the packaged program is not PIE"
        dynamic=$(readelf -d "$program")
        grep -qE '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "the packaged program is not bound at load"
        symbols=$(readelf --dyn-syms -W "$program")
        grep -q __stack_chk_fail <<<"$symbols" || fail "the packaged program has no stack protector"
        # Where sizes are not known at compile time no fortified call is emitted, so the flags
        # are checked on the program's own compile commands.
        for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Werror=format-security; do
            unflagged=$(grep '"command"' "$build/compile_commands.json" | grep -vc -- "$flag" || true)
            [ "$unflagged" -eq 0 ] || fail "$unflagged compile commands of the release lack $flag"
        done
    fi
    # lintian warns that it runs as root; that is no finding.
    set +e
    findings=$(lintian --pedantic --info --fail-on "$fail_on" "$deb" 2>&1)
    status=$?
    set -e
    findings=$(grep -v 'running with root privileges' <<<"$findings" || true)
    [ $status -eq 0 ] || fail "lintian: $findings"
    if [ "$fail_on" != error,warning ]; then
        [ -z "$findings" ] || fail "lintian: $findings"
    fi
    echo "package: the installed layout, clean under lintian (failing on $fail_on)"
    exit 0
fi

root=$scratch/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
prefix=$root/usr
actual_files=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
[ "$actual_files" = "$expected_files" ] || fail "installed files differ:
$actual_files"

[ -L "$prefix/bin/velmora" ] || fail "bin/velmora is not a link"
[ "$(readlink "$prefix/bin/velmora")" = "../lib/velmora/velmora" ] || fail "bin/velmora points elsewhere"
[ -x "$prefix/lib/velmora/velmora" ] || fail "the program is not executable"

# The loader reads an empty RUNPATH entry as the current folder: a library planted in the
# folder the program is started from would run. No binary of the build tree may carry one,
# and the installed program looks only in folders relative to itself.
runpath_entries() {
    readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p' |
        awk -F: '{ for (i = 1; i <= NF; i++) print "[" $i "]" }'
}
binaries=()
while IFS= read -r -d '' file; do
    if file -b "$file" | grep -q '^ELF'; then binaries+=("$file"); fi
done < <(find "$build" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print0)
[ ${#binaries[@]} -gt 0 ] || fail "no binaries found in $build"
for file in "${binaries[@]}"; do
    if runpath_entries "$file" | grep -qx '\[\]'; then
        fail "$file has an empty RUNPATH entry: $(readelf -d "$file" | grep -E 'RUNPATH|RPATH')"
    fi
done
if runpath_entries "$prefix/lib/velmora/velmora" | grep -vqE '^\[\$(ORIGIN|\{ORIGIN\})(/.*)?\]$'; then
    fail "the installed program has a RUNPATH entry not relative to itself: $(readelf -d \
        "$prefix/lib/velmora/velmora" | grep -E 'RUNPATH|RPATH')"
fi

# Full RELRO: the program's relocations are bound at load and read-only after.
installed_dynamic=$(readelf -d "$prefix/lib/velmora/velmora")
grep -qE '\(FLAGS\).*BIND_NOW' <<<"$installed_dynamic" ||
    fail "the installed program is not bound at load: $(grep -E 'FLAGS' <<<"$installed_dynamic")"
readelf -lW "$prefix/lib/velmora/velmora" | grep -q GNU_RELRO ||
    fail "the installed program has no read-only relocations"

desktop-file-validate "$prefix/share/applications/org.velmora.Velmora.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml" >/dev/null
desktop_entry=$prefix/share/applications/org.velmora.Velmora.desktop
grep -qx 'StartupWMClass=org.velmora.Velmora' "$desktop_entry" ||
    fail "the desktop entry does not name the window class"

# The icon theme has the icon at every size, each drawn for its size: the 16 px one is not
# the 32 px one scaled down.
icons=$prefix/share/icons/hicolor
for size in 16 24 32 48 64 128 256; do
    file "$icons/${size}x${size}/apps/org.velmora.Velmora.png" | grep -q "$size x $size," ||
        fail "the ${size} px icon is not $size x $size"
done
convert "$icons/32x32/apps/org.velmora.Velmora.png" -resize 16x16 "$scratch/scaled-16.png"
differing=$(compare -metric AE "$icons/16x16/apps/org.velmora.Velmora.png" \
    "$scratch/scaled-16.png" null: 2>&1 || true)
[ "${differing%% *}" -gt 0 ] 2>/dev/null ||
    fail "the 16 px icon is the 32 px one scaled: $differing pixels differ"
# The scalable icon draws the same boxes, and is a well-formed document.
svg=$icons/scalable/apps/org.velmora.Velmora.svg
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$svg" ||
    fail "the SVG icon is not well-formed"
[ "$(grep -c '<rect ' "$svg")" -ge 10 ] || fail "the SVG icon lacks the drawing's boxes"
man_warnings=$(man --warnings -l "$prefix/share/man/man1/velmora.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page has faults: $man_warnings"
# The manual page names the notes file where the install put it, for any prefix.
zcat "$prefix/share/man/man1/velmora.1.gz" | grep -qx '.I /usr/lib/velmora/TIPOFDAY.TXT' ||
    fail "the manual page does not name /usr/lib/velmora/TIPOFDAY.TXT"
other=$scratch/other
DESTDIR=$other cmake --install "$build" --prefix "/opt/Dé pôt" >/dev/null
[ -f "$other/opt/Dé pôt/lib/velmora/TIPOFDAY.TXT" ] || fail "no notes file under /opt/Dé pôt"
zcat "$other/opt/Dé pôt/share/man/man1/velmora.1.gz" | grep -qx '.I /opt/Dé pôt/lib/velmora/TIPOFDAY.TXT' ||
    fail "the manual page of a /opt/Dé pôt install does not name its notes file"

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

# The installed program prints its version (the changelog's) and its readings through the
# link, without a display; the manual page has every option its help lists.
version=$(zcat "$prefix/share/doc/velmora/changelog.gz" | sed -n '1s/^velmora (\([^)]*\)).*/\1/p')
[ "$("$prefix/bin/velmora" --version)" = "velmora $version" ] ||
    fail "the installed program's version: $("$prefix/bin/velmora" --version), not $version"
readings=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/velmora" --readings)
grep -q '^System Folder: /' <<<"$readings" || fail "the installed program's readings: $readings"
page=$(man -l "$prefix/share/man/man1/velmora.1.gz" 2>/dev/null)
for option in $("$prefix/bin/velmora" --help | grep -oE '^ +(-h, )?--[a-z]+' | grep -oE -- '--[a-z]+'); do
    grep -qF -- "$option" <<<"$page" || fail "the manual page does not name $option"
done

echo "install layout, RUNPATH, desktop entry, metainfo, manual page and link: all good"

#!/usr/bin/env bash
# Builds Velmora optimised and runs its benchmark suite where users run it: under a real X
# server (Xvfb, Qt's xcb platform) of the run's own. Every figure is printed beside a reference
# measured in the same run, with its goal. The start-up benchmark measures under the offscreen
# platform too; VELMORA_BENCH_PLATFORM=offscreen runs the rest offscreen as well. The whole-run
# benchmark (bench_run.py) always runs on an Xvfb and openbox of its own; VELMORA_BENCH_ROUNDS
# sets its rounds (7).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVELMORA_BENCHMARKS=ON
cmake --build build/bench

platform=${VELMORA_BENCH_PLATFORM:-xcb}
if [ "$platform" = xcb ]; then
    # Xvfb names the display it took through -displayfd once it accepts clients.
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
    for _ in $(seq 100); do
        grep -q . "$display_file" && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    number=$(head -n 1 "$display_file")
    if [ -z "$number" ]; then
        echo "velmora: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
fi
export QT_QPA_PLATFORM=$platform
echo "Platform: $platform${DISPLAY:+ (display $DISPLAY)}"
for bench in build/bench/benchmarks/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" --benchmark_counters_tabular=true
done
# The whole run, with the real 9 s splash, on an X server and window manager of its own,
# step by step against a plain Qt program of the whole job.
# On a machine of 8 cores or more it keeps to four of them, away from the first ones, where
# the system's own work runs: the programs, their X server and the driver then meet the same
# processors round after round.
pin=()
if [ "$(nproc)" -ge 8 ] && command -v taskset >/dev/null; then
    pin=(taskset -c 4-7)
fi
echo "== bench_run"
"${pin[@]}" /usr/bin/python3 benchmarks/bench_run.py build/bench/velmora \
    build/bench/benchmarks/velmora_reference_job "${VELMORA_BENCH_ROUNDS:-7}"

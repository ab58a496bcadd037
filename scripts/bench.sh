#!/usr/bin/env bash
# Builds Velmora optimised and runs its benchmark suite; every figure is printed beside a
# reference measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVELMORA_BENCHMARKS=ON
cmake --build build/bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bench in build/bench/benchmarks/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" --benchmark_counters_tabular=true
done

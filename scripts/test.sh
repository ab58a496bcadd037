#!/usr/bin/env bash
# Builds Velmora with its tests and runs every test. Warnings count as errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# Everything at once, so that a run without root names every missing package in one line.
install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" \
    "${CROSS_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
strict=(-DVELMORA_WARNINGS_AS_ERRORS=ON)

# Every C++ file laid out as .clang-format says (clang-format 14, Debian 12's), the build trees
# apart (build*, as .gitignore has them).
find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror

# The program as the run command builds it: the install test installs and packages this one.
build_release
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DVELMORA_BENCHMARKS=ON -DVELMORA_INSTALL_TEST_BUILD="$PWD/build/release" \
    -DVELMORA_INSTALL_TEST_HARDENED=ON "${strict[@]}"
cmake --build build/tests
ctest --test-dir build/tests --output-on-failure -j "$(nproc)"
# The end-to-end run's timing of the splash, which ctest shows only in its log of passing tests.
sed -n 's/^\(splash mapped for .*\)/e2e_x11: \1/p' build/tests/Testing/Temporary/LastTest.log

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DVELMORA_SANITIZE=ON "${strict[@]}"
cmake --build build/sanitize
ctest --test-dir build/sanitize --output-on-failure -j "$(nproc)" --label-exclude no-sanitize

# Every parser of outside text fuzzed for a few seconds with libFuzzer (clang).
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DVELMORA_FUZZ=ON "${strict[@]}"
cmake --build build/fuzz
ctest --test-dir build/fuzz --output-on-failure -j "$(nproc)"

# The Windows backend of the system queries, cross-built and run under Wine.
bash scripts/cross-test.sh

# The program for 64-bit Windows against the Qt built for MinGW, its zip, and its run under Wine.
bash scripts/windows.sh

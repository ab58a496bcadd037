#!/usr/bin/env bash
# Builds Velmora with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON
cmake --build build/tests
ctest --test-dir build/tests --output-on-failure -j "$(nproc)"

# The Windows backend of the system queries, cross-built and run under Wine.
bash scripts/cross-test.sh

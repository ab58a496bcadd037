#!/usr/bin/env bash
# Builds Velmora as the run command does and makes its Debian package in build/package.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
build_release
cpack --config build/release/CPackConfig.cmake -B build/package
ls build/package/*.deb

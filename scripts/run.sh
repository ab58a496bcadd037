#!/usr/bin/env bash
# Builds Velmora (the program and everything it installs) and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
install_packages "${BUILD_PACKAGES[@]}"
build_release
exec build/release/velmora "$@"

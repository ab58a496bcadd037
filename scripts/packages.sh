# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by the other scripts; safe to run again.
install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev libgl-dev libbenchmark-dev)
# What the tests use besides the build: install checks and the Debian package.
TEST_PACKAGES=(desktop-file-utils appstream dpkg-dev file clang libclang-rt-14-dev)
BENCH_PACKAGES=()

#!/usr/bin/env bash
# Installs the Debian packages that are missing.
#   install-deps.sh build   what the library and the example client need
#   install-deps.sh all     also the tests, the Windows build, fuzzing, ABI check
#   install-deps.sh docs    Doxygen for the optional API reference target
# As root it runs apt-get; otherwise it lists what is missing and stops.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libspdlog-dev libfmt-dev          # the library (header-only inside it)
)
if [ "${1:-all}" = all ]; then
  packages+=(
    googletest libbenchmark-dev     # tests and benchmarks
    clang libclang-rt-14-dev        # the fuzz target
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64  # the Windows DLL and its tests
    abigail-tools                   # the ABI check
    python3                         # the include-graph check
    python3-pytest lnav             # the Python package and lnav format tests
    dpkg-dev                        # the Debian packages (dpkg-shlibdeps, dpkg-architecture)
    systemd rsyslog                 # the collectors the journal and syslog output tests start
  )
fi

if [ "${1:-all}" = docs ]; then
  packages+=(doxygen)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"

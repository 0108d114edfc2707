#!/usr/bin/env bash
# Builds the Debian packages as a user makes them (a Release build for the
# /usr prefix without tests, then cpack -G DEB in build/packages/debs) and
# checks them with tests/package/debian/check_packages.py: names, versions,
# dependencies and files, then the README's C, C++ and Python examples built
# and run against the packages unpacked into an empty folder. Nothing is
# installed on this machine (dpkg-deb -x instead of apt-get install), so the
# stage is the same as root and as any user.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/packages
. "$root/scripts/stages/require.sh"
require packages cmake cmake cpack
require packages dpkg dpkg dpkg-deb
require packages dpkg-dev dpkg-shlibdeps dpkg-architecture
require packages binutils readelf
require packages build-essential cc c++
require packages pkg-config pkg-config
require packages python3 /usr/bin/python3
[ -f /usr/include/fmt/format.h ] || missing_tool packages libfmt-dev "fmt/format.h (the README's C++ example includes it)"
. "$root/scripts/jobs.sh"
jobs=$(qx_jobs)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQX_BUILD_TESTS=OFF -DQX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$build/debs"
(cd "$build" && cpack -G DEB -B "$build/debs")

/usr/bin/python3 "$root/tests/package/debian/check_packages.py" "$build/debs" "$build" "$root/README.md" "$build/check"

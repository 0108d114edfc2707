#!/usr/bin/env bash
# Tests the Python package and the lnav format against the library of the
# normal Linux build (made first when it is missing or out of date).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/linux-normal
. "$root/scripts/stages/require.sh"
require python python3-pytest /usr/bin/python3
require_module python python3-pytest /usr/bin/python3 pytest
require python lnav lnav
. "$root/scripts/jobs.sh"
jobs=$(qx_jobs)

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE= \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" >/dev/null
fi
# All of it: the tests install the build into a temporary prefix.
cmake --build "$build" -j "$jobs"

# Debian's interpreter, which has pytest; a hang (a callback deadlock) fails
# the stage instead of stopping it.
export QUORVIXLOG_LIBRARY=$build/lib/libQuorvixLog.so.2
export PYTHONDONTWRITEBYTECODE=1
cd "$root/python"
timeout 300 /usr/bin/python3 -m pytest -q -p no:cacheprovider tests

#!/usr/bin/env bash
# Cross-builds QuorvixLog.dll, its import library and the test programs with
# MinGW-w64, then runs the whole CTest suite under Wine, headless.
# Fails when the build or any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/windows
wine_run=$root/scripts/wine-run.sh
wine_dir=$build/wine
. "$root/scripts/stages/require.sh"
require windows g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix
require windows binutils-mingw-w64-x86-64 x86_64-w64-mingw32-objdump x86_64-w64-mingw32-windres
require windows wine64 /usr/lib/wine/wine64 /usr/lib/wine/wineserver
# The DLL under Wine sends to a real rsyslogd (tests/remote/windows/).
require windows rsyslog /usr/sbin/rsyslogd
# At most 4 jobs unless QX_JOBS says otherwise: every MinGW compile of the
# header-only spdlog and GoogleTest takes much memory.
. "$root/scripts/jobs.sh"
jobs=$(qx_jobs 4)

export WINEDEBUG=-all

# -O1: the MinGW compiler spends most of its time generating code for the
# header-only spdlog and GoogleTest in every test program; -O1 takes about a
# third less than Release's -O3 and still optimises.
cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DQX_BUILD_TOOLS=ON -DQX_BUILD_BENCH=OFF >/dev/null

# The Wine server must be up before the build: test discovery runs the test
# programs under Wine. Started detached, stopped whatever happens.
trap '"$wine_run" "$wine_dir" --stop' EXIT
started=$(date +%s%N)
"$wine_run" "$wine_dir" --start
echo "Wine server and prefix ready in $(( ($(date +%s%N) - started) / 1000000 )) ms"

SECONDS=0
cmake --build "$build" -j "$jobs"
built=$SECONDS
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
echo "Windows stage: build $built s, tests under Wine $((SECONDS - built)) s"

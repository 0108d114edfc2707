#!/usr/bin/env bash
# Installs what is missing, builds the library and the example client, and
# runs the example. Its log files land in build/example/example-output/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/example

. "$root/scripts/jobs.sh"
jobs=$(qx_jobs)

"$root/scripts/install-deps.sh" build
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_BUILD_TESTS=OFF -DQX_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target qx_example
cd "$build/bin"
./qx_example "$build/example-output"

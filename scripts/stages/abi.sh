#!/usr/bin/env bash
# Compares the exported interface of libQuorvixLog.so with the committed
# baseline abi/libQuorvixLog.abi. Any difference fails: a function added or
# removed, or a changed signature of an export or of a type it uses.
#   abi.sh            check (reuses build/linux-normal, building it if needed)
#   abi.sh --update   write a new baseline after a deliberate interface change
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/linux-normal
baseline=$root/abi/libQuorvixLog.abi
. "$root/scripts/stages/require.sh"
require abi abigail-tools abidw abidiff
. "$root/scripts/jobs.sh"
jobs=$(qx_jobs)

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE= >/dev/null
fi
cmake --build "$build" -j "$jobs" --target QuorvixLog
library=$(readlink -f "$build/lib/libQuorvixLog.so")

# Only the exported functions and the types of the public header count. The
# handles stay opaque (declaration only): the library's own C++ types behind
# them may change freely.
if [ "${1:-}" = --update ]; then
  abidw --exported-interfaces-only --headers-dir "$root/include" --drop-private-types \
    --no-corpus-path --no-comp-dir-path --no-show-locs --out-file "$baseline" "$library"
  echo "ABI baseline written to ${baseline#$root/}."
  exit 0
fi

# The public header is the one list of exports; the baseline is a snapshot
# that --update writes. Functions in one and not the other are named first.
header_functions=$(sort "$build/QuorvixLog.exports")
baseline_functions=$(sed -n "s/^ *<elf-symbol name='\([A-Za-z0-9_]*\)' type='func-type'.*/\1/p" "$baseline" | sort)
if [ "$header_functions" != "$baseline_functions" ]; then
  { diff <(echo "$header_functions") <(echo "$baseline_functions") || true; } |
    sed -n 's/^< /declared in include\/QuorvixLog.h, not in the baseline: /p; s/^> /in the baseline, not declared in include\/QuorvixLog.h: /p' >&2
  echo "ABI check failed: the exports of the header differ from ${baseline#$root/}." >&2
  echo "If the change is intended, run scripts/stages/abi.sh --update and commit the new baseline." >&2
  exit 1
fi

status=0
abidiff --exported-interfaces-only --headers-dir2 "$root/include" --drop-private-types --no-show-locs \
  "$baseline" "$library" || status=$?
if [ $status -ne 0 ]; then
  echo "ABI check failed (abidiff status $status): the exported interface differs from ${baseline#$root/}." >&2
  echo "If the change is intended, run scripts/stages/abi.sh --update and commit the new baseline." >&2
  exit 1
fi
echo "ABI check passed: the exports match ${baseline#$root/}."

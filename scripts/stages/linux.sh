#!/usr/bin/env bash
# Builds and tests one Linux configuration: normal, address (ASan+UBSan) or thread (TSan).
set -euo pipefail
kind=${1:-normal}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/linux-$kind
. "$root/scripts/stages/require.sh"
require "$kind" cmake cmake ctest
require "$kind" python3 python3
# The remote output tests start a journald for a namespace of their own (as
# root) and rsyslogd collectors.
require "$kind" systemd /lib/systemd/systemd-journald journalctl
require "$kind" rsyslog /usr/sbin/rsyslogd
. "$root/scripts/jobs.sh"
jobs=$(qx_jobs)

# The normal build keeps full debug information: the ABI check reads the
# exported functions' types from it. The sanitizer builds need only line
# tables (-g1) for their stack traces and compile at -O1, which halves the
# time header-only spdlog takes to compile.
#
# The thread build compiles every library file on its own, without the unity
# batches: a file that leans on another file's includes, or two file-scope
# helpers that a batch would silently turn into overloads, then fail here.
sanitize=""
flags="-O2 -g"
unity=ON
if [ "$kind" != normal ]; then
  sanitize=$kind
  flags="-O1 -g1"
fi
[ "$kind" = thread ] && unity=OFF
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_SANITIZE="$sanitize" -DQX_UNITY_BUILD=$unity \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300

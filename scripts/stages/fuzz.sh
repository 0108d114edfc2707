#!/usr/bin/env bash
# Builds the libFuzzer target of the option parser with clang (ASan+UBSan) in
# build/fuzz and runs it for a bounded time: 60 s by default, longer on demand
# with QX_FUZZ_SECONDS=<seconds>. Findings are written to build/fuzz/findings
# and fail the stage.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
seconds=${QX_FUZZ_SECONDS:-60}
. "$root/scripts/stages/require.sh"
require fuzz clang clang clang++
. "$root/scripts/jobs.sh"
jobs=$(qx_jobs 4)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQX_SANITIZE=address -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQX_BUILD_FUZZ=ON -DQX_BUILD_TESTS=OFF -DQX_BUILD_EXAMPLES=OFF -DQX_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target option_parser_fuzz

# The seeds stay untouched; what the fuzzer learns goes into a working corpus.
# Option lines may name files, so the fuzzer runs in an empty scratch folder.
corpus=$build/corpus
scratch=$build/scratch
findings=$build/findings
mkdir -p "$corpus" "$findings"
rm -rf "$scratch" && mkdir -p "$scratch/folder.cfg"
cd "$scratch"
# A few files for log-config-file lines to find: nested, circular, a folder.
printf 'log-level /a info\nlog-config-file b.cfg optional\n' > a.cfg
printf 'log-name b\r\nlog-console on\r\nlog-config-file a.cfg\r\n' > b.cfg
printf '\xef\xbb\xbflog-file x.log rotate 10 2\n' > bom.cfg
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/bin/option_parser_fuzz" -max_total_time="$seconds" -max_len=131072 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/option_parser.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
  "$corpus" "$root/fuzz/corpus/option_parser"
echo "Fuzzing of the option parser: ${seconds} s without findings."

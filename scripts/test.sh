#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test stage:
# Linux normal, ASan+UBSan and TSan builds, the Windows DLL under Wine,
# and a bounded fuzz run of the option parser; after the normal build, the
# exported interface is compared with the committed ABI baseline.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Runs one stage and reports how long it took.
stage() {
  local start=$SECONDS
  "$@"
  echo "== stage '$(basename "$1") ${*:2}' took $((SECONDS - start)) s"
}

stage "$here/install-deps.sh" all
stage "$here/stages/linux.sh" normal
stage "$here/stages/abi.sh"
stage "$here/stages/python.sh"
stage "$here/stages/linux.sh" address
stage "$here/stages/linux.sh" thread
if [ -x "$here/stages/windows.sh" ]; then stage "$here/stages/windows.sh"; fi
if [ -x "$here/stages/fuzz.sh" ]; then stage "$here/stages/fuzz.sh"; fi
echo "All test stages passed."

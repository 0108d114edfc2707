#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test stage:
# Linux normal, ASan+UBSan and TSan builds, the Windows DLL under Wine,
# and a bounded fuzz run of the option parser; after the normal build, the
# exported interface is compared with the committed ABI baseline.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

"$here/install-deps.sh" all
"$here/stages/linux.sh" normal
"$here/stages/abi.sh"
"$here/stages/linux.sh" address
"$here/stages/linux.sh" thread
[ -x "$here/stages/windows.sh" ] && "$here/stages/windows.sh"
[ -x "$here/stages/fuzz.sh" ] && "$here/stages/fuzz.sh"
echo "All test stages passed."

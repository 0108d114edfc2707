#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test stage:
# Linux normal, ASan+UBSan and TSan builds, the Windows DLL under Wine,
# and a bounded fuzz run of the option parser; after the normal build, the
# exported interface is compared with the committed ABI baseline, and the
# Python package and the lnav format are tested against that library; the
# Debian packages are made and the README's examples built against them.
#
# A stage whose tools are missing fails; none is left out quietly. Outside CI
# a machine without, say, Wine may leave stages out by name:
#   QX_SKIP_STAGES="windows fuzz" scripts/test.sh
# (names: deps normal abi python packages address thread windows fuzz). Those are reported as
# skipped, and the run then does not claim that all stages passed. In CI
# (CI=true) every stage runs: QX_SKIP_STAGES is refused.
#
# QX_JOBS=<n> sets the number of compile and test jobs for every stage
# (default: the cores; the Windows and fuzz stages at most 4).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

names=" deps normal abi python packages address thread windows fuzz "
skip=" ${QX_SKIP_STAGES:-} "
skip=${skip//,/ }
if [ "${CI:-}" = true ] && [ -n "${QX_SKIP_STAGES:-}" ]; then
  echo "CI=true: every stage must run, QX_SKIP_STAGES='$QX_SKIP_STAGES' is refused." >&2
  exit 1
fi
for name in $skip; do
  [[ $names == *" $name "* ]] || { echo "QX_SKIP_STAGES: no stage '$name' (stages:$names)" >&2; exit 1; }
done
skipped=()

# stage <name> <command...>: runs one stage and reports how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  if [[ $skip == *" $name "* ]]; then
    echo "== stage '$name' SKIPPED (QX_SKIP_STAGES)"
    skipped+=("$name")
    return
  fi
  "$@"
  echo "== stage '$name' took $((SECONDS - start)) s"
}

stage deps "$here/install-deps.sh" all
stage normal "$here/stages/linux.sh" normal
stage abi "$here/stages/abi.sh"
stage python "$here/stages/python.sh"
stage packages "$here/stages/packages.sh"
stage address "$here/stages/linux.sh" address
stage thread "$here/stages/linux.sh" thread
stage windows "$here/stages/windows.sh"
stage fuzz "$here/stages/fuzz.sh"
if [ ${#skipped[@]} -eq 0 ]; then
  echo "All test stages passed."
else
  echo "Test stages passed, but NOT all: skipped ${skipped[*]} (QX_SKIP_STAGES)."
fi

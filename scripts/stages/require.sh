# Sourced by the stage scripts: a stage whose tools are missing fails at once,
# naming the tool and the Debian package that brings it, instead of skipping
# part of its work. scripts/test.sh is where a whole stage may be left out
# (QX_SKIP_STAGES), and it reports such a stage as skipped.
#   require <stage> <package> <tool>...
require() {
  local stage=$1 package=$2 tool missing=()
  shift 2
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "$stage stage: ${missing[*]} not found (Debian package $package; scripts/install-deps.sh all installs it)." >&2
  echo "Outside CI, QX_SKIP_STAGES=$stage scripts/test.sh leaves the stage out and reports it as skipped." >&2
  exit 1
}

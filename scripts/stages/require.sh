# Sourced by the stage scripts: a stage whose tools are missing fails at once,
# naming the tool and the Debian package that brings it, instead of skipping
# part of its work. scripts/test.sh is where a whole stage may be left out
# (QX_SKIP_STAGES), and it reports such a stage as skipped.
#   require <stage> <package> <tool>...
#   require_module <stage> <package> <python> <module>
require() {
  local stage=$1 package=$2 tool missing=()
  shift 2
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  missing_tool "$stage" "$package" "${missing[*]}"
}

require_module() {
  "$3" -c "import $4" 2>/dev/null || missing_tool "$1" "$2" "Python module $4 (of $3)"
}

missing_tool() {
  echo "$1 stage: $3 not found (Debian package $2; scripts/install-deps.sh all installs it)." >&2
  echo "Outside CI, QX_SKIP_STAGES=$1 scripts/test.sh leaves the stage out and reports it as skipped." >&2
  exit 1
}

#!/usr/bin/env bash
# Runs Windows programs under Wine, headless, with the Wine prefix and Wine's
# socket folders inside the build tree (never ~/.wine).
#   wine-run.sh <wine-dir> --start      start the server and the prefix (created when new)
#   wine-run.sh <wine-dir> --stop       stop the server of that prefix
#   wine-run.sh <wine-dir> <program.exe> [arguments...]
# The first Wine process starts background services that inherit its standard
# streams; started from a pipe (CTest, tee) they would hold the pipe open until
# the server ends. --start therefore starts them with all three streams
# detached, and a run finds them running (or starts them the same way first;
# the server then stays until --stop).
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <wine-dir> --start|--stop|<program> [args...]" >&2; exit 2; }
dir=$(realpath -m "$1")  # Wine wants an absolute prefix
shift
mkdir -p "$dir/prefix" "$dir/tmp"
export WINEPREFIX=$dir/prefix
export TMPDIR=$dir/tmp
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all,err+module}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

# The server is up, with the prefix's background services started detached,
# from --start to --stop; "$dir/running" marks that time. --start always
# (re)starts them, a run only when the mark is missing.
start() {
  # One starter at a time: CTest may launch many programs at once. The lock's
  # descriptor is not handed on: the server would hold the lock for its life.
  exec 9>"$dir/start.lock"
  flock 9
  if [ "${1:-}" = always ] || [ ! -f "$dir/running" ]; then
    "$server" -p </dev/null >/dev/null 2>&1 9>&- || true
    # Creates the prefix when it is new, and in any case starts the services
    # (which then hold no pipe of ours).
    "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&-
    touch "$dir/running"
  fi
  exec 9>&-
}

stop() {
  "$server" -k </dev/null >/dev/null 2>&1 || true
  rm -f "$dir/running"
}

case $1 in
  --start) start always ;;
  --stop) stop ;;
  *)
    [ -f "$dir/running" ] || start
    exec "$wine" "$@"
    ;;
esac

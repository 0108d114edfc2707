# Sourced by the scripts: how many compile and test jobs run at once.
# QX_JOBS=<n> sets it for every script (a shared machine may want fewer than
# its cores); otherwise it is the number of cores, or the calling script's
# own cap: qx_jobs [cap].
qx_jobs() {
  local cap=${1:-}
  if [ -n "${QX_JOBS:-}" ]; then
    if ! [[ $QX_JOBS =~ ^[1-9][0-9]*$ ]]; then
      echo "QX_JOBS='$QX_JOBS' is no positive number of jobs." >&2
      exit 2
    fi
    echo "$QX_JOBS"
    return
  fi
  local cores
  cores=$(nproc)
  if [ -n "$cap" ] && [ "$cores" -gt "$cap" ]; then
    cores=$cap
  fi
  echo "$cores"
}

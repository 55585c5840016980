# Sourced: start_virtual_display DIR starts Xvfb on a free display number and
# openbox on it, adds both to the caller's PIDS array and exports DISPLAY.
# Returns 1 with a message when either does not come up. The screen is
# KELVORIA_SCREEN (WIDTHxHEIGHTxDEPTH), 1280x800x24 by default. The search for
# a free display starts at KELVORIA_FIRST_DISPLAY (0 by default), so that runs
# sharing a machine can keep to ranges of their own.

# How long a service the tests start may take to come up, in seconds: on a
# loaded machine openbox alone has taken more than 5 s.
KELVORIA_SERVICE_WAIT=${KELVORIA_SERVICE_WAIT:-60}

# Waits until a command succeeds, checking every tenth of a second, for at
# most KELVORIA_SERVICE_WAIT seconds; returns as soon as it does. Gives up at
# once if the service's process (PID, or "" for none) has ended.
#   wait_up WHAT PID COMMAND...
wait_up() {
  local what=$1 pid=$2 start=$SECONDS
  shift 2
  until "$@" >/dev/null 2>&1; do
    if [ -n "$pid" ] && ! still_running "$pid"; then
      echo "$what did not come up: its process ended" >&2
      return 1
    fi
    if ((SECONDS - start >= KELVORIA_SERVICE_WAIT)); then
      echo "$what did not come up within $KELVORIA_SERVICE_WAIT s" >&2
      return 1
    fi
    sleep 0.1
  done
}

# True while process $1 runs: not ended, and not ended but not yet reaped.
still_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

start_virtual_display() {
  local dir=$1 n
  if [ -z "${KELVORIA_FIRST_DISPLAY:-}" ]; then
    start_xvfb "$dir" || return 1
  else
    # Xvfb searches for a free display only when given no number: the first
    # free one of ten from there.
    for ((n = KELVORIA_FIRST_DISPLAY; n < KELVORIA_FIRST_DISPLAY + 10; n++)); do
      start_xvfb "$dir" ":$n" 2>/dev/null && break
    done
    [ -s "$dir/display" ] ||
      { echo "Xvfb found no free display from :$KELVORIA_FIRST_DISPLAY to :$((n - 1))" >&2; return 1; }
  fi
  export DISPLAY=":$(head -n1 "$dir/display")"
  openbox >"$dir/openbox.log" 2>&1 &
  PIDS+=($!)
  wait_up "openbox (the window manager on $DISPLAY)" $! window_manager_running ||
    { tail -n 5 "$dir/openbox.log" >&2; return 1; }
}

# Starts Xvfb in DIR on display $2, or the first free one; true once it is up.
start_xvfb() {
  local dir=$1
  Xvfb ${2:+"$2"} -displayfd 9 -screen 0 "${KELVORIA_SCREEN:-1280x800x24}" -nolisten tcp 9>"$dir/display" \
    >"$dir/xvfb.log" 2>&1 &
  PIDS+=($!)
  wait_up "Xvfb (the virtual display)" $! test -s "$dir/display" ||
    { tail -n 5 "$dir/xvfb.log" >&2; return 1; }
}

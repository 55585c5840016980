#!/usr/bin/env bash
# The machine's limits met at start-up: too few descriptors (ulimit -n) or
# threads (ulimit -u, for a user of its own) left for the panel. It ends at
# once, before any window and without the port, with one line naming what is
# short (Error 9001) and status 1, rather than a window that never paints or
# a box drawn black that no signal ends. With just enough of each, the
# splash, the main window and a failure's box work as usual, and SIGTERM
# ends the box promptly. The thread cases need root (setpriv to a user id
# that nothing else on the machine runs as); they are skipped otherwise.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
PORT=$KELVORIA_PORT1

# A user id of this run's own: the process limit counts every process of the
# user, and other tests run as nobody.
LIMITS_UID=$((40000 + RANDOM % 20000))
if [ "$(id -u)" = 0 ]; then
  chmod a+x "$WORK"
  chmod 666 "$PORT"
  mkdir -p -m 700 "$WORK/user-runtime"
  chown "$LIMITS_UID:$LIMITS_UID" "$WORK/user-runtime"
fi

# Starts the panel under a limit ($1: ulimit's option and value) as root or
# as the user of its own ($2: root or user).
start_limited() {
  local limit=$1 as=$2
  if [ "$as" = user ]; then
    (ulimit $limit && cd / && XDG_RUNTIME_DIR="$WORK/user-runtime" exec \
      setpriv --reuid="$LIMITS_UID" --regid="$LIMITS_UID" --clear-groups "$PANEL") \
      >"$WORK/panel.out" 2>"$WORK/panel.err" &
  else
    (ulimit $limit && exec "$PANEL") >"$WORK/panel.out" 2>"$WORK/panel.err" &
  fi
  PANEL_PID=$!
}

# case        | limit | as   | what the panel says (after "Kelvoria Shutter Display: ")
CASES="
descriptors   | -n 16 | root | Error 9001: The system gives the panel too few threads or open files \(only [0-9]+ more files may be open, of the 48 it needs: Too many open files \(see ulimit -n\)\)
threads       | -u 3  | user | Error 9001: The system gives the panel too few threads or open files \(only [0-9]+ of the [0-9]+ threads it needs could be started: Resource temporarily unavailable \(see ulimit -u\)\)
"
while IFS='|' read -r name limit as says; do
  read -r name <<<"$name"; read -r limit <<<"$limit"; read -r as <<<"$as"; says=${says# }
  [ -n "$name" ] || continue
  if [ "$as" = user ] && [ "$(id -u)" != 0 ]; then
    echo "SKIP $name: needs root to run as a user of its own"
    continue
  fi
  start=$(now_ms)
  start_limited "$limit" "$as"
  for ((i = 0; i < 50; i++)); do kill -0 "$PANEL_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$PANEL_PID" 2>/dev/null && fail "$name: still running 5 s after the start, under ulimit $limit: $(cat "$WORK/panel.err")"
  expect_status "$PANEL_PID" 1
  grep -q -x -E "Kelvoria Shutter Display: $says" "$WORK/panel.err" && [ "$(grep -c . "$WORK/panel.err")" = 1 ] ||
    fail "$name: the panel said: $(cat "$WORK/panel.err")"
  [ "$(line_size)" -eq 0 ] && [ ! -e "$(lock_file_of "$PORT")" ] || fail "$name: the port was used"
  echo "$name (ulimit $limit): ended after $(($(now_ms) - start)) ms: $(cat "$WORK/panel.err")"
done <<<"$CASES"

# Just enough descriptors, and the port missing: the box is drawn (not black),
# and SIGTERM while it is up ends the panel at once.
KELVORIA_PORT1="$WORK/no-such-device" start_limited "-n 64" root
SPLASH=$(find_window --pid "$PANEL_PID") || fail "-n 64: no splash window: $(cat "$WORK/panel.err")"
click_splash_away
box=$(box_of "$PANEL_PID") || fail "-n 64: no failure box: $(cat "$WORK/panel.err")"
sleep 1
import -window "$box" "$WORK/box.png"
lit=$(convert "$WORK/box.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v m="$lit" 'BEGIN { exit !(m > 0.3) }' || fail "-n 64: the box is drawn dark (mean $lit)"
start=$(now_ms)
kill -TERM "$PANEL_PID"
for ((i = 0; i < 30; i++)); do kill -0 "$PANEL_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PANEL_PID" 2>/dev/null && fail "-n 64: SIGTERM did not end the panel with its box up"
wait "$PANEL_PID" || true
echo "-n 64: box drawn (mean $lit), SIGTERM ended it after $(($(now_ms) - start)) ms"

# Just enough threads: the splash, the main window, a shutter and END PROGRAM.
if [ "$(id -u)" = 0 ]; then
  enough=$(($(nproc) + 5))
  start_limited "-u $enough" user
  SPLASH=$(find_window --pid "$PANEL_PID") || fail "-u $enough: no splash window: $(cat "$WORK/panel.err")"
  click_splash_away
  W=$(window_of "KELVORIA 2001")
  click_at "$W" ${SHUTTER[1]}
  expect_bytes "80"
  click_at "$W" $END_PROGRAM
  expect_exit 0
  echo "-u $enough: the panel ran as usual"
fi
echo "PASS"

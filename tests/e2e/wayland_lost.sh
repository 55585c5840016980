#!/usr/bin/env bash
# On Wayland, the compositor goes away under the panel (weston is killed),
# once while the main window is idle and once while routine 3 runs: the panel
# closes the port and ends with status 1 and one numbered error on standard
# error, its own sentence first. Nothing resumes: the line falls silent, no
# lock file is left, the line's settings are put back and an ordinary user
# may open the line. A healthy Wayland desktop that Qt talks about a lot is
# not taken for a lost one.
#
# Weston runs with its X11 back end on the test's virtual display, so that
# xdotool's keys reach the panel through it: a key dismisses the splash, Tab
# moves the focus to ROUTINE 3 and Space presses it.
source "$(dirname "$0")/lib.sh"
e2e_start_display

# Starts weston on the X display, with its socket in the test's runtime folder.
start_weston() {
  rm -f "$XDG_RUNTIME_DIR/kelvoria-wl"*
  weston --backend=x11-backend.so --socket=kelvoria-wl --width=1024 --height=700 --idle-time=0 \
    >"$WORK/weston.log" 2>&1 &
  WESTON_PID=$!
  PIDS+=("$WESTON_PID")
  wait_for 100 test -S "$XDG_RUNTIME_DIR/kelvoria-wl" || fail "weston did not start: $(cat "$WORK/weston.log")"
  WESTON_WINDOW=$(find_window --class "^Weston Compositor$") || fail "no weston window"
}

# Presses keys on weston's window, which hands them to the focused surface.
keys() {
  timeout 2 xdotool windowactivate --sync "$WESTON_WINDOW" >/dev/null 2>&1 || true
  xdotool key --delay 50 "$@"
}

# Starts the panel on weston with the given environment, dismisses its splash
# with keys until the main window opens the port ($1 names the case).
start_wayland_panel() {
  local where=$1 lock try
  shift
  env WAYLAND_DISPLAY=kelvoria-wl QT_QPA_PLATFORM=wayland "$@" "$PANEL" \
    >"$WORK/panel.out" 2>"$WORK/panel.err" &
  PANEL_PID=$!
  lock=$(lock_file_of "$KELVORIA_PORT1")
  for ((try = 0; try < 20; try++)); do
    [ -e "$lock" ] && break
    sleep 0.5
    keys x 2>/dev/null || true
  done
  wait_for 30 test -e "$lock" ||
    fail "$where: the main window did not open the port: $(tail -n 5 "$WORK/panel.err")"
}

# A healthy desktop that Qt talks about: every message asks the display's
# connection whether it broke, and Qt's debug lines are many. The panel must
# take none of them for a lost display: the key reaches SHUTTER1 and the
# panel lives until END PROGRAM, with status 0 and no error.
start_weston
e2e_start_sim
start_wayland_panel healthy QT_LOGGING_RULES='*.debug=true'
sleep 0.5
said=$(grep -c . "$WORK/panel.err")
keys space   # the focus starts on SHUTTER1
expect_bytes "80"
sleep 1
kill -0 "$PANEL_PID" 2>/dev/null || fail "healthy: the panel ended: $(grep Error "$WORK/panel.err")"
[ "$(grep -c . "$WORK/panel.err")" -gt "$said" ] || fail "healthy: Qt said nothing after the start: the case proves nothing"
kill -TERM "$PANEL_PID"
expect_exit 0
! grep -q 'Kelvoria Shutter Display: Error' "$WORK/panel.err" ||
  fail "healthy: $(grep 'Kelvoria Shutter Display: Error' "$WORK/panel.err")"
echo "healthy: $(($(grep -c . "$WORK/panel.err") - said)) lines of Qt's after the start, no ending"
{ kill "$WESTON_PID" "$SIM_PID"; wait "$WESTON_PID" "$SIM_PID" || true; } 2>/dev/null

for where in idle routine3; do
  rm -f "$WORK/port" "$WORK/line.bin"
  start_weston
  e2e_start_sim
  settings=$(line_settings "$KELVORIA_PORT1")
  # The splash goes at a key; the main window opens the port as it loads.
  start_wayland_panel "$where"
  [ "$(line_settings "$KELVORIA_PORT1")" != "$settings" ] || fail "$where: the panel did not set the line"
  sleep 0.5
  if [ "$where" = routine3 ]; then
    # The focus starts on SHUTTER1; ROUTINE 3 is the tenth stop.
    keys Tab Tab Tab Tab Tab Tab Tab Tab Tab space
    wait_for 50 bash -c "[ \$(stat -c %s '$WORK/line.bin') -ge 8 ]" || fail "routine 3 sent nothing"
  fi
  before=$(line_size)

  { kill -KILL "$WESTON_PID"; wait "$WESTON_PID" || true; } 2>/dev/null
  expect_display_lost_ending "$where" "$settings"
  echo "$where: $((AFTER - before)) bytes after the compositor went; $(head -n1 "$WORK/panel.err")"
  kill "$SIM_PID"
  wait "$SIM_PID" 2>/dev/null || true
done
echo "PASS"

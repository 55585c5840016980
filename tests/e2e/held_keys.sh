#!/usr/bin/env bash
# A key held on the focused shutter button presses it once, when it is let
# go, as a single press does, however busy the machine and with the X
# server's auto-repeat on; two quick presses press twice. Space, Return and
# keypad Enter in turn on SHUTTER1, each held for a few seconds while two
# busy loops load the machine; then Alt+1, which presses as it goes down.
# First, Space held on the splash, which dismisses it, presses nothing.
# Last, a Space pressed on SHUTTER1 presses it however the splash was
# dismissed: by Space, a letter, Return or a click.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
xset r on
xset r rate 200 30   # repeats from 200 ms after the press, 30 a second
# Space held on the splash dismisses it; its repeats then reach the main
# window, and must press nothing there.
e2e_start_panel_splash
for ((try = 0; try < 10; try++)); do
  timeout 2 xdotool windowactivate --sync "$SPLASH" >/dev/null 2>&1 || true
  xdotool keydown space
  wait_for 10 sh -c "! xwininfo -id $SPLASH 2>/dev/null | grep -q IsViewable" && break
  xdotool keyup space
done
xwininfo -id "$SPLASH" 2>/dev/null | grep -q IsViewable && fail "Space held did not dismiss the splash"
sleep 2
xdotool keyup space
sleep 0.5
[ "$(line_size)" -eq 0 ] || fail "Space held on the splash went on to press: '$(line_bytes)'"
echo "Space held through the splash: no press"
W=$(window_of "KELVORIA 2001")
timeout 5 xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
[ "$(xdotool getactivewindow)" = "$W" ] || fail "the main window did not take the keyboard"

BUSY=()
for _ in 1 2; do
  sh -c 'while :; do :; done' &
  PIDS+=($!)
  BUSY+=($!)
done

# Shutter 1's bytes, expected so far, and whether it is open now.
want=()
open=false
toggled() {
  if $open; then want+=(81); open=false; else want+=(80); open=true; fi
}

for key in space Return KP_Enter; do
  before=$(line_size)
  xdotool keydown "$key"
  sleep 3
  [ "$(line_size)" = "$before" ] ||
    fail "$key held: the line carries '$(line_bytes)' before the key was let go"
  xdotool keyup "$key"
  toggled
  expect_bytes "${want[*]}"
  echo "$key held 3 s: one press"
  xdotool key --delay 150 "$key" "$key"
  toggled
  toggled
  expect_bytes "${want[*]}"
  echo "$key pressed twice: two presses"
done
# An access key presses when it goes down: once, however long it is held.
xdotool keydown alt+1
toggled
expect_bytes "${want[*]}"
sleep 3
[ "$(line_bytes)" = "${want[*]}" ] || fail "Alt+1 held: the line carries '$(line_bytes)', expected '${want[*]}'"
xdotool keyup alt+1
echo "Alt+1 held 3 s: one press"

sleep 1
[ "$(line_bytes)" = "${want[*]}" ] || fail "late bytes: '$(line_bytes)', expected '${want[*]}'"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

kill -TERM "$PANEL_PID"
expect_exit 0
kill "${BUSY[@]}"

# The splash dismissed each way, then Space once on the focused SHUTTER1: it
# presses, whether or not the dismissing key's release ever reached the
# program (it goes to the splash as that closes, or to no window at all).
key_on_splash() {
  timeout 2 xdotool windowactivate --sync "$SPLASH" >/dev/null 2>&1 || true
  xdotool key "$1"
}
for how in space a Return click space a Return click; do
  e2e_start_panel_splash
  if [ "$how" = click ]; then
    dismiss_splash 10 xdotool mousemove --window "$SPLASH" 20 270 click 1
  else
    dismiss_splash 10 key_on_splash "$how"
  fi
  W=$(window_of "KELVORIA 2001")
  timeout 5 xdotool windowactivate --sync "$W" >/dev/null 2>&1 || true
  [ "$(xdotool getactivewindow)" = "$W" ] || fail "after $how: the main window did not take the keyboard"
  before=$(line_size)
  xdotool key space
  want+=(80)  # a new panel: every shutter taken as closed
  wait_for 30 sh -c "[ \$(stat -c %s '$WORK/line.bin') -gt $before ]" ||
    fail "the splash dismissed by $how: Space on SHUTTER1 pressed nothing"
  expect_bytes "${want[*]}"
  echo "the splash dismissed by $how, then Space: SHUTTER1 pressed"
  kill -TERM "$PANEL_PID"
  expect_exit 0
done
echo "PASS"

#!/usr/bin/env bash
# A key held on the focused shutter button presses it once, when it is let
# go, as a single press does, however busy the machine and with the X
# server's auto-repeat on; two quick presses press twice. Space, Return and
# keypad Enter in turn on SHUTTER1, each held for a few seconds while two
# busy loops load the machine; then Alt+1, which presses as it goes down.
# First, Space held on the splash, which dismisses it, presses nothing.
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

for _ in 1 2; do
  sh -c 'while :; do :; done' &
  PIDS+=($!)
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
echo "PASS"

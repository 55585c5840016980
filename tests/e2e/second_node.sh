#!/usr/bin/env bash
# A second device node for the line the panel holds (made by root with the
# pseudo-terminal's own major and minor numbers): a second panel given it is
# told the line is held by the first, by its lock by device number, and
# sends nothing; the first goes on.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" = 0 ] || { echo "SKIP: making a device node needs root"; exit 77; }
e2e_start_display
e2e_start_sim
e2e_start_panel
W=$(window_of "KELVORIA 2001")
FIRST_PID=$PANEL_PID
NODE="$WORK/second-name"
mknod "$NODE" c $((0x$(stat -c %t "$KELVORIA_PORT1"))) $((0x$(stat -c %T "$KELVORIA_PORT1"))) ||
  fail "no device node"
DEVICE_LOCK=$(device_lock_of "$KELVORIA_PORT1")

KELVORIA_PORT1=$NODE "$PANEL" >"$WORK/second.out" 2>"$WORK/second.err" &
SECOND_PID=$!
PIDS+=("$SECOND_PID")
SPLASH=$(find_window --pid "$SECOND_PID") || fail "no splash from the second panel"
dismiss_splash 10 xdotool mousemove --window "$SPLASH" 20 270 click 1
box=$(box_of "$SECOND_PID") || fail "no box from the second panel: $(cat "$WORK/second.err")"
wait_for 30 grep -q "Error" "$WORK/second.err" || fail "nothing on stderr"
grep -q -x "Kelvoria Shutter Display: Error 1002: Serial port 1 is in use by another program ($NODE: held by a program, process $FIRST_PID (lock file $DEVICE_LOCK))" \
  "$WORK/second.err" || fail "unexpected failure text: $(cat "$WORK/second.err")"
xdotool windowmove --sync "$box" 0 0 || fail "the box could not be moved aside"
acknowledge_box "$box" "$SECOND_PID" 1000
expect_status "$SECOND_PID" 1
[ ! -s "$WORK/line.bin" ] || fail "bytes on the line: $(line_bytes)"
[ -e "$DEVICE_LOCK" ] || fail "the first panel's lock by device number was removed"
click_at "$W" ${SHUTTER[4]}   # SHUTTER4 on the first panel
expect_bytes "90"
click_at "$W" $END_PROGRAM
expect_exit 0
expect_port_free "$KELVORIA_PORT1"
echo "PASS"

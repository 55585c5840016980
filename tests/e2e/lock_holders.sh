#!/usr/bin/env bash
# Another serial program holds the line with a lock file in the text form
# (its process number in ten columns), an hour old: the panel refuses the line
# naming the process (box, standard error, status 1), sends nothing and leaves
# the lock exactly as it was. Once that program has gone, the lock is stale:
# the panel takes the line, keeps a lock by device number beside the one by
# name while it runs, and leaves neither behind.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
LOCK=$(lock_file_of "$KELVORIA_PORT1")
sleep 1000 &
HOLDER=$!
PIDS+=("$HOLDER")
printf '%10d\n' "$HOLDER" >"$LOCK"
touch -d '1 hour ago' "$LOCK"
before=$(stat -c '%Y %s' "$LOCK")

e2e_start_panel_splash
dismiss_splash 10 xdotool mousemove --window "$SPLASH" 20 270 click 1
box=$(box_of "$PANEL_PID") || fail "no box: $(cat "$WORK/panel.err")"
wait_for 30 grep -q "Error 1002" "$WORK/panel.err" || fail "nothing on stderr: $(cat "$WORK/panel.err")"
grep -q -x "Kelvoria Shutter Display: Error 1002: Serial port 1 is in use by another program ($KELVORIA_PORT1: held by a program, process $HOLDER (lock file $LOCK))" \
  "$WORK/panel.err" || fail "unexpected failure text: $(cat "$WORK/panel.err")"
acknowledge_box "$box" "$PANEL_PID" 1000
expect_status "$PANEL_PID" 1
[ "$(stat -c '%Y %s' "$LOCK" 2>/dev/null)" = "$before" ] || fail "the holder's lock was changed or removed"
[ "$(cat "$LOCK")" = "$(printf '%10d' "$HOLDER")" ] || fail "the holder's lock was rewritten: $(cat "$LOCK")"
[ ! -s "$WORK/line.bin" ] || fail "bytes sent on a held line: $(line_bytes)"

kill "$HOLDER"
wait "$HOLDER" 2>/dev/null || true
e2e_start_panel
W=$(window_of "KELVORIA 2001")
DEVICE_LOCK=$(device_lock_of "$KELVORIA_PORT1")
[ "$(cat "$DEVICE_LOCK" 2>/dev/null)" = "$(printf '%10d' "$PANEL_PID")" ] ||
  fail "no lock by device number with the panel's process: '$(cat "$DEVICE_LOCK" 2>&1)'"
head -n1 "$LOCK" | grep -q -x "$PANEL_PID" || fail "the lock by name does not begin with the panel's process: $(cat "$LOCK")"
click_at "$W" ${SHUTTER[4]}
expect_bytes "90"
click_at "$W" $END_PROGRAM
expect_exit 0
expect_port_free "$KELVORIA_PORT1"
echo "PASS"

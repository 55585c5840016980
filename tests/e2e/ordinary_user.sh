#!/usr/bin/env bash
# The panel run by an ordinary user (nobody, in no group), as on an operator's
# desktop, against what such a user meets: a device the user may not write, a
# lock file left by another user's program that no longer runs, a lock file of
# a program that still runs (readable, and readable by root alone), and the
# user's own stale lock file. Each refusal is a box with its own number and
# the fix, the same text on standard error, and status 1; the user's own
# stale lock is taken over silently, here with the port named bare (pts/N),
# which is read in /dev even from a folder that holds a file of that name.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
e2e_user_setup
PORT=$KELVORIA_PORT1
LOCK=$(lock_file_of "$PORT")
# The lock files written here are root's and name dead or foreign processes:
# one left behind by a failed run would refuse an ordinary user's panel on
# the next pseudo-terminal of that number, in this or any other test run.
trap 'cleanup; [ "$BASHPID" != "$MAIN_SHELL" ] || rm -f "$LOCK"' EXIT
chgrp dialout "$PORT"
chmod 660 "$PORT"

# A process id that no longer runs.
true &
DEAD=$!
wait "$DEAD"

# Starts the user's panel, expects error $1 and a line matching $2 on
# standard error, acknowledges the box and expects status 1.
expect_user_refused() {
  local number=$1 pattern=$2 box
  e2e_start_user_panel
  box=$(box_of "$PANEL_PID") || fail "no failure box: $(cat "$WORK/panel.err")"
  wait_for 30 grep -q "Error $number" "$WORK/panel.err" || fail "expected error $number: $(cat "$WORK/panel.err")"
  grep -q -x "Kelvoria Shutter Display: Error $number: $pattern" "$WORK/panel.err" ||
    fail "unexpected failure text: $(cat "$WORK/panel.err")"
  acknowledge_box "$box" "$PANEL_PID" 1000
  expect_status "$PANEL_PID" 1
  expect_no_crash_text "$WORK/panel.err"
  echo "$(grep Error "$WORK/panel.err")"
}

# Not in the group that may write the device.
expect_user_refused 1009 \
  "No permission to use serial port 1 ($PORT: add the user nobody to the dialout group (sudo adduser nobody dialout), then log out and in again)"
chmod 666 "$PORT"

# Another user's lock file, its program gone: the user may not remove it.
printf '%s\nkelvoria-shutter-display\n%s\n' "$DEAD" "$(hostname)" >"$LOCK"
chmod 644 "$LOCK"
expect_user_refused 1010 \
  "Serial port 1 is locked by a lock file that no running program holds ($PORT: $LOCK was left by kelvoria-shutter-display, process $DEAD, which no longer runs, and this user may not remove it; remove it with: sudo rm $LOCK)"
[ -e "$LOCK" ] || fail "another user's lock file went"

# Another user's program that holds the port.
sleep 600 &
HOLDER=$!
PIDS+=("$HOLDER")
printf '%s\nminicom\n%s\n' "$HOLDER" "$(hostname)" >"$LOCK"
expect_user_refused 1002 \
  "Serial port 1 is in use by another program ($PORT: held by minicom, process $HOLDER (lock file $LOCK))"
# The same, its lock file readable by root alone (written with umask 077): the
# user cannot tell which program holds the port, and must not take it for stale.
chmod 600 "$LOCK"
touch -d '-1 hour' "$LOCK"
expect_user_refused 1002 \
  "Serial port 1 is in use by another program ($PORT: the record in its lock file $LOCK cannot be read, so the program holding the line cannot be named; if no program uses the line, remove it with: sudo rm $LOCK)"
[ "$(cat "$LOCK")" = "$(printf '%s\nminicom\n%s' "$HOLDER" "$(hostname)")" ] || fail "the unreadable lock file changed"
kill "$HOLDER"
rm -f "$LOCK"

# The user's own stale lock file is taken over; the bare name means /dev/pts/N
# whatever the current folder holds.
"${AS_USER[@]}" sh -c "printf '%s\nkelvoria-shutter-display\n%s\n' $DEAD \"\$(hostname)\" >'$LOCK'"
mkdir -p "$WORK/cwd/pts"
echo "not the port" >"$WORK/cwd/${PORT#/dev/}"
chmod -R a+rX "$WORK/cwd"
export KELVORIA_PORT1=${PORT#/dev/}
USER_CWD=$WORK/cwd e2e_start_user_panel
W=$(window_of "KELVORIA 2001")
click_at "$W" ${SHUTTER[4]}
expect_bytes "90"
[ "$(cat "$WORK/cwd/${PORT#/dev/}")" = "not the port" ] || fail "the file in the current folder changed"
grep -q "^$PANEL_PID\$" "$LOCK" || fail "the lock file is not the panel's: $(cat "$LOCK")"
click_at "$W" $END_PROGRAM
expect_exit 0
[ ! -s "$WORK/panel.err" ] || fail "the panel said: $(cat "$WORK/panel.err")"
expect_port_free "$PORT"
echo "PASS"

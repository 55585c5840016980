#!/usr/bin/env bash
# The display goes away under the panel while routine 1 runs (the X server is
# killed): the panel closes the port and ends with status 1 and a numbered
# error on standard error, its own sentence first. Nothing resumes: the line
# falls silent, no lock file is left, the line's settings are put back and an
# ordinary user may open the line.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
settings=$(line_settings "$KELVORIA_PORT1")
e2e_start_panel
W=$(window_of "KELVORIA 2001")
click_at "$W" 44 364   # ROUTINE 1
wait_for 50 bash -c "[ \$(stat -c %s '$WORK/line.bin') -ge 8 ]" || fail "routine 1 sent nothing"

{ kill -KILL "${PIDS[0]}"; wait "${PIDS[0]}" || true; } 2>/dev/null   # the X server, started first
expect_exit 1
after=$(line_size)
sleep 0.5
[ "$(line_size)" = "$after" ] || fail "bytes after the panel ended"
head -n1 "$WORK/panel.err" |
  grep -q -x "Kelvoria Shutter Display: Error 3002: The connection to the display was lost (.*)" ||
  fail "unexpected failure text: $(cat "$WORK/panel.err")"
[ "$(grep -c Error "$WORK/panel.err")" = 1 ] || fail "reported more than once: $(cat "$WORK/panel.err")"
expect_no_crash_text "$WORK/panel.err"
line_has_only_commands || fail "stray bytes on the line: $(line_bytes)"
expect_line_restored "$KELVORIA_PORT1" "$settings"
expect_port_free "$KELVORIA_PORT1"
cat "$WORK/panel.err"
echo "PASS"

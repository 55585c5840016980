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
click_at "$W" ${ROUTINE[1]}
wait_for 50 bash -c "[ \$(stat -c %s '$WORK/line.bin') -ge 8 ]" || fail "routine 1 sent nothing"

{ kill -KILL "${PIDS[0]}"; wait "${PIDS[0]}" || true; } 2>/dev/null   # the X server, started first
expect_display_lost_ending "" "$settings"
cat "$WORK/panel.err"
echo "PASS"

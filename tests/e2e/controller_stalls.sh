#!/usr/bin/env bash
# The controller stops taking bytes during routine 3 (the simulator is
# stopped, so nobody reads the pseudo-terminal). Once the line's buffer is
# full and has taken nothing for 2 s, the panel says so in the operator's
# words, with the box and the same
# text on standard error, and ends with status 1 once the box is acknowledged,
# leaving the port free. A pseudo-terminal does not report its queue, so this
# takes as long as the routine needs to fill the buffer (about 20 KB).
# Then END PROGRAM with the line stuck the same way: the panel still ends at
# once with status 0.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
e2e_start_panel
W=$(window_of "KELVORIA 2001")
click_at "$W" ${ROUTINE[3]}
wait_for 50 bash -c "[ \$(stat -c %s '$WORK/line.bin') -ge 4 ]" || fail "routine 3 sent nothing"
kill -STOP "$SIM_PID"
stalled=$(now_ms)
while (($(now_ms) - stalled < 400000)); do
  box=$(xdotool search --all --pid "$PANEL_PID" --onlyvisible --name '^Kelvoria Shutter Display$' 2>/dev/null | head -n1) && [ -n "$box" ] && break
  kill -0 "$PANEL_PID" 2>/dev/null || fail "the panel ended without a box: $(cat "$WORK/panel.err")"
  sleep 0.1
done
[ -n "${box:-}" ] || fail "no box 400 s after the controller stopped"
echo "box $(($(now_ms) - stalled)) ms after the controller stopped taking bytes"
wait_for 30 grep -q "Error 1012" "$WORK/panel.err" || fail "nothing on stderr: $(cat "$WORK/panel.err")"
grep -q -x "Kelvoria Shutter Display: Error 1012: The controller has stopped accepting commands ($KELVORIA_PORT1: .*)" \
  "$WORK/panel.err" || fail "unexpected failure text: $(cat "$WORK/panel.err")"
# The port is let go before the box is shown.
[ ! -e "$(lock_file_of "$KELVORIA_PORT1")" ] || fail "lock file kept while the box is up"
acknowledge_box "$box" "$PANEL_PID" 1000
expect_status "$PANEL_PID" 1
expect_no_crash_text "$WORK/panel.err"
kill -CONT "$SIM_PID"
expect_port_free "$KELVORIA_PORT1"

# END PROGRAM on a line that takes nothing: the pseudo-terminal does not tell
# what it holds, so there is nothing to wait for.
e2e_start_panel
W=$(window_of "KELVORIA 2001")
kill -STOP "$SIM_PID"
click_at "$W" ${SHUTTER[4]}
start=$(now_ms)
click_at "$W" $END_PROGRAM
expect_exit 0
echo "END PROGRAM on a stuck line: ended within $(($(now_ms) - start)) ms"
kill -CONT "$SIM_PID"
expect_port_free "$KELVORIA_PORT1"
echo "PASS"

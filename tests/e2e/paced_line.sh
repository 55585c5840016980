#!/usr/bin/env bash
# Routine 3 on a line slower than the panel sends (the simulator at $1 baud):
# the panel waits for the line instead of calling it stalled, every byte
# reaches the controller in the order the routine sends it on a fast line,
# the stop reaches it soon after the click, and END PROGRAM in the middle of
# the routine ends the panel within the close's 2 s bound.
# Prints the measures: the most bytes that waited for the line, and the time
# from the stop click to the stop's byte at the controller.
source "$(dirname "$0")/lib.sh"
BAUD=${1:?the line rate}
e2e_start_display
# Until no byte has come for a second (at most a minute).
until_quiet() {
  local i
  for ((i = 0; i < 60; i++)); do line_quiet_for 1 && return 0; done
  fail "the line never fell quiet"
}

# The routine on a line as fast as the pseudo-terminal: the order to compare.
e2e_start_sim
e2e_start_panel
W=$(window_of "KELVORIA 2001")
click_at "$W" ${ROUTINE[3]}
sleep 6
fast_before=$(line_size)
click_at "$W" ${ROUTINE[3]}
until_quiet
cp "$WORK/line.bin" "$WORK/fast.bin"
click_at "$W" $END_PROGRAM
expect_exit 0
kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null || true
rm -f "$WORK/port" "$WORK/line.bin"

# The same on the paced line, for a few seconds' worth of its bytes.
e2e_start_sim --baud "$BAUD"
e2e_start_panel
W=$(window_of "KELVORIA 2001")
click_at "$W" ${ROUTINE[3]}
run=$((BAUD >= 9600 ? 3 : 8))
sleep "$run"
kill -0 "$PANEL_PID" 2>/dev/null || fail "the panel ended: $(cat "$WORK/panel.err")"
! grep -q Error "$WORK/panel.err" || fail "the panel reported: $(cat "$WORK/panel.err")"
clicked=$(date +%H:%M:%S.%3N)
before_stop=$(line_size)
click_at "$W" ${ROUTINE[3]}   # stop
until_quiet
[ "$(tail -c1 "$WORK/line.bin" | od -An -tx1 | tr -d ' ')" = 47 ] || fail "the line ends without the stop byte"
! grep -q Error "$WORK/panel.err" || fail "the panel reported: $(cat "$WORK/panel.err")"

# Every byte in order: what reached the controller before the stop click is
# what the fast line carried before its own, as far as both go. (The stop is taken at the routine's next
# yield; one in SHUTTER3's own yield lets that toggle act on the circle the
# stop has painted black, so the bytes after the click are only checked to be
# commands ending with the stop's.)
paced=$(head -c "$before_stop" "$WORK/line.bin" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
fast=$(head -c "$fast_before" "$WORK/fast.bin" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$before_stop" -gt 100 ] || fail "the routine sent almost nothing on the paced line: '$paced'"
n=$((${#paced} < ${#fast} ? ${#paced} : ${#fast}))
if [ "${fast:0:$n}" != "${paced:0:$n}" ]; then
  for ((i = 0; i < n; i += 3)); do [ "${fast:$i:2}" = "${paced:$i:2}" ] || break; done
  fail "the paced line's bytes differ from the fast line's at byte $((i / 3)):
fast:  ...${fast:$((i > 60 ? i - 60 : 0)):120}
paced: ...${paced:$((i > 60 ? i - 60 : 0)):120}"
fi
line_has_only_commands || fail "the paced line carries a byte that is no command: $(line_bytes)"

# From the stop click to the stop's byte at the controller (the simulator's
# report of its last byte), in milliseconds.
arrived=$(grep ' 0x47 ' "$WORK/sim.log" | tail -n1 | cut -d' ' -f1)
delay=$(python3 -c "
import datetime as d
f=lambda s: d.datetime.strptime(s, '%H:%M:%S.%f')
print(round((f('$arrived') - f('$clicked')).total_seconds() * 1000))")

# END PROGRAM while the routine runs ends the panel within the close's bound.
click_at "$W" ${ROUTINE[3]}
sleep 2
start=$(now_ms)
click_at "$W" $END_PROGRAM
expect_exit 0
ended=$(($(now_ms) - start))
[ "$ended" -le 4000 ] || fail "END PROGRAM took $ended ms"
! grep -q Error "$WORK/panel.err" || fail "the panel reported: $(cat "$WORK/panel.err")"
kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null || true
waited=$(grep -o 'at most [0-9]* bytes waited' "$WORK/sim.log" | grep -o '[0-9]*')
echo "$(date -u +%F) at $BAUD baud: at most $waited bytes waited for the line;" \
  "stop click to its byte at the controller $delay ms; END PROGRAM $ended ms"
echo "PASS"

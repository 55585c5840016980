#!/usr/bin/env bash
# 3,000 clicks on SHUTTER3 queued while the panel cannot take them: each is
# handled at the yield the one before it opens, nested only so deep, so the
# panel stays alive and shutter 3 toggles once per click, opening first.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
e2e_start_panel
W=$(window_of "KELVORIA 2001")
clicks=3000
: "${QUEUE_CLICKS:?QUEUE_CLICKS must name kelvoria-queue-clicks}"
# Held still, the panel cannot read its input: every click waits in its queue.
kill -STOP "$PANEL_PID"
"$QUEUE_CLICKS" "$W" ${SHUTTER[3]} "$clicks" || fail "the clicks were not sent"
kill -CONT "$PANEL_PID"
count_codes() { od -An -v -tx1 "$WORK/line.bin" | tr -s ' \n' '\n' | grep -c -x -E '84|85' || true; }
wait_for 1200 bash -c "[ \$(od -An -v -tx1 '$WORK/line.bin' | tr -s ' \n' '\n' | grep -c -x -E '84|85') -ge $clicks ]" ||
  fail "$(count_codes) toggles of shutter 3 for $clicks clicks"
sleep 1
kill -0 "$PANEL_PID" 2>/dev/null || fail "the panel ended"
[ "$(count_codes)" -eq "$clicks" ] || fail "$(count_codes) toggles of shutter 3 for $clicks clicks"
line_has_only_commands || fail "other bytes on the line: $(line_bytes | head -c 200)"
[ "$(od -An -v -tx1 "$WORK/line.bin" | tr -s ' \n' '\n' | grep -v '^$' | sort -u | tr '\n' ' ')" = "84 85 " ] ||
  fail "bytes other than shutter 3's"
[ "$(od -An -N1 -tx1 "$WORK/line.bin" | tr -d ' ')" = "84" ] || fail "the first toggle did not open shutter 3"
# Still answering: END PROGRAM ends it.
click_at "$W" $END_PROGRAM
expect_exit 0
echo "PASS"

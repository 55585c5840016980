#!/usr/bin/env bash
# SIGTERM, SIGINT, SIGHUP and SIGQUIT each end the panel as END PROGRAM does,
# idle, inside a routine, and in the middle of one of routine 2's long waits:
# status 0, the routine stops at its next yield (at most one step's bytes after
# the signal, nothing once ended; and a step whose wait the signal came in still
# reaches the line, as the signal is acted on at the yield, not in the wait), and
# the port is left free: no lock file, the line's settings put back, and the
# kernel's exclusive mode cleared so an ordinary user may open the line while
# the simulator still holds it.
# The panel runs as root, as the operator's earlier panel might have.
# Last, a signal while the splash is up ends the program at once, status 0.
source "$(dirname "$0")/lib.sh"

# True once routine 2 has sent its end code: its pass is over.
pass_ended() { od -An -v -tx1 "$WORK/line.bin" | grep -qw 87; }

# Waits (at most 5 s) until the line holds $1 bytes; prints when it did.
line_reaches_ms() {
  local start
  start=$(now_ms)
  until [ "$(line_size)" -ge "$1" ]; do
    (($(now_ms) - start < 5000)) || return 1
    sleep 0.005
  done
  now_ms
}

# For a routine 2 pass begun with the line at $1 bytes: returns a third of a
# step after its fourth step's bytes (close 3, open 4), inside the wait before
# its fifth (close 4, open 5), whose two bytes then go before the next yield.
# Not the wait before a step that begins with shutter 3: that shutter's
# handler yields before it acts, so a signal there is acted on before that
# step sends anything, as it should be.
into_wait_before_fifth_step() {
  local third fourth
  # The cycle mark and steps 1 to 3 (1, 2 and 2 bytes), then step 4 (2).
  third=$(line_reaches_ms $(($1 + 6))) || return 1
  fourth=$(line_reaches_ms $(($1 + 8))) || return 1
  sleep "$(awk -v gap=$((fourth - third)) 'BEGIN { printf "%.3f", gap / 3000 }')"
}
e2e_start_display

for signal in TERM INT HUP QUIT; do
  for where in idle routine wait; do
    for try in 1 2 3; do
      rm -f "$WORK/port" "$WORK/line.bin"
      e2e_start_sim
      settings=$(line_settings "$KELVORIA_PORT1")
      e2e_start_panel
      W=$(window_of "KELVORIA 2001")
      [ -e "$(lock_file_of "$KELVORIA_PORT1")" ] || fail "no lock file while the panel runs"
      if [ "$where" = routine ]; then
        click_at "$W" ${ROUTINE[1]}
        wait_for 50 bash -c "[ \$(stat -c %s '$WORK/line.bin') -ge 8 ]" || fail "routine 1 sent nothing"
      elif [ "$where" = wait ]; then
        # Routine 2 at exposure 10 (select "1", then End selects "10"): its
        # steps are hundreds of milliseconds apart. The signal goes inside the
        # wait before its fifth step, never at a yield. A pass that has
        # already ended (its end code, 0x87, on the line) means the exposure
        # was not taken: chosen again and the pass started again.
        for start in 1 2 3; do
          click_at "$W" $EXPOSURE_LIST
          xdotool key End
          base=$(line_size)
          click_at "$W" ${ROUTINE[2]}
          into_wait_before_fifth_step "$base" || fail "SIG$signal $where: routine 2 stopped early"
          pass_ended || break
          echo "SIG$signal $where: routine 2's pass ended before the signal (start $start); again"
        done
        ! pass_ended || fail "SIG$signal $where: routine 2 never ran at exposure 10"
      else
        click_at "$W" ${SHUTTER[4]}
        expect_bytes "90"
      fi
      before=$(line_size)
      sent=$(now_ms)
      kill -s "$signal" "$PANEL_PID"
      expect_exit 0
      ended=$(($(now_ms) - sent))
      after=$(line_size)
      sleep 0.5
      [ "$(line_size)" = "$after" ] || fail "SIG$signal $where: bytes after the panel ended"
      [ $((after - before)) -le 6 ] ||
        fail "SIG$signal $where: $((after - before)) bytes after the signal, more than one step"
      if [ "$where" = wait ] && [ $((after - before)) -lt 1 ]; then
        # Under heavy load the test can fall behind by a third of a step:
        # then the signal came at the step's yield, after its bytes. A panel
        # that acts inside the handler loses the step every time, so three
        # misses in a row are its fault.
        [ "$try" -lt 3 ] ||
          fail "SIG$signal $where: the step whose wait the signal came in never reached the line"
        echo "SIG$signal $where: no byte after the signal (try $try): it may have come at a yield; again"
        kill "$SIM_PID"
        wait "$SIM_PID" 2>/dev/null || true
        continue
      fi
      [ ! -s "$WORK/panel.err" ] || fail "SIG$signal $where: the panel said: $(cat "$WORK/panel.err")"
      expect_line_restored "$KELVORIA_PORT1" "$settings"
      expect_port_free "$KELVORIA_PORT1"
      echo "SIG$signal $where: ended after $ended ms, $((after - before)) bytes after the signal"
      kill "$SIM_PID"
      wait "$SIM_PID" 2>/dev/null || true
      break
    done
  done
done

# On the splash: nothing is open yet, the program simply ends.
e2e_start_sim
e2e_start_panel_splash
kill -TERM "$PANEL_PID"
expect_exit 0
echo "PASS"

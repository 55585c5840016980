#!/usr/bin/env bash
# The sound server killed, terminated or stopped while the start-up sound
# plays: the sound ends and nothing else (a stopped server is given 2 s, then
# told), its player reaped as it ends. The splash hands over, the main
# window answers (SHUTTER1 reaches the line) and END PROGRAM ends with status 0;
# and the panel ended on the splash while the server is stopped.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
SOUND="$KELVORIA_DRIVE_C/My Music/aamra[1].wav"
mkdir -p "$(dirname "$SOUND")"
sox -n -r 44100 -c 2 -b 16 "$SOUND" synth 30 sine 440 vol 0.5

sent=""   # the line's bytes so far, over all the cases
for signal in KILL TERM STOP; do
  # A server of this case's own, so that no case inherits another's remains.
  eval "$(KELVORIA_PULSE_DIR="$WORK/pulse-$signal" bash "$(dirname "$0")/../../scripts/sound-server.sh")"
  server_pid=$(cat "$WORK/pulse-$signal/pulse/pid")
  PIDS+=("$server_pid")
  e2e_start_panel_splash
  wait_for 50 bash -c '[ -n "$(pactl list short sink-inputs)" ]' || fail "the sound never started ($signal)"
  sleep 0.5
  kill -"$signal" "$server_pid"
  sleep 1
  kill -0 "$PANEL_PID" 2>/dev/null || fail "the panel ended when the server got SIG$signal"
  # A server that stops taking the sound mid-stream is given 2 s, as one that
  # does not answer is, and told; the splash stays up meanwhile.
  if [ "$signal" = STOP ]; then
    wait_for 50 grep -q . "$WORK/panel.err" || fail "a server stopped mid-stream was not told"
    grep -q -x "Kelvoria Shutter Display: the start-up sound .*: cut short: the sound server took nothing more within 2 s" \
      "$WORK/panel.err" || fail "a server stopped mid-stream was told as: $(cat "$WORK/panel.err")"
  fi
  # The player, ended with its sound, is reaped then, not when the splash goes.
  wait_for 50 bash -c "[ -z \"\$(pgrep -P $PANEL_PID)\" ]" ||
    fail "SIG$signal: the panel still has a child with its splash up: $(ps -o pid,stat,args --ppid "$PANEL_PID")"
  click_splash_away
  W=$(window_of "KELVORIA 2001")
  click_at "$W" ${SHUTTER[1]}
  sent="${sent:+$sent }80"
  expect_bytes "$sent"
  click_at "$W" ${SHUTTER[1]}
  sent="$sent 81"
  expect_bytes "$sent"
  click_at "$W" $END_PROGRAM
  expect_exit 0
  expect_no_crash_text "$WORK/panel.err"
  lines=$(wc -l <"$WORK/panel.err")
  [ "$lines" -le 1 ] || fail "more than one line after SIG$signal: $(cat "$WORK/panel.err")"
  echo "SIG$signal while the sound played: main window answered, status 0; said: $(cat "$WORK/panel.err")"
done
# SIGTERM to the panel while the splash plays on a server that has stopped
# answering: the program's own ending, which stops the sound and waits for its
# thread, ends it at once with status 0, not its last resort.
eval "$(KELVORIA_PULSE_DIR="$WORK/pulse-end" bash "$(dirname "$0")/../../scripts/sound-server.sh")"
server_pid=$(cat "$WORK/pulse-end/pulse/pid")
PIDS+=("$server_pid")
e2e_start_panel_splash
wait_for 50 bash -c '[ -n "$(pactl list short sink-inputs)" ]' || fail "the sound never started"
kill -STOP "$server_pid"
sleep 0.5
start=$(now_ms)
kill -TERM "$PANEL_PID"
expect_exit 0
echo "SIGTERM on the splash with the server stopped: ended after $(($(now_ms) - start)) ms"
! grep -q 'did not stop' "$WORK/panel.err" || fail "the sound thread outlived its bound: $(cat "$WORK/panel.err")"
expect_no_crash_text "$WORK/panel.err"
echo "PASS"

#!/usr/bin/env bash
# The start-up sound can neither stop nor swell the panel: a hung sound server
# (told once its 2 s are up), PipeWire without its session manager (told as
# such), a FIFO and a huge file in place of the sound
# leave the splash, the hand-over and every ending as usual; a player that
# cannot be run is named where it was looked for.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
SOUND="$KELVORIA_DRIVE_C/My Music/aamra[1].wav"
mkdir -p "$(dirname "$SOUND")"

# Ends the panel with END PROGRAM from the main window, within a few seconds
# (clicked again while it runs: a freshly shown window may miss the first).
end_program() {
  local w i
  w=$(window_of "KELVORIA 2001")
  sleep 0.5   # past the double-click interval of the dismissing click
  for ((i = 0; i < 5; i++)); do
    kill -0 "$PANEL_PID" 2>/dev/null || break
    click_at "$w" $END_PROGRAM
    sleep 1
  done
  expect_exit 0
}

# No sound server at all: silence, not a word said, and the panel lives on.
sox -n -r 44100 -c 2 -b 16 "$SOUND" synth 20 sine 440 vol 0.5
e2e_start_panel_splash
sleep 2
kill -0 "$PANEL_PID" 2>/dev/null || fail "the panel ended with no sound server (see $WORK/panel.err)"
dismiss_splash 10 xdotool mousemove --window "$SPLASH" 20 270 click 1
end_program
[ ! -s "$WORK/panel.err" ] || fail "the panel complained with no sound server: $(cat "$WORK/panel.err")"

# A sound server that has stopped answering: the splash, the hand-over and
# the end come all the same, within seconds.
sox -n -r 44100 -c 2 -b 16 "$SOUND" synth 20 sine 440 vol 0.5
e2e_start_sound
e2e_stop_sound
kill -STOP "$SOUND_SERVER_PID"
start=$(now_ms)
e2e_start_panel_splash
echo "splash $(($(now_ms) - start)) ms after the start, with the sound server stopped"
[ $(($(now_ms) - start)) -lt 8000 ] || fail "the splash waited for the stopped sound server"
# The splash kept up: the player gives the server 2 s to answer, then says so.
wait_for 100 grep -q . "$WORK/panel.err" || fail "nothing said of the stopped sound server"
[ "$(cat "$WORK/panel.err")" = "Kelvoria Shutter Display: the start-up sound $SOUND: not played: the sound server did not answer within 2 s" ] ||
  fail "the stopped sound server was told as: $(cat "$WORK/panel.err")"
echo "told $(($(now_ms) - start)) ms after the start: $(cat "$WORK/panel.err")"
kill -0 "$PANEL_PID" 2>/dev/null || fail "the panel ended with the sound server stopped"
dismiss_splash 10 xdotool mousemove --window "$SPLASH" 20 270 click 1
window_of "KELVORIA 2001" >/dev/null
echo "main window $(($(now_ms) - start)) ms after the start"
end_program
echo "ended with the sound server stopped"
kill -CONT "$SOUND_SERVER_PID"

# PipeWire's pulse server with no session manager: it answers, but no stream
# or sink ever comes up. Told as such once its 2 s are up, not as a server
# that did not answer; the splash stays up meanwhile.
(
  export PIPEWIRE_RUNTIME_DIR="$WORK/pipewire"
  mkdir -m 700 "$PIPEWIRE_RUNTIME_DIR"
  export XDG_RUNTIME_DIR="$PIPEWIRE_RUNTIME_DIR"
  pipewire >"$WORK/pipewire.log" 2>&1 &
  echo $! >"$WORK/pipewire.pids"
  wait_for 50 test -S "$PIPEWIRE_RUNTIME_DIR/pipewire-0" || fail "no PipeWire: $(cat "$WORK/pipewire.log")"
  pipewire-pulse >>"$WORK/pipewire.log" 2>&1 &
  echo $! >>"$WORK/pipewire.pids"
  wait_for 50 test -S "$PIPEWIRE_RUNTIME_DIR/pulse/native" || fail "no PipeWire pulse server: $(cat "$WORK/pipewire.log")"
)
mapfile -t pipewire_pids <"$WORK/pipewire.pids"
PIDS+=("${pipewire_pids[@]}")
PULSE_SERVER="unix:$WORK/pipewire/pulse/native" e2e_start_panel_splash
wait_for 100 grep -q . "$WORK/panel.err" || fail "nothing said with PipeWire and no session manager"
[ "$(cat "$WORK/panel.err")" = "Kelvoria Shutter Display: the start-up sound $SOUND: not played: the sound server answered, but no stream or sink came up within 2 s" ] ||
  fail "PipeWire with no session manager was told as: $(cat "$WORK/panel.err")"
kill -0 "$PANEL_PID" 2>/dev/null || fail "the panel ended with PipeWire and no session manager"
kill "$PANEL_PID"
expect_exit 0
kill "${pipewire_pids[@]}" 2>/dev/null || true
echo "PipeWire with no session manager: $(cat "$WORK/panel.err")"

# A FIFO in place of the file, nobody writing to it; then the splash closed by
# the window manager: the program ends.
rm -f "$SOUND"
mkfifo "$SOUND"
e2e_start_panel_splash
sleep 1
: "${WM_CLOSE:?WM_CLOSE must name kelvoria-wm-close}"
"$WM_CLOSE" "$SPLASH" || fail "the delete request was not sent"
expect_exit 0
echo "ended on the delete request with a FIFO as the sound"
rm -f "$SOUND"

# A 1.5 GB file (sparse: it takes no disk): silence with one line saying why,
# and no more memory than with no file at all.
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$PANEL_PID/status"; }
e2e_start_panel_splash
sleep 2
usual=$(peak_kb)
kill "$PANEL_PID"; wait "$PANEL_PID" 2>/dev/null || true
sox -n -r 44100 -c 2 -b 16 "$SOUND" synth 1 sine 440
truncate -s 1500M "$SOUND"
e2e_start_panel_splash
sleep 2
huge=$(peak_kb)
echo "peak memory: $usual kB with no file, $huge kB with a 1.5 GB file"
[ "$huge" -lt $((usual + 20000)) ] || fail "the 1.5 GB file swelled the panel to $huge kB (usual $usual kB)"
kill -0 "$PANEL_PID" || fail "the panel ended"
kill "$PANEL_PID"; wait "$PANEL_PID" 2>/dev/null || true
[ "$(grep -c 'larger than' "$WORK/panel.err")" -eq 1 ] || fail "no single line about the size: $(cat "$WORK/panel.err")"
# The player beside the program present but not executable, or missing:
# silence, and one line saying where it was looked for and why it was not taken.
mkdir -p "$WORK/bin"
cp "$PANEL" "$WORK/bin/"
rm -f "$SOUND"
sox -n -r 44100 -c 2 -b 16 "$SOUND" synth 1 sine 440
PLAYER="$WORK/bin/kelvoria-sound-player"
while IFS='|' read -r name make said; do
  rm -rf "$PLAYER"
  eval "$make"
  PANEL="$WORK/bin/$(basename "$PANEL")" e2e_start_panel_splash
  wait_for 100 grep -q . "$WORK/panel.err" || fail "$name: nothing said"
  kill "$PANEL_PID"
  expect_exit 0
  grep -q -x "Kelvoria Shutter Display: $said" "$WORK/panel.err" && [ "$(wc -l <"$WORK/panel.err")" -eq 1 ] ||
    fail "$name: the panel said: $(cat "$WORK/panel.err")"
  echo "player $name: $(cat "$WORK/panel.err")"
done <<CASES
not executable|install -m 644 /dev/null "\$PLAYER"|the sound player $PLAYER is not executable; the splash is silent
a folder|mkdir "\$PLAYER"|the sound player $PLAYER is a folder; the splash is silent
missing|:|the sound player kelvoria-sound-player is missing (looked for $PLAYER and /.*/kelvoria-sound-player); the splash is silent
CASES
echo "PASS"

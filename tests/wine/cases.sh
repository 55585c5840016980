#!/usr/bin/env bash
# The Windows panel under Wine, one case per run: bash cases.sh CASE.
# Each case checks the bytes on COM1 and the exit status as the Linux
# end-to-end tests do; those that check the same behaviour run the cases
# both share (tests/shared/cases.sh).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../shared/cases.sh"

# What the shared cases need of this run: the panel started and its splash
# dismissed with a key, and COM1's settings read from the pseudo-terminal.
shared_start_panel() { wine_start_panel; }
shared_line_restored() { expect_line_restored; }

# The buttons' centres (SHUTTER, ROUTINE, ...) are the layout table's, read by lib.sh.
click() { click_at "$MAIN" $1; }
line_has_at_least() { [ "$(line_size)" -ge "$1" ]; }

# The splash, a key, the main window with COM1 open; one byte; END PROGRAM.
case_splash_and_key() {
  wine_start_panel
  click "${SHUTTER[1]}"
  expect_bytes "80"
  click "$END_PROGRAM"
  expect_exit 0
  expect_line_restored
}

# Every shutter opened then closed: its two codes, in order, and its circle.
case_every_shutter() { shared_case every_shutter; }

case_all_open_all_close() { shared_case all_open_all_close; }

# Routine 1's first cycle, from its cycle mark to the next one, then stopped;
# routines 2 and 3 started and stopped; END PROGRAM.
case_routine1_first_cycle() { shared_case routines; }

# END PROGRAM leaves COM1 free: a second start opens it and sends.
case_end_frees_port() {
  wine_start_panel
  click "$ALL_OPEN"
  expect_bytes "80 82 84 90 92 94"
  click "$END_PROGRAM"
  expect_exit 0
  expect_line_restored
  wine_start_panel
  click "${SHUTTER[1]}"
  expect_bytes "80 82 84 90 92 94 80"
  click "$END_PROGRAM"
  expect_exit 0
}

# The window's close box, through the window manager, ends as END PROGRAM does.
case_close_box() { shared_case close_box; }

# Windows logging off: the session's end reaches the panel, which closes COM1
# and ends with status 0, also in the middle of a routine.
case_session_end() {
  wine_start_panel
  click "${ROUTINE[1]}"
  wait_for 30 line_has_at_least 3 || fail "routine 1 sent nothing"
  wineboot --end-session >/dev/null 2>&1 || true
  expect_exit 0
  expect_line_restored
  wine_start_panel
  click "$END_PROGRAM"
  expect_exit 0
}

# A log-off that another program cancels: asked, then told that the session
# goes on (WM_ENDSESSION with wParam FALSE). The panel lives on: a shutter
# still answers, and END PROGRAM ends it with status 0.
case_session_end_cancelled() {
  local helper=$WINDOWS_FOLDER/../cmake/tests/wine/helpers/kelvoria-end-session.exe
  [ -f "$helper" ] || wine_skip "no $helper: run bash scripts/build-windows.sh"
  wine_start_panel
  wine "$helper" "KELVORIA 2001" >"$WORK/end-session.log" 2>&1 ||
    fail "the cancelled log-off was not sent: $(cat "$WORK/end-session.log")"
  sleep 1
  kill -0 "$PANEL_PID" 2>/dev/null || fail "a cancelled log-off ended the panel"
  click "${SHUTTER[1]}"
  expect_bytes "80"
  click "$END_PROGRAM"
  expect_exit 0
}

# Started from a console, Ctrl-C there ends the panel as END PROGRAM does,
# mid-routine: status 0, not the status of a program Ctrl-C killed. The
# console is a helper that starts the panel and sends Ctrl-C once told to.
case_console_ctrl_c() {
  local helper=$WINDOWS_FOLDER/../cmake/tests/wine/helpers/kelvoria-console-ctrl.exe
  [ -f "$helper" ] || wine_skip "no $helper: run bash scripts/build-windows.sh"
  local go=$WORK/go console
  wine "$helper" "Z:${go//\//\\}" "Z:${WINE_PANEL_EXE//\//\\}" >"$WORK/console.out" 2>"$WORK/console.err" &
  console=$!
  PIDS+=("$console")
  # The panel is a process of its own, whose command line Wine shows as Windows'.
  wait_for 100 panel_started_by_console || fail "the console did not start the panel: $(cat "$WORK/console.err")"
  PANEL_PID=$(panel_started_by_console)
  SPLASH=$(find_window --pid "$PANEL_PID") || fail "no splash"
  dismiss_splash 10 press_key_on "$SPLASH"
  MAIN=$(window_of "KELVORIA 2001")
  sleep 0.5
  click "${ROUTINE[1]}"
  wait_for 30 line_has_at_least 3 || fail "routine 1 sent nothing"
  touch "$go"
  expect_status "$console" 0
  expect_line_restored
  grep -q "exit status 0" "$WORK/console.out" || fail "the panel's end: $(cat "$WORK/console.out" "$WORK/console.err")"
  PANEL_PID=""
}
panel_started_by_console() {
  local pid want="Z:${WINE_PANEL_EXE//\//\\}"
  for pid in $(pgrep -x kelvoria-shutte); do
    [ "$(tr -d '\0' </proc/"$pid"/cmdline 2>/dev/null)" = "$want" ] && echo "$pid" && return 0
  done
  return 1
}

# A failure's box: its text on standard error, the box up, status 1 once acknowledged.
expect_failure_box() {
  local pid=$1 pattern=$2 err=$3 box
  wait_for 100 grep -q "$pattern" "$err" || fail "no '$pattern' on standard error: $(cat "$err")"
  box=$(box_of "$pid") || fail "no message box"
  acknowledge_box "$box" "$pid" 3000
  expect_status "$pid" 1
}

# A COM port that does not exist: Error 1001 with the fix, status 1.
case_missing_port() {
  local n=200
  [ ! -e "$WINEPREFIX/dosdevices/com$n" ] || fail "COM$n is mapped here; the test needs a port that is not"
  KELVORIA_PORT1=COM$n e2e_start_panel_splash
  dismiss_splash 10 press_key_on "$SPLASH"
  expect_failure_box "$PANEL_PID" "Error 1001: Serial port 1 does not exist (COM$n: no such port" "$WORK/panel.err"
  grep -q "KELVORIA_PORT1=COM3" "$WORK/panel.err" || fail "the fix is not named: $(cat "$WORK/panel.err")"
}

# COM1 held by another panel: a second panel is told so (Error 1002), status
# 1, however the name is written: the port the system opens is the one
# claimed. The first goes on sending. The first opens COM1 named "com1:".
case_held_port() {
  KELVORIA_PORT1="com1:" wine_start_panel
  local first=$PANEL_PID window=$MAIN name
  for name in "" "COM1 " "com1" ' COM1' '\\.\COM1' "COM1:" "//./com1"; do
    second_panel_refused "$name" "Error 1002: Serial port 1 is in use by another program (COM1: another Kelvoria Shutter Display holds it"
  done
  PANEL_PID=$first MAIN=$window
  click "${SHUTTER[4]}"
  expect_bytes "90"
  click "$END_PROGRAM"
  expect_exit 0
}

# A second panel with port 1 named $1 ("" for none), its splash dismissed:
# its box says $2, and it ends with status 1.
second_panel_refused() {
  local second splash
  if [ -n "$1" ]; then
    KELVORIA_PORT1=$1 "$PANEL" >"$WORK/second.out" 2>"$WORK/second.err" &
  else
    "$PANEL" >"$WORK/second.out" 2>"$WORK/second.err" &
  fi
  second=$!
  PIDS+=("$second")
  splash=$(find_window --pid "$second") || fail "no splash from the second panel ('$1')"
  SPLASH=$splash dismiss_splash 10 press_key_on "$splash"
  echo "second panel with '$1'"
  expect_failure_box "$second" "$2" "$WORK/second.err"
}

# A Unix path for port 1 is not a COM port: Error 1001 and status 1, and the
# path is never opened, not through drive Z: either (watched for opens, which
# does not open the devices: the machine's own serial ports included). One
# path is the simulator's own line, which COM1 reaches, so a panel that opened
# it would also change the line's settings.
case_unix_path_port() {
  local ready=$WORK/watching path
  python3 "$(dirname "$0")/watch_opens.py" "$ready" "$PTY" /dev/ttyS* >"$WORK/opens" 2>"$WORK/watch.err" &
  PIDS+=($!)
  wait_for 100 test -s "$ready" || fail "no watch on the devices: $(cat "$WORK/watch.err")"
  for path in /dev/ttyS0 "$PTY"; do
    KELVORIA_PORT1=$path e2e_start_panel_splash
    dismiss_splash 10 press_key_on "$SPLASH"
    expect_failure_box "$PANEL_PID" "Error 1001: Serial port 1 does not exist (\"$path\": not the name of a COM port" "$WORK/panel.err"
    PANEL_PID=""
    [ ! -s "$WORK/opens" ] || fail "opened with KELVORIA_PORT1=$path: $(sort -u "$WORK/opens" | tr '\n' ' ')"
  done
  # Only now, as reading the line's settings opens it.
  expect_line_restored
  [ "$(line_size)" = 0 ] || fail "bytes on the line: $(line_bytes)"
}

# The controller goes away (the simulator killed: the line's far side is
# closed), mid-routine and when idle, then a click. Either way the box with
# Error 1006 is on screen before the end, the failure is said first and once,
# what the close dropped only beside it, and the end is status 1.
case_controller_gone() {
  local when box
  for when in routine idle; do
    [ "$when" = routine ] || wine_start_sim
    wine_start_panel
    if [ "$when" = routine ]; then
      click "${ROUTINE[1]}"
      wait_for 100 line_has_at_least 3 || fail "routine 1 sent nothing"
    else
      click "${SHUTTER[4]}"
      expect_bytes "90"
    fi
    kill -KILL "$SIM_PID"
    wait "$SIM_PID" 2>/dev/null || true
    [ "$when" = routine ] || { sleep 0.5; click "${SHUTTER[4]}"; }
    box=$(box_of "$PANEL_PID") || fail "$when: no box: $(cat "$WORK/panel.err")"
    kill -0 "$PANEL_PID" 2>/dev/null || fail "$when: the panel ended with its box"
    wait_for 30 grep -q "Error 1006" "$WORK/panel.err" || fail "$when: no Error 1006: $(cat "$WORK/panel.err")"
    [ "$(grep -o 'Error [0-9]*' "$WORK/panel.err" | head -n1)" = "Error 1006" ] ||
      fail "$when: another failure told before the write's: $(cat "$WORK/panel.err")"
    [ "$(grep -c 'Error 1006' "$WORK/panel.err")" = 1 ] || fail "$when: told more than once: $(cat "$WORK/panel.err")"
    ! grep -q "1 bytes" "$WORK/panel.err" || fail "$when: $(cat "$WORK/panel.err")"
    acknowledge_box "$box" "$PANEL_PID" 3000
    expect_status "$PANEL_PID" 1
    expect_no_crash_text "$WORK/panel.err"
    echo "$when: $(grep -o 'Error [0-9]*' "$WORK/panel.err" | tr '\n' ' ')"
  done
}

# END PROGRAM on a line that takes nothing (the simulator stopped and the
# line's buffer filled behind it): the close waits its 2 s, drops what is
# left and says so in its box (Error 1007, "1 byte"), the same way each time.
case_end_stalled_line() {
  local round start box
  kill -STOP "$SIM_PID"
  for round in 1 2 3; do
    wine_start_panel
    fill_line
    click "${SHUTTER[4]}"
    wait_for 50 shutter4_open || fail "round $round: SHUTTER4 did not open"
    start=$(now_ms)
    click "$END_PROGRAM"
    box=$(box_of "$PANEL_PID") || fail "round $round: no box ($(kill -0 "$PANEL_PID" 2>/dev/null && echo running ||
      echo "ended, $(expect_status "$PANEL_PID" 1)")): $(cat "$WORK/panel.err")"
    echo "round $round: box $(($(now_ms) - start)) ms after END PROGRAM"
    (($(now_ms) - start <= 4000)) || fail "round $round: the box came $(($(now_ms) - start)) ms after END PROGRAM"
    wait_for 30 grep -q "Error 1007: Serial port 1 could not be closed cleanly (COM1: 1 byte still waiting for the line after 2 s was dropped)" \
      "$WORK/panel.err" || fail "round $round: $(cat "$WORK/panel.err")"
    acknowledge_box "$box" "$PANEL_PID" 3000
    expect_status "$PANEL_PID" 1
    expect_line_restored
  done
  kill -CONT "$SIM_PID"
}

# Routine 3 on a line slower than the panel sends (1200 baud: 120 bytes a
# second, a third of what the routine sends): the panel waits for the line,
# never calls it stalled (no Error 1012), every byte reaches the controller in
# order, a stop click's cycle mark reaches it within 1.5 s, and END PROGRAM ends
# at once with status 0.
case_slow_line() {
  local clicked_ms arrived_ms start before_stop
  wine_start_sim --baud 1200
  wine_start_panel
  click "${ROUTINE[3]}"
  wait_for 50 line_has_at_least 3 || fail "routine 3 sent nothing"
  sleep 25
  ! grep -q Error "$WORK/panel.err" || fail "$(cat "$WORK/panel.err")"
  # The stop: the cycle mark that ends the routine, timed to its arrival.
  before_stop=$(line_size)
  clicked_ms=$(ms_of_day "$(date +%H:%M:%S.%N)")
  click "${ROUTINE[3]}"
  wait_for 100 line_quiet_for 1 || fail "the line did not fall quiet after the stop"
  [ "$(line_bytes | rev | cut -d' ' -f1 | rev)" = 47 ] ||
    fail "the stop's cycle mark did not end the line: it ends '$(line_bytes | rev | cut -d' ' -f1-12 | rev)'"
  arrived_ms=$(ms_of_day "$(grep ' 0x47 ' "$WORK/sim.log" | tail -n1 | cut -d' ' -f1)")
  echo "$(line_size) bytes at 1200 baud; the stop's cycle mark reached the controller $((arrived_ms - clicked_ms)) ms after the click"
  # The panel's own queue holds a tenth of a second of the line; Wine and the
  # pseudo-terminal hold more (the simulator reports how many waited).
  ((arrived_ms - clicked_ms < 1500)) || fail "the stop reached the controller $((arrived_ms - clicked_ms)) ms after the click"
  line_has_only_commands || fail "stray bytes: $(line_bytes)"
  [ "$(line_bytes | cut -d' ' -f1-2)" = "47 80" ] || fail "routine 3 began with '$(line_bytes | cut -d' ' -f1-4)'"
  # Up to the stop click: a stop taken in SHUTTER3's own yield lets that
  # toggle act after the stop has painted its circle black, so what follows
  # the click is only checked to be commands ending with the stop's mark.
  each_shutter_alternates "$before_stop" ||
    fail "a shutter's codes do not alternate open and close: a byte lost or out of order"
  start=$(now_ms)
  click "$END_PROGRAM"
  expect_exit 0
  echo "END PROGRAM: ended $(($(now_ms) - start)) ms after the click"
  (($(now_ms) - start < 3000)) || fail "END PROGRAM took $(($(now_ms) - start)) ms"
  ! grep -q Error "$WORK/panel.err" || fail "$(cat "$WORK/panel.err")"
}

# Milliseconds since midnight of a time of day HH:MM:SS.fraction.
ms_of_day() { awk -F: '{ printf "%d\n", ($1 * 3600 + $2 * 60 + $3) * 1000 }' <<<"$1"; }

# Every shutter's codes in the line's first $1 bytes alternate open, close,
# open..., from its open code: as the routine toggles them, with nothing lost
# or reordered. The codes are the bank's (OPEN_CODE, CLOSE_CODE).
each_shutter_alternates() {
  local byte s
  local -A shutter_of closes open_now
  for ((s = 1; s <= SHUTTER_COUNT; s++)); do
    shutter_of[${OPEN_CODE[s]}]=$s
    shutter_of[${CLOSE_CODE[s]}]=$s
    closes[${CLOSE_CODE[s]}]=1
  done
  for byte in $(head -c "$1" "$WORK/line.bin" | od -An -v -tx1); do
    s=${shutter_of[$byte]:-}
    [ -n "$s" ] || continue
    # A close must find its shutter open, an open find it closed.
    [ "${closes[$byte]:-0}" = "${open_now[$s]:-0}" ] || return 1
    open_now[$s]=$((1 - ${open_now[$s]:-0}))
  done
}

shutter4_open() { [ "$(colour_at "$MAIN" ${SHAPE[4]})" = "#ffff00" ]; }

# Fills the line's buffer from this side while the simulator does not read,
# so that it takes nothing more: again until a fill finds no room left, as
# the system moves what was written on to the far side's buffer a little later.
fill_line() {
  python3 -c '
import os, sys, time
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
idle = 0
while idle < 3:
    took = 0
    try:
        while True:
            took += os.write(fd, b"\x47")
    except BlockingIOError:
        pass
    idle = idle + 1 if took == 0 else 0
    time.sleep(0.2)
' "$PTY" || fail "could not fill the line"
}

# The sound player: a Windows process of its own, one at a time (the tests
# hold the prefix); Wine starts it outside the panel's Unix process tree.
wine_player() { pgrep -u "$(id -u)" -f 'kelvoria-sound-player\.exe' | head -n1 | grep .; }
no_wine_player() { ! pgrep -u "$(id -u)" -f 'kelvoria-sound-player\.exe' >/dev/null; }
# What the panel said on standard error, but for the line Wine's Qt prints
# about DPI awareness, which Wine does not implement.
panel_said() { grep -v 'SetProcessDpiAwarenessContext' "$WORK/panel.err" || true; }

# The panel's own process loads no audio driver: not Wine's PulseAudio, ALSA
# or OSS driver, nor a sound library under one.
expect_no_audio_driver_in_panel() {
  if grep -i -E 'winepulse|winealsa|wineoss|libpulse|libasound' "/proc/$PANEL_PID/maps"; then
    fail "the panel loads an audio driver itself (above)"
  fi
}

# The start-up sound, C:\My Music\aamra[1].wav, heard on the null sink while
# the splash waits, from a player process of its own; stopped by the key.
case_startup_sound() {
  mkdir -p "$DRIVE_C/My Music"
  sox -n -r 44100 -c 2 -b 16 "$DRIVE_C/My Music/aamra[1].wav" synth 20 sine 440 vol 0.5
  e2e_start_sound
  e2e_start_panel_splash
  sleep 3
  expect_no_audio_driver_in_panel
  local player
  player=$(wine_player) || fail "no sound player while the splash waits"
  local during=$(now)
  dismiss_splash 10 press_key_on "$SPLASH"
  MAIN=$(window_of "KELVORIA 2001")
  wait_for 20 no_wine_player || fail "the sound player (process $player) outlived the sound"
  sleep 1.5
  e2e_stop_sound
  local level after
  level=$(heard_level "$(heard_at "$during" -1.5)" 1.2)
  after=$(heard_level "$(heard_at "$during" 0.5)" 0.8)
  echo "sound while the splash waits: $level dB; from 0.5 s after the key: $after dB"
  awk -v l="$level" 'BEGIN { exit !(l != "-inf" && l + 0 > -30) }' || fail "no sound while the splash waits ($level dB)"
  awk -v l="$after" 'BEGIN { exit !(l == "-inf" || l + 0 < -60) }' || fail "still sounding after the key ($after dB)"
  click_at "$MAIN" $END_PROGRAM
  expect_exit 0
  [ -z "$(panel_said)" ] || fail "the panel complained: $(panel_said)"
}

# The panel killed outright while the sound plays: its player ends with it.
case_sound_ends_with_panel() {
  mkdir -p "$DRIVE_C/My Music"
  sox -n -r 44100 -c 2 -b 16 "$DRIVE_C/My Music/aamra[1].wav" synth 30 sine 440 vol 0.5
  e2e_start_sound
  e2e_start_panel_splash
  sleep 2
  local player
  player=$(wine_player) || fail "no sound player while the splash waits"
  kill -KILL "$PANEL_PID"
  wait "$PANEL_PID" 2>/dev/null || true
  PANEL_PID=""
  wait_for 50 no_wine_player || fail "the sound player (process $player) outlived the panel"
  e2e_stop_sound
}

# A player that crashes, or vanishes with status 0 as an aborting audio
# driver leaves it under Wine, while the splash waits costs the sound alone:
# one line names its end, the key brings the main window, END PROGRAM ends with
# status 0. The panel runs from a copy of the folder with a test player in
# place of its own.
case_player_crashes() {
  local helper=$WINDOWS_FOLDER/../cmake/tests/wine/helpers/kelvoria-crashing-player.exe
  [ -f "$helper" ] || wine_skip "no $helper: run bash scripts/build-windows.sh"
  cp -r "$WINDOWS_FOLDER" "$WORK/folder"
  cp "$helper" "$WORK/folder/kelvoria-sound-player.exe"
  mkdir -p "$DRIVE_C/My Music"
  sox -n -r 44100 -c 2 -b 16 "$DRIVE_C/My Music/aamra[1].wav" synth 20 sine 440 vol 0.5
  local end status
  for end in crash:0xC0000005 vanish:0x00000000; do
    status=${end#*:} end=${end%%:*}
    KELVORIA_TEST_PLAYER_END=$end WINE_PANEL_EXE=$WORK/folder/kelvoria-shutter-display.exe e2e_start_panel_splash
    wait_for 50 wine_player || fail "$end: no sound player while the splash waits"
    wait_for 100 no_wine_player || fail "$end: the test player did not end"
    kill -0 "$PANEL_PID" 2>/dev/null || fail "$end: the panel ended with its player"
    dismiss_splash 10 press_key_on "$SPLASH"
    MAIN=$(window_of "KELVORIA 2001")
    click_at "$MAIN" $END_PROGRAM
    expect_exit 0
    echo "$end: said: $(panel_said)"
    [ "$(panel_said | grep -c .)" -eq 1 ] || fail "$end: not one line on standard error"
    panel_said | grep -q "aamra\[1\].wav: cut short: its player ended without a word, with status $status" ||
      fail "$end: the line does not name the player's end"
  done
}

# Rates no sound player takes, with a sound server behind Wine: the file is
# named in one line, the splash is silent, the main window comes at once after
# the key, END PROGRAM ends with status 0.
# case | sox rate | header rate written over the file's (little-endian) | said
case_sound_rates() {
  local cases=("768 kHz|768000||768000 Hz" "6.7 MHz header|44100|\x40\x3c\x66\x00|6700096 Hz")
  local sound="$DRIVE_C/My Music/aamra[1].wav" entry name rate header said level start waited
  mkdir -p "$DRIVE_C/My Music"
  for entry in "${cases[@]}"; do
    IFS='|' read -r name rate header said <<<"$entry"
    e2e_sound_at_rate "$sound" "$rate" "$header"
    e2e_start_panel_splash
    sleep 3
    e2e_stop_sound
    level=$(heard_level "$(awk -v l="$RECORD_LENGTH" 'BEGIN { print l - 2 }')" 1.5)
    kill -0 "$PANEL_PID" 2>/dev/null || fail "$name: the panel ended ($(cat "$WORK/panel.err"))"
    no_wine_player || fail "$name: a sound player runs"
    start=$(now_ms)
    dismiss_splash 10 press_key_on "$SPLASH"
    MAIN=$(window_of "KELVORIA 2001")
    waited=$(($(now_ms) - start))
    click_at "$MAIN" $END_PROGRAM
    expect_exit 0
    echo "$name: $level dB while the splash waited; main window ${waited} ms after the key; said: $(panel_said)"
    awk -v l="$level" 'BEGIN { exit !(l != "-inf" && l + 0 > -90) }' && fail "$name: heard ($level dB)"
    [ "$(panel_said | grep -c .)" -eq 1 ] || fail "$name: not one line on standard error"
    panel_said | grep -q "aamra\[1\].wav: not played: $said" || fail "$name: the line does not name the file and its rate"
    [ "$waited" -lt 10000 ] || fail "$name: the main window came ${waited} ms after the key"
    kill "$SOUND_SERVER_PID"; wait "$SOUND_SERVER_PID" 2>/dev/null || true
  done
}

# The installer and its uninstaller, silent (/S), into the prefix.
INSTALLED="Kelvoria Shutter Display"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvoria Shutter Display'
the_installer() {
  INSTALLER=$(ls "$WINDOWS_FOLDER"/../kelvoria-shutter-display-*-win64.exe 2>/dev/null | tail -n1) || true
  [ -n "$INSTALLER" ] || wine_skip "no installer beside $WINDOWS_FOLDER: run bash scripts/build-windows.sh"
}
# Every file under drive C but the temporary folders, and the registry's
# entries of the program, as they stand.
drive_c_files() { find "$DRIVE_C" -path '*/[Tt]emp' -prune -o -print | sort; }
program_registry() {
  wine reg query "$UNINSTALL_KEY" /s 2>&1 | tr -d '\r'
  wine reg query 'HKLM\Software\Kelvoria Optics' /s 2>&1 | tr -d '\r'
}
# A Windows path's folder in the prefix.
in_prefix() { local p=${1#C:\\}; echo "$DRIVE_C/${p//\\//}"; }
# One value of the uninstall entry: its type and data.
uninstall_value() {
  wine reg query "$UNINSTALL_KEY" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v v="$1" '$1 == v { $1 = ""; sub(/^ +/, ""); print }'
}
# Runs a Windows command line as it stands, with its status: the installer's
# /D= and the uninstaller's _?= must come last and unquoted, spaces and all,
# which wine's own quoting of its arguments does not allow. The batch file
# lies in a temporary folder, which the listings of drive C leave out.
wine_command_line() {
  local batch="$DRIVE_C/windows/temp/kelvoria-test.bat" status=0
  printf '@%s\r\n@exit /b %%errorlevel%%\r\n' "$1" >"$batch"
  wine cmd /c 'C:\windows\temp\kelvoria-test.bat' >/dev/null 2>&1 || status=$?
  rm -f "$batch"
  return "$status"
}
# The uninstaller, run in place so that its status is its own (run as
# Uninstall.exe /S it returns at once, from a copy of itself).
uninstall_in_place() { wine_command_line "\"$1\\Uninstall.exe\" /S _?=$1"; }
uninstall_copy_done() { ! pgrep -u "$(id -u)" -f 'Au_\.exe' >/dev/null; }

# Installed: the Start-menu entry, the uninstall entry with its values' types,
# the installed panel passes the first case, and the uninstaller leaves nothing.
case_installer() {
  the_installer
  local dir="$DRIVE_C/Program Files/$INSTALLED"
  drive_c_files >"$WORK/before.txt"
  wine "$INSTALLER" /S >/dev/null 2>&1 || fail "the installer failed"
  [ -f "$dir/kelvoria-shutter-display.exe" ] || fail "nothing installed in $dir"
  [ -f "$dir/kelvoria-sound-player.exe" ] || fail "no sound player installed in $dir"
  local entry
  entry=$(find "$DRIVE_C" -name "Kelvoria Shutter Display.lnk" | head -n1)
  [ -n "$entry" ] || fail "no Start-menu entry"
  local value size
  for value in NoModify NoRepair; do
    [ "$(uninstall_value $value)" = "REG_DWORD 0x1" ] ||
      fail "the uninstall entry's $value is '$(uninstall_value $value)', not REG_DWORD 0x1"
  done
  [ "$(uninstall_value InstallLocation)" = "REG_SZ C:\\Program Files\\$INSTALLED" ] ||
    fail "the uninstall entry's InstallLocation is '$(uninstall_value InstallLocation)'"
  read -r type size <<<"$(uninstall_value EstimatedSize)"
  # In KiB: what the folder holds, within a tenth.
  local kib=$(($(du -sb "$dir" | cut -f1) / 1024))
  [ "$type" = REG_DWORD ] && awk -v s="$((size))" -v k="$kib" 'BEGIN { exit !(s > k * 0.9 && s < k * 1.1) }' ||
    fail "the uninstall entry's EstimatedSize is '$type $size', the folder holds $kib KiB"
  WINE_PANEL_EXE=$dir/kelvoria-shutter-display.exe case_splash_and_key
  wine "$dir/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
  # It runs from a copy of itself and returns at once; the Start-menu folder
  # goes last, so the Wine server is not stopped before that is gone.
  wait_for 300 test ! -e "$dir" || fail "the uninstaller left $(find "$dir")"
  wait_for 300 test ! -e "$(dirname "$entry")" || fail "the uninstaller left $(dirname "$entry")"
  wine_restart_server
  drive_c_files >"$WORK/after.txt"
  diff "$WORK/before.txt" "$WORK/after.txt" || fail "files left behind (above)"
  ! grep -i -n -E "kelvoria (optics|shutter)|kelvoria-shutter" "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" ||
    fail "registry entries left behind"
}

# The main window at a screen scale, LogPixels dots per inch ($1), with Wine
# drawing the window's frame itself (its caption and borders, as Windows
# does) instead of the X window manager, whose frame no Windows program can
# see: the X window is then the whole window. Its outer rectangle is centred
# on the screen within one of the window's own pixels, from its first map and
# after; and the exposure list shows its first two items whole and nothing of
# a third: in the list's text column, beside the scroll bar, two bands of ink
# as tall as digits ("..." for a squeezed "2.5" is a band of dots, a third
# row a band cut off at the bottom).
centred_at_dpi() {
  local dpi=$1 scale=$(($1 / 96)) sw sh l t w h cw ch fl ft
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    fail "could not set LogPixels"
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 ||
    fail "could not have Wine draw the frames"
  trap 'wine_display_defaults; wine_cleanup' EXIT
  wine_restart_server
  read -r sw sh < <(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')
  wine_start_panel
  wait_for 30 centred_within "$MAIN" 0 0 "$sw" "$sh" "$scale" || true
  read -r l t w h _ < <(outer_rect_of "$MAIN") || fail "no geometry for the main window"
  cw=$((801 * scale)) ch=$((395 * scale))
  echo "$dpi dpi: screen ${sw}x${sh}; window ${w}x${h} (client ${cw}x${ch}) at $l,$t"
  [ "$w" -gt "$cw" ] && [ "$h" -gt "$ch" ] || fail "$dpi dpi: the window has no frame, so the test proves nothing"
  centred_within "$MAIN" 0 0 "$sw" "$sh" "$scale" ||
    fail "$dpi dpi: the window ${w}x${h} at $l,$t is not centred on ${sw}x${sh}"
  sleep 1
  centred_within "$MAIN" 0 0 "$sw" "$sh" "$scale" ||
    fail "$dpi dpi: the window moved off centre after showing: $(outer_rect_of "$MAIN")"
  # The client area within the frame: borders alike on the sides and bottom.
  fl=$(((w - cw) / 2)) ft=$((h - ch - (w - cw) / 2))
  import -window "$MAIN" "$WORK/main.png"
  convert "$WORK/main.png" -crop "$((18 * scale))x$((26 * scale))+$((fl + 98 * scale))+$((ft + 314 * scale))" \
    +repage -colorspace gray -threshold 50% txt:- >"$WORK/list.txt"
  local bands
  bands=$(awk -F'[,:]' 'NR > 1 && /#000000/ { ink[$2 + 0] = 1 } NR > 1 { if ($2 + 0 > last) last = $2 + 0 }
    END { for (y = 0; y <= last + 1; y++) {
            if (ink[y] && !run) { run = 1; from = y }
            if (!ink[y] && run) { run = 0; printf "%d-%d ", from, y - 1 } } }' "$WORK/list.txt")
  echo "$dpi dpi: rows of ink in the list's text column: $bands"
  [ "$(wc -w <<<"$bands")" = 2 ] || fail "$dpi dpi: the list shows not two rows of text but: $bands"
  for band in $bands; do
    [ $((${band#*-} - ${band%-*} + 1)) -ge $((6 * scale)) ] ||
      fail "$dpi dpi: a row of the list shows no digits, only a band of $band (\"...\")"
  done
  press_until_panel_ends "$MAIN" alt+F4
  expect_exit 0
}
wine_display_defaults() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Decorated /f >/dev/null 2>&1 || true
}
case_centred_at_96_dpi() { centred_at_dpi 96; }
case_centred_at_192_dpi() { centred_at_dpi 192; }

# While the installed panel runs, neither the uninstaller nor the installer
# changes anything: both end with a non-zero status (the uninstaller run in
# place; run as Uninstall.exe /S it returns at once from a copy of itself,
# which then removes nothing either). Once the panel has ended, it uninstalls.
case_installer_while_running() {
  the_installer
  local windows="C:\\Program Files\\$INSTALLED" dir="$DRIVE_C/Program Files/$INSTALLED" status
  wine "$INSTALLER" /S >/dev/null 2>&1 || fail "the installer failed"
  WINE_PANEL_EXE=$dir/kelvoria-shutter-display.exe wine_start_panel
  drive_c_files >"$WORK/before.txt"
  program_registry >"$WORK/registry-before.txt"
  status=0
  uninstall_in_place "$windows" || status=$?
  echo "the uninstaller, in place, while the panel runs: status $status"
  [ "$status" -ne 0 ] || fail "the uninstaller ended with status 0 while the panel runs"
  wine "$windows\\Uninstall.exe" /S >/dev/null 2>&1 || true
  sleep 1
  wait_for 300 uninstall_copy_done || fail "the uninstaller's copy did not end"
  status=0
  wine "$INSTALLER" /S >/dev/null 2>&1 || status=$?
  echo "the installer while the panel runs: status $status"
  [ "$status" -ne 0 ] || fail "the installer ended with status 0 while the panel runs"
  drive_c_files >"$WORK/after.txt"
  diff "$WORK/before.txt" "$WORK/after.txt" || fail "files changed while the panel runs (above)"
  program_registry >"$WORK/registry-after.txt"
  diff "$WORK/registry-before.txt" "$WORK/registry-after.txt" || fail "registry changed while the panel runs (above)"
  kill -0 "$PANEL_PID" || fail "the panel ended"
  click "${SHUTTER[1]}"
  expect_bytes "80"
  click "$END_PROGRAM"
  expect_exit 0
  uninstall_in_place "$windows" || fail "the uninstaller failed once the panel had ended"
  rm -f "$dir/Uninstall.exe"; rmdir "$dir"
}

# An upgrade into another folder (/D=) removes the earlier installation whole.
case_installer_upgrade() {
  the_installer
  local old="$DRIVE_C/Program Files/$INSTALLED" new_windows='C:\Kelvoria Elsewhere'
  local new
  new=$(in_prefix "$new_windows")
  drive_c_files >"$WORK/before.txt"
  wine "$INSTALLER" /S >/dev/null 2>&1 || fail "the installer failed"
  [ -f "$old/kelvoria-shutter-display.exe" ] || fail "nothing installed in $old"
  wine_command_line "\"Z:${INSTALLER//\//\\}\" /S /D=$new_windows" || fail "the upgrade failed"
  [ -f "$new/kelvoria-shutter-display.exe" ] || fail "nothing installed in $new"
  [ ! -e "$old" ] || fail "the upgrade left the earlier installation: $(find "$old")"
  [ "$(uninstall_value InstallLocation)" = "REG_SZ $new_windows" ] ||
    fail "the uninstall entry names '$(uninstall_value InstallLocation)'"
  uninstall_in_place "$new_windows" || fail "the uninstaller failed"
  rm -f "$new/Uninstall.exe"; rmdir "$new"
  wine_restart_server
  drive_c_files >"$WORK/after.txt"
  diff "$WORK/before.txt" "$WORK/after.txt" || fail "files left behind (above)"
}

name=${1:?which case}
declare -F "case_$name" >/dev/null || fail "no case $name"
# Room for the main window at twice the scale.
[[ $name != centred_* ]] || export KELVORIA_SCREEN=1920x1080x24
wine_setup
"case_$name"
echo "PASS"

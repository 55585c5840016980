#!/usr/bin/env bash
# The Windows panel under Wine, one case per run: bash cases.sh CASE.
# Each case checks the bytes on COM1 and the exit status as the Linux
# end-to-end tests do; see the table at the end.
source "$(dirname "$0")/lib.sh"

# Button centres of the main window.
SHUTTER=("" "52 244" "244 116" "324 260" "444 140" "484 268" "700 148")
ROUTINE1="44 364"
ALL_OPEN="256 364"
ALL_CLOSE="336 364"
END_PROGRAM="496 364"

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

# Every shutter opened then closed: its two codes, in order.
case_every_shutter() {
  wine_start_panel
  local s
  for s in 1 2 3 4 5 6; do
    click "${SHUTTER[$s]}"
    click "${SHUTTER[$s]}"
  done
  expect_bytes "80 81 82 83 84 85 90 91 92 93 94 95"
  click "$END_PROGRAM"
  expect_exit 0
}

case_all_open_all_close() {
  wine_start_panel
  click "$ALL_OPEN"
  expect_bytes "80 82 84 90 92 94"
  click "$ALL_CLOSE"
  expect_bytes "80 82 84 90 92 94 81 83 85 91 93 95"
  click "$END_PROGRAM"
  expect_exit 0
}

# Routine 1's first cycle, from its cycle mark to the next one; a second click
# stops it, and END PROGRAM then ends with status 0.
case_routine1_first_cycle() {
  local cycle="47 80 81 82 83 84 85 90 91 92 93 94 95 80 82 84 90 92 94 81 83 85 91 93 95"
  cycle+=" 94 95 92 93 90 91 84 85 82 83 80 81 90 92 94 91 93 95 80 82 84 81 83 85"
  wine_start_panel
  click "$ROUTINE1"
  wait_for 100 bash -c "od -An -v -tx1 '$WORK/line.bin' | tr -s ' \n' ' ' | grep -q '^ $cycle 47'" ||
    fail "routine 1's first cycle: line carries '$(line_bytes)'"
  click "$ROUTINE1"
  sleep 1
  click "$END_PROGRAM"
  expect_exit 0
}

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
case_close_box() {
  wine_start_panel
  click "$ALL_OPEN"
  press_until_panel_ends "$MAIN" alt+F4
  expect_exit 0
  expect_line_restored
  expect_bytes "80 82 84 90 92 94"
}

# Windows logging off: the session's end reaches the panel, which closes COM1
# and ends with status 0, also in the middle of a routine.
case_session_end() {
  wine_start_panel
  click "$ROUTINE1"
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
  click "$ROUTINE1"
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

# COM1 held by another panel: the second is told so (Error 1002), status 1;
# the first goes on sending.
case_held_port() {
  wine_start_panel
  local first=$PANEL_PID window=$MAIN second splash
  "$PANEL" >"$WORK/second.out" 2>"$WORK/second.err" &
  second=$!
  PIDS+=("$second")
  splash=$(find_window --pid "$second") || fail "no splash from the second panel"
  SPLASH=$splash dismiss_splash 10 press_key_on "$splash"
  expect_failure_box "$second" "Error 1002: Serial port 1 is in use by another program (COM1: another Kelvoria Shutter Display holds it" "$WORK/second.err"
  PANEL_PID=$first MAIN=$window
  click "${SHUTTER[4]}"
  expect_bytes "90"
  click "$END_PROGRAM"
  expect_exit 0
}

# The start-up sound, C:\My Music\aamra[1].wav, heard on the null sink while
# the splash waits.
case_startup_sound() {
  mkdir -p "$DRIVE_C/My Music"
  sox -n -r 44100 -c 2 -b 16 "$DRIVE_C/My Music/aamra[1].wav" synth 20 sine 440 vol 0.5
  e2e_start_sound
  e2e_start_panel_splash
  sleep 3
  local during=$(now)
  dismiss_splash 10 press_key_on "$SPLASH"
  MAIN=$(window_of "KELVORIA 2001")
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
}

# The installer, silent (/S), into the prefix: the Start-menu entry, the
# installed panel passes the first case, and the uninstaller leaves nothing.
case_installer() {
  local installer
  installer=$(ls "$WINDOWS_FOLDER"/../kelvoria-shutter-display-*-win64.exe 2>/dev/null | tail -n1)
  [ -n "$installer" ] || wine_skip "no installer beside $WINDOWS_FOLDER: run bash scripts/build-windows.sh"
  local dir="$DRIVE_C/Program Files/Kelvoria Shutter Display"
  find "$DRIVE_C" -path '*/[Tt]emp' -prune -o -print | sort >"$WORK/before.txt"
  wine "$installer" /S >/dev/null 2>&1 || fail "the installer failed"
  [ -f "$dir/kelvoria-shutter-display.exe" ] || fail "nothing installed in $dir"
  local entry
  entry=$(find "$DRIVE_C" -name "Kelvoria Shutter Display.lnk" | head -n1)
  [ -n "$entry" ] || fail "no Start-menu entry"
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    grep -q "Kelvoria Shutter Display" || fail "no uninstall entry"
  WINE_PANEL_EXE=$dir/kelvoria-shutter-display.exe case_splash_and_key
  wine "$dir/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
  # It runs from a copy of itself and returns at once; the Start-menu folder
  # goes last, so the Wine server is not stopped before that is gone.
  wait_for 300 test ! -e "$dir" || fail "the uninstaller left $(find "$dir")"
  wait_for 300 test ! -e "$(dirname "$entry")" || fail "the uninstaller left $(dirname "$entry")"
  wine_restart_server
  find "$DRIVE_C" -path '*/[Tt]emp' -prune -o -print | sort >"$WORK/after.txt"
  diff "$WORK/before.txt" "$WORK/after.txt" || fail "files left behind (above)"
  ! grep -i -n -E "kelvoria (optics|shutter)|kelvoria-shutter" "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" ||
    fail "registry entries left behind"
}

name=${1:?which case}
declare -F "case_$name" >/dev/null || fail "no case $name"
wine_setup
"case_$name"
echo "PASS"

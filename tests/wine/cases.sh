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
    sox -n -r "$rate" -c 2 -b 16 "$sound" synth 10 sine 440 vol 0.5
    [ -z "$header" ] || printf "$header" | dd of="$sound" bs=1 seek=24 conv=notrunc status=none
    # A fresh server per case, as the Linux test has it.
    unset SOUND_SERVER_PID
    rm -rf "$WORK/pulse"
    e2e_start_sound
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
  INSTALLER=$(ls "$WINDOWS_FOLDER"/../kelvoria-shutter-display-*-win64.exe 2>/dev/null | tail -n1)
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
wine_setup
"case_$name"
echo "PASS"

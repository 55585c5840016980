# Shared by the Wine tests: the Windows build of the panel under Wine, on a
# virtual display of its own (:140 to :149) with openbox, serial port 1 (COM1)
# mapped through HKLM\Software\Wine\Ports to the controller simulator's
# pseudo-terminal, in a Wine prefix kept under the build folder. The windows,
# bytes, boxes, statuses and the sound server are tests/e2e/lib.sh's helpers.
#
# Needs WINDOWS_FOLDER (what scripts/build-windows.sh makes), SIM and
# WINE_ROOT (a folder of the build tree for the prefix). Skips (status 77,
# with the reason) when Wine or the Windows build is missing.
WINE_SKIP=77
wine_skip() { echo "SKIP: $*"; exit "$WINE_SKIP"; }
command -v wine >/dev/null && command -v wineserver >/dev/null ||
  wine_skip "Wine is not installed (bash scripts/install-deps.sh installs wine and wine64)"
[ -f "${WINDOWS_FOLDER:-}/kelvoria-shutter-display.exe" ] ||
  wine_skip "no Windows build in ${WINDOWS_FOLDER:-(unset)}: run bash scripts/build-windows.sh" \
    "(it needs a Qt for MinGW: QT_WINDOWS_DIR, or the archive in ../shared/windows-qt/)"
: "${WINE_ROOT:?WINE_ROOT must name a folder for the Wine prefix}"

export WINE_PANEL_EXE=$WINDOWS_FOLDER/kelvoria-shutter-display.exe
# The Wine tests' own displays, :140 to :149.
export KELVORIA_FIRST_DISPLAY=${KELVORIA_FIRST_DISPLAY:-140}
export PANEL=$(dirname "${BASH_SOURCE[0]}")/panel.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# The prefix and Wine's idea of the user's home are the tests' own; no menu
# entries are written for the desktop, no .NET or HTML engine is offered.
mkdir -p "$WINE_ROOT/home"
export WINEPREFIX=$WINE_ROOT/prefix HOME=$WINE_ROOT/home WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
# One test at a time uses the prefix: its COM1 and its server are shared.
exec 8>"$WINE_ROOT/lock"
flock -w 900 8 || fail "the Wine prefix stayed in use"

wine_cleanup() {
  [ "$BASHPID" = "$MAIN_SHELL" ] || return 0
  cleanup
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
trap wine_cleanup EXIT

# Maps COM port $1 (COM1) to Unix device $2 and restarts the server, which
# makes the link at its next start.
wine_map_port() {
  wine reg add 'HKLM\Software\Wine\Ports' /v "$1" /d "$2" /f >/dev/null 2>&1 ||
    fail "could not map $1 to $2"
  wine_restart_server
}

# Stops the server (which writes the registry out) and starts it again. It is
# started here rather than by the first program, so that what it prints when
# stopped lands in no program's standard error, and without the tests' lock,
# which it would otherwise hold for as long as it runs.
wine_restart_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p >/dev/null 2>&1 8>&-
}

# The display, the prefix, the simulator on a pseudo-terminal and COM1 on it.
# KELVORIA_PORT1 is unset: under Wine the panel reaches the line as COM1.
wine_setup() {
  e2e_start_display
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || fail "the Wine prefix could not be made"
    wineserver -w
  fi
  wine_start_sim
  # C:\ of the prefix stands for drive C; the start-up sound only where a test puts it.
  DRIVE_C=$WINEPREFIX/drive_c
  rm -f "$DRIVE_C/My Music/aamra[1].wav"
}

# A new simulator on a new pseudo-terminal, recording afresh, and COM1 on it.
wine_start_sim() {
  rm -f "$WORK/port" "$WORK/line.bin"
  e2e_start_sim "$@"
  PTY=$KELVORIA_PORT1
  unset KELVORIA_PORT1
  wine_map_port COM1 "$PTY"
  LINE_BEFORE=$(line_settings)
}

# The port the server maps COM$1 to, once a program has started it.
wine_port_link() { readlink "$WINEPREFIX/dosdevices/com$1"; }

# Starts the panel and dismisses the splash with a key, as the operator does.
wine_start_panel() {
  e2e_start_panel_splash
  dismiss_splash 10 press_key_on "$SPLASH"
  MAIN=$(window_of "KELVORIA 2001")
  [ "$(wine_port_link 1)" = "$PTY" ] || fail "COM1 is $(wine_port_link 1), not $PTY"
  wait_for 30 line_in_use || fail "COM1 runs at $(line_settings), not 9600"
  sleep 0.5  # the double-click interval: until then the main window takes no click
}

# The line's speed as the port's Unix side holds it (only read).
line_settings() { stty -F "$PTY" speed 2>&1; }

# The panel set the line to 9600 baud, and restores what it found when it
# closes the port: what a close sequence skipped would leave set.
line_in_use() { [ "$(line_settings)" = 9600 ]; }
expect_line_restored() {
  [ "$(line_settings)" = "$LINE_BEFORE" ] ||
    fail "COM1 was left at $(line_settings) baud, not restored to $LINE_BEFORE: the port was not closed"
}

press_key_on() {
  timeout 2 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  xdotool key --window "$1" a
}

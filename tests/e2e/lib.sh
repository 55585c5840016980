# Shared by the end-to-end tests: a virtual display with a window manager, the
# controller simulator on a pseudo-terminal standing in for port 1, and the
# real panel. Source it, then call e2e_start.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"

: "${PANEL:?PANEL must name the panel executable}"
: "${SIM:?SIM must name the controller simulator}"
: "${DESCRIBE_BANK:?DESCRIBE_BANK must name kelvoria-describe-bank}"
# The buttons' and circles' centres (SHUTTER, ROUTINE, ALL_OPEN, ALL_CLOSE,
# END_PROGRAM, EXPOSURE_LIST, SHAPE), which circle each indicator is
# (INDICATOR_ROUTINE, INDICATOR_ALL_OPEN, INDICATOR_ALL_CLOSE) and the codes
# the line may carry (LINE_CODES), from the program's own tables.
bank_description=$("$DESCRIBE_BANK")
eval "$bank_description"
WORK=$(mktemp -d)
PIDS=()
PANEL_PID=""
MAIN_SHELL=$BASHPID
# The folder that stands for C:\ : empty unless a test puts the sound file there.
export KELVORIA_DRIVE_C="$WORK/drive-c"
mkdir -p "$KELVORIA_DRIVE_C"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

cleanup() {
  # Command substitutions must not tear the display down.
  [ "$BASHPID" = "$MAIN_SHELL" ] || return 0
  # A process a test left stopped (SIGSTOP) must wake to take its SIGTERM.
  for pid in $PANEL_PID "${PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true
  done
  for pid in $PANEL_PID "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${E2E_KEEP:-}" ] && echo "kept $WORK" >&2 || rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits until a command succeeds, at most $1 tenths of a second.
wait_for() {
  local tenths=$1 i; shift
  for ((i = 0; i < tenths; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

e2e_start_display() { start_virtual_display "$WORK" || fail "no virtual display"; }

# Further arguments go to the simulator (--baud N).
e2e_start_sim() {
  "$SIM" --record "$WORK/line.bin" --path-file "$WORK/port" "$@" >"$WORK/sim.log" 2>&1 &
  PIDS+=($!)
  SIM_PID=$!
  wait_up "the controller simulator's pseudo-terminal (see $WORK/sim.log)" "$SIM_PID" \
    test -s "$WORK/port" || fail "no controller simulator"
  export KELVORIA_PORT1=$(cat "$WORK/port")
}

# Starts the panel; PANEL_PID is its process, SPLASH its first window.
e2e_start_panel_splash() {
  "$PANEL" >"$WORK/panel.out" 2>"$WORK/panel.err" &
  PANEL_PID=$!
  SPLASH=$(find_window --pid "$PANEL_PID") || fail "no splash window: $(cat "$WORK/panel.err")"
}

# Starts the panel and dismisses the splash with a click on its black
# background (below the logo, left of the web-site line).
e2e_start_panel() {
  e2e_start_panel_splash
  click_splash_away
}

# Dismisses the splash with a click on its black background, then waits out
# the double-click interval (400 ms): until then the main window takes no
# click, as the rest of a double-click on the splash must not press a button.
click_splash_away() {
  dismiss_splash 10 xdotool mousemove --window "$SPLASH" 20 270 click 1
  sleep 0.5
}

# Runs a command that should dismiss the splash, again (up to $1 times) only
# while the splash is still there: a fresh window may miss the first one.
dismiss_splash() {
  local tries=$1 try i
  shift
  for ((try = 0; try < tries; try++)); do
    "$@" 2>/dev/null || true
    for ((i = 0; i < 20; i++)); do
      xwininfo -id "$SPLASH" 2>/dev/null | grep -q IsViewable || return 0
      sleep 0.1
    done
  done
  fail "the splash did not go"
}

# The first visible window that xdotool's search finds, waited for as long as
# a service (a window that vanishes mid-search makes xdotool fail, so try
# again); given up at once when the process named by --pid has ended.
find_window() {
  local args=("$@") pid="" i
  for ((i = 0; i + 1 < $#; i++)); do [ "${args[i]}" != --pid ] || pid=${args[i + 1]}; done
  wait_up "a window (xdotool search --onlyvisible $*)" "$pid" search_window "$@" || return 1
  echo "$FOUND_WINDOW"
}
search_window() {
  FOUND_WINDOW=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1) || true
  [ -n "$FOUND_WINDOW" ]
}

window_of() { find_window --name "^$1\$" || fail "no window named '$1'"; }

# Clicks at a point of a window's client area, in pixels.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# The bytes on the line so far, as hex pairs separated by spaces.
line_bytes() { od -An -v -tx1 "$WORK/line.bin" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

expect_bytes() {
  local want=$1
  wait_for 30 bash -c "[ \"\$(od -An -v -tx1 '$WORK/line.bin' | tr -s ' \n' ' ' | sed 's/^ //; s/ \$//')\" = '$want' ]" ||
    fail "line carries '$(line_bytes)', expected '$want'"
}

# Waits for the panel to end and checks its status.
expect_exit() {
  local want=$1 status=0 i
  for ((i = 0; i < 50; i++)); do kill -0 "$PANEL_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$PANEL_PID" 2>/dev/null && fail "panel still running"
  wait "$PANEL_PID" || status=$?
  [ "$status" -eq "$want" ] || fail "panel ended with status $status, expected $want"
}

# The colour at a point of a window, as #rrggbb.
colour_at() {
  import -window "$1" "$WORK/shot.png"
  convert "$WORK/shot.png" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | sed 's/^/#/' | tr 'A-F' 'a-f'
}

# Activates a window and presses a key on it, again until the panel has ended:
# a freshly mapped window may not take the focus at the first try.
press_until_panel_ends() {
  local window=$1 key=$2 i
  for ((i = 0; i < 20; i++)); do
    kill -0 "$PANEL_PID" 2>/dev/null || return 0
    timeout 2 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key "$key" >/dev/null 2>&1 || true
    sleep 0.3
  done
}

# A sound server of the test's own with one null sink, which is therefore the
# panel's output; its monitor is recorded to $WORK/heard.wav until
# e2e_stop_sound. The recording starts late by however long the recorder takes
# to connect, so times in it are reckoned back from its end.
e2e_start_sound() {
  if [ -z "${SOUND_SERVER_PID:-}" ]; then
    eval "$(KELVORIA_PULSE_DIR="$WORK/pulse" bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/sound-server.sh")"
    SOUND_SERVER_PID=$(cat "$WORK/pulse/pulse/pid") || fail "no sound server"
    PIDS+=("$SOUND_SERVER_PID")
  fi
  rm -f "$WORK/heard.wav"
  parecord --latency-msec=20 --device=kelvoria_null.monitor --file-format=wav --channels=1 --rate=8000 \
    "$WORK/heard.wav" &
  RECORDER_PID=$!
  # Recording once a tenth of a second of samples is on disk.
  wait_up "the recorder (parecord)" "$RECORDER_PID" \
    bash -c "[ \$(stat -c %s '$WORK/heard.wav') -gt 1700 ]" || fail "no recorder"
}

# Writes FILE as 10 s of a tone, stereo, 16 bits, at RATE, its header's rate
# then written over with HEADER (bytes as printf writes them) if one is given;
# and starts a fresh sound server for it (PulseAudio 16 may fail an assertion
# on memfd while its monitor is recorded for long).
e2e_sound_at_rate() {
  local file=$1 rate=$2 header=${3:-}
  sox -n -r "$rate" -c 2 -b 16 "$file" synth 10 sine 440 vol 0.5
  # shellcheck disable=SC2059
  [ -z "$header" ] || printf "$header" | dd of="$file" bs=1 seek=24 conv=notrunc status=none
  unset SOUND_SERVER_PID
  rm -rf "$WORK/pulse"
  e2e_start_sound
}

e2e_stop_sound() {
  RECORD_END=$(now)
  kill -INT "$RECORDER_PID" 2>/dev/null || true
  wait "$RECORDER_PID" 2>/dev/null || true
  RECORD_LENGTH=$(soxi -D "$WORK/heard.wav")
}

now() { date +%s.%N; }

# Where a moment of wall time ($1, from now) plus $2 seconds falls in the recording.
heard_at() {
  awk -v t="$1" -v plus="${2:-0}" -v end="$RECORD_END" -v len="$RECORD_LENGTH" \
    'BEGIN { at = len - (end - t) + plus; printf "%.3f", at < 0 ? 0 : at }'
}

# The RMS level of the recording from $1 for $2 seconds, in dBFS ("-inf" when silent).
heard_level() {
  sox "$WORK/heard.wav" -n trim "$1" "$2" stats 2>&1 | awk '/^RMS lev dB/ {print $4}'
}

# Milliseconds since the epoch, without starting a process.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# The message box a given panel shows on a failure.
box_of() { find_window --all --pid "$1" --name '^Kelvoria Shutter Display$'; }

# Presses Return on a message box once the window manager has given it the
# focus, then waits for process $2 to end. ENDED_MS is the time from that one
# key press to the end; fails as soon as it passes $3 milliseconds.
acknowledge_box() {
  local box=$1 pid=$2 bound=$3 try start
  for ((try = 0; try < 20; try++)); do
    timeout 2 xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ] && break
    sleep 0.2
  done
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$box" ] || fail "the box never took the focus"
  start=$(now_ms)
  xdotool key Return
  while kill -0 "$pid" 2>/dev/null; do
    ENDED_MS=$(($(now_ms) - start))
    [ "$ENDED_MS" -le "$bound" ] || fail "process $pid still running $ENDED_MS ms after the box was acknowledged"
    sleep 0.01
  done
  ENDED_MS=$(($(now_ms) - start))
}

# Reaps an ended process and checks its status: a plain exit, not a signal.
expect_status() {
  local pid=$1 want=$2 status=0
  wait "$pid" || status=$?
  [ "$status" -lt 128 ] || fail "process $pid ended by signal $((status - 128))"
  [ "$status" -eq "$want" ] || fail "process $pid ended with status $status, expected $want"
}

# Fails when a standard-error file shows a crash rather than a plain end.
expect_no_crash_text() {
  ! grep -E -i -n "sanitizer|runtime error:|abort|core dump|segmentation|terminate called|assert" "$1" ||
    fail "crash text in $1"
}

# True when every byte on the line is one of the fourteen command values:
# the six open codes, the six close codes, the cycle mark and routine 2's end.
line_has_only_commands() {
  ! od -An -v -tx1 "$WORK/line.bin" | tr -s ' \n' '\n' | grep -v '^$' |
    grep -q -v -x -E "$LINE_CODES"
}

# An ordinary user, without creating an account: nobody, in no group.
AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# Lets the ordinary user run a panel here: a runtime folder of its own. The X
# display (local connections) and the port's permissions are each test's own.
e2e_user_setup() {
  chmod a+x "$WORK"
  mkdir -p -m 700 "$WORK/user-runtime"
  chown 65534:65534 "$WORK/user-runtime"
}

# Starts the panel as the ordinary user, like e2e_start_panel, in folder
# USER_CWD (default /).
e2e_start_user_panel() {
  (cd "${USER_CWD:-/}" && XDG_RUNTIME_DIR="$WORK/user-runtime" exec "${AS_USER[@]}" "$PANEL") \
    >"$WORK/panel.out" 2>"$WORK/panel.err" &
  PANEL_PID=$!
  SPLASH=$(find_window --pid "$PANEL_PID") || fail "no splash window: $(cat "$WORK/panel.err")"
  click_splash_away
}

# The serial library's lock file for a device in /dev.
lock_file_of() { local name=${1#/dev/}; echo "/var/lock/LCK..${name//\//_}"; }

# The lock by device number kept beside it: LCK.136.003 for major 136, minor 3.
device_lock_of() { printf '/var/lock/LCK.%03d.%03d' $((0x$(stat -L -c %t "$1"))) $((0x$(stat -L -c %T "$1"))); }

# The port is free for the next user: no lock file left, by name or number, and an ordinary
# user's open succeeds while the simulator still holds the line (the kernel's
# exclusive mode, which refuses everyone but root, is cleared).
expect_port_free() {
  local port=$1
  [ ! -e "$(lock_file_of "$port")" ] || fail "lock file left: $(ls -l "$(lock_file_of "$port")")"
  [ ! -e "$(device_lock_of "$port")" ] || fail "lock file left: $(ls -l "$(device_lock_of "$port")")"
  chmod 666 "$port"
  "${AS_USER[@]}" sh -c "exec 3>'$port'" 2>"$WORK/reopen.err" ||
    fail "an ordinary user cannot open $port afterwards: $(cat "$WORK/reopen.err")"
}

# Bytes on the line so far.
line_size() { stat -c %s "$WORK/line.bin" 2>/dev/null || echo 0; }

# True when no byte has come for $1 seconds.
line_quiet_for() {
  local size
  size=$(line_size)
  sleep "$1"
  [ "$(line_size)" = "$size" ]
}

# The line's settings as the system holds them for the device ($1), in the
# form stty -g gives: compared before the panel opens it and after it ends,
# they show whether the panel put them back.
line_settings() { stty -F "$1" -g; }

expect_line_restored() {
  local port=$1 before=$2 after
  after=$(line_settings "$port") || fail "cannot read the settings of $port"
  [ "$after" = "$before" ] || fail "line settings of $port not restored: $(stty -F "$port" speed) baud, was $before, now $after"
}

# The panel whose display went away ends as it should: status 1, the line
# silent from then on, one Error 3002 first on standard error and no crash,
# only commands on the line, its settings put back ($2, from line_settings)
# and the port free. $1 names the case in a failure ("" for none); AFTER is
# the line's size once the panel has ended.
expect_display_lost_ending() {
  local where=${1:+$1: } settings=$2
  expect_exit 1
  AFTER=$(line_size)
  sleep 0.5
  [ "$(line_size)" = "$AFTER" ] || fail "${where}bytes after the panel ended"
  head -n1 "$WORK/panel.err" |
    grep -q -x "Kelvoria Shutter Display: Error 3002: The connection to the display was lost (.*)" ||
    fail "${where}unexpected failure text: $(cat "$WORK/panel.err")"
  [ "$(grep -c Error "$WORK/panel.err")" = 1 ] || fail "${where}reported more than once: $(cat "$WORK/panel.err")"
  # Told once: no line of Qt's own about it, before or after.
  [ "$(grep -c . "$WORK/panel.err")" = 1 ] || fail "${where}more than the one line: $(cat "$WORK/panel.err")"
  expect_no_crash_text "$WORK/panel.err"
  line_has_only_commands || fail "${where}stray bytes on the line: $(line_bytes)"
  expect_line_restored "$KELVORIA_PORT1" "$settings"
  expect_port_free "$KELVORIA_PORT1"
}

# Prints "left top width height" of a window's outer rectangle, the frame the
# window manager publishes in _NET_FRAME_EXTENTS included, in the screen's
# pixels, then the frame's "left right top bottom"; fails until the frame is
# published.
outer_rect_of() {
  local extents left right top bottom x y w h
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
  read -r left right top bottom <<<"$extents"
  [ -n "$bottom" ] || return 1
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print x, y, w, h}')
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) $left $right $top $bottom"
}

# True when window $1's outer rectangle is centred on each axis on the area
# at $2,$3 of size $4 x $5 (a monitor, or the whole screen), within $6 pixels
# (default 1).
centred_within() {
  local l t w h
  read -r l t w h _ < <(outer_rect_of "$1") || return 1
  awk -v l="$l" -v t="$t" -v w="$w" -v h="$h" -v ax="$2" -v ay="$3" -v aw="$4" -v ah="$5" -v d="${6:-1}" \
    'function abs(v) { return v < 0 ? -v : v }
     BEGIN { exit !(abs(l - ax - (aw - w) / 2) <= d && abs(t - ay - (ah - h) / 2) <= d) }'
}

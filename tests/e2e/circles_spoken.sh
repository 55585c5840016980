#!/usr/bin/env bash
# What a screen reader reads of the eleven circles, through AT-SPI on the real
# window: each named for what it shows, its state in words, at start, after
# ALL OPEN, after ALL CLOSE and while a routine runs; every change announced.
# Runs on a private session bus with its own accessibility bus.
set -euo pipefail
if [ -z "${KELVORIA_A11Y_BUS:-}" ]; then
  # The accessibility bus keeps its socket under XDG_RUNTIME_DIR: one of our own.
  private=$(mktemp -d)
  trap 'rm -rf "$private"' EXIT
  mkdir -m 700 "$private/runtime"
  KELVORIA_A11Y_BUS=1 XDG_RUNTIME_DIR="$private/runtime" HOME="$private" \
    dbus-run-session -- bash "$0" "$@"
  exit
fi
source "$(dirname "$0")/lib.sh"
reader=$(dirname "$0")/read_circles.py
# What a screen reader reads now, one "name: words" line per graphic, sorted.
reads() { /usr/bin/python3 "$reader" show | sort; }
# Waits until a screen reader reads the given line.
wait_read() { wait_for "$2" bash -c "grep -qxF '$1' <(/usr/bin/python3 '$reader' show)"; }

# Starts the accessibility bus now, so that the panel finds it when it starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_start_display
e2e_start_sim
e2e_start_panel
W=$(window_of "KELVORIA 2001")

/usr/bin/python3 "$reader" listen >"$WORK/heard.txt" 2>"$WORK/listen.err" &
PIDS+=($!)
wait_up "the AT-SPI listener" $! grep -q listening "$WORK/heard.txt" ||
  fail "no AT-SPI listener: $(cat "$WORK/listen.err")"

# Waits until the circles read as given ("name: words" lines, in any order).
expect_read() {
  local want
  want=$(printf '%s\n' "$@" | sort)
  printf '%s\n' "$want" >"$WORK/want.txt"
  wait_for 50 bash -c "diff -q <(/usr/bin/python3 '$reader' show | sort) '$WORK/want.txt'" ||
    fail "a screen reader reads:
$(reads)
expected:
$want"
}
shutters() { for ((n = 1; n <= SHUTTER_COUNT; n++)); do echo "Shutter $n: $1"; done; }
mapfile -t state < <(shutters "not yet set")
picture="The bank of six shutters: "

expect_read "$picture" "${state[@]}" "Routine 1 running: off" "Routine 2 running: off" \
  "Routine 3 running: off" "All open last used: off" "All close last used: off"

click_at "$W" $ALL_OPEN
expect_bytes "80 82 84 90 92 94"
mapfile -t state < <(shutters open)
expect_read "$picture" "${state[@]}" "Routine 1 running: off" "Routine 2 running: off" \
  "Routine 3 running: off" "All open last used: on" "All close last used: off"
# Announced as they happened, not only there to be read.
for line in "${state[@]}" "All open last used: on"; do
  wait_for 30 grep -qx "$line" "$WORK/heard.txt" || fail "'$line' was not announced; heard: $(cat "$WORK/heard.txt")"
done

click_at "$W" $ALL_CLOSE
expect_bytes "80 82 84 90 92 94 81 83 85 91 93 95"
mapfile -t state < <(shutters closed)
expect_read "$picture" "${state[@]}" "Routine 1 running: off" "Routine 2 running: off" \
  "Routine 3 running: off" "All open last used: off" "All close last used: on"
for line in "${state[@]}" "All open last used: off" "All close last used: on"; do
  wait_for 30 grep -qx "$line" "$WORK/heard.txt" || fail "'$line' was not announced"
done

# Routine 1 runs until clicked again: its indicator reads on meanwhile. The
# routine's own click turns ALL OPEN and ALL CLOSE's indicators off.
click_at "$W" ${ROUTINE[1]}
wait_read "Routine 1 running: on" 50 || fail "routine 1's indicator does not read on while it runs: $(reads)"
reads >"$WORK/running.txt"
grep -qx "All close last used: off" "$WORK/running.txt" || fail "ALL CLOSE's indicator still reads on"
wait_for 30 grep -qx "Routine 1 running: on" "$WORK/heard.txt" || fail "routine 1's start was not announced"
click_at "$W" ${ROUTINE[1]}    # ROUTINE 1 again: stop
wait_read "Routine 1 running: off" 100 ||
  fail "routine 1's indicator does not read off once stopped"

click_at "$W" $END_PROGRAM
expect_exit 0
echo "PASS"

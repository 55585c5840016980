#!/usr/bin/env bash
# --version, --help and -h print to standard output and end with status 0,
# without a window, a sound or the port, with and without a display; to an
# output that cannot take it, status 1 and a line. Qt's own options still
# reach Qt; any other argument is refused, named, with status 2, with or
# without an answer asked for beside it. A platform with no plugin is named.
source "$(dirname "$0")/lib.sh"

# Runs the panel with the given arguments, bounded; OUT and ERR hold what it
# printed, STATUS its status.
run_panel() {
  STATUS=0
  timeout 10 "$PANEL" "$@" >"$WORK/out" 2>"$WORK/err" || STATUS=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

# Checks each answered argument in the present environment ($1 names it).
check_answers() {
  local where=$1 args expect
  while IFS='|' read -r args expect; do
    # shellcheck disable=SC2086
    run_panel $args
    [ "$STATUS" -eq 0 ] || fail "$where: '$args' ended with status $STATUS: $ERR"
    [ -z "$ERR" ] || fail "$where: '$args' wrote to standard error: $ERR"
    grep -q -E "$expect" <<<"$OUT" || fail "$where: '$args' printed '$OUT', expected /$expect/"
  done <<'CASES'
--version|^kelvoria-shutter-display \(Kelvoria Shutter Display\) 1\.0\.0$
--help|^Usage: kelvoria-shutter-display
-h|^Usage: kelvoria-shutter-display
-platform offscreen --version|^kelvoria-shutter-display .* 1\.0\.0$
CASES
  echo "$where: answered"
}

# Each answered argument with something beside it that neither the panel nor
# Qt takes: every such argument named in one line, status 2, nothing printed.
check_refused() {
  local where=$1 args named
  while IFS='|' read -r args named; do
    # shellcheck disable=SC2086
    run_panel $args
    [ "$STATUS" -eq 2 ] || fail "$where: '$args' ended with status $STATUS, not 2: $ERR"
    [ -z "$OUT" ] || fail "$where: '$args' was answered: '$OUT'"
    [ "$(grep -c . <<<"$ERR")" -eq 1 ] && grep -q "^Kelvoria Shutter Display: .*$named.*--help" <<<"$ERR" ||
      fail "$where: '$args' said '$ERR', not one line naming $named and --help"
  done <<'CASES'
extra --version|"extra"
--version extra|"extra"
--help -x|"-x"
-h one two|"one", "two"
--version -- --help|"--help"
-platform offscreen --version --port|"--port"
CASES
  echo "$where: arguments beside an answer refused"
}

# An answer that cannot be written, to a full or a closed output: status 1
# and one line on standard error, in the program's voice like every other.
check_unwritable() {
  local where=$1 args to said
  while IFS='|' read -r args to said; do
    STATUS=0
    # shellcheck disable=SC2086
    case $to in
      full) timeout 10 "$PANEL" $args >/dev/full 2>"$WORK/err" || STATUS=$? ;;
      closed) timeout 10 "$PANEL" $args >&- 2>"$WORK/err" || STATUS=$? ;;
    esac
    ERR=$(cat "$WORK/err")
    [ "$STATUS" -eq 1 ] || fail "$where: '$args' to a $to output ended with status $STATUS: $ERR"
    [ "$ERR" = "Kelvoria Shutter Display: standard output: $said" ] ||
      fail "$where: '$args' to a $to output said '$ERR'"
  done <<'CASES'
--version|full|No space left on device
--help|full|No space left on device
--version|closed|Bad file descriptor
-h|closed|Bad file descriptor
CASES
  echo "$where: unwritable answers told"
}

(
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  check_answers "no display"
  check_refused "no display"
  check_unwritable "no display"
  # After "--" nothing is an option of the panel's: it goes on to Qt, which
  # finds no display.
  run_panel -- --version
  [ "$STATUS" -ne 0 ] && [ -z "$OUT" ] || fail "'-- --version' was answered: '$OUT' (status $STATUS)"
)

e2e_start_display
e2e_start_sim
check_answers "on a display"
# Nothing opened the port or showed a window.
[ "$(line_size)" -eq 0 ] || fail "the line carries '$(line_bytes)'"
[ ! -e "$(lock_file_of "$KELVORIA_PORT1")" ] || fail "a lock file was made for $KELVORIA_PORT1"
[ -z "$(xdotool search --onlyvisible --name . 2>/dev/null)" ] ||
  fail "a window was shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)"

# An argument neither the panel nor Qt takes is said once on standard error,
# naming it, and ends the panel with status 2 before any window or the port.
while IFS='|' read -r args named; do
  # shellcheck disable=SC2086
  run_panel $args
  [ "$STATUS" -eq 2 ] || fail "'$args' ended with status $STATUS, not 2: $ERR"
  [ "$(grep -c . <<<"$ERR")" -eq 1 ] && grep -q "^Kelvoria Shutter Display: .*\"$named\".*--help" <<<"$ERR" ||
    fail "'$args' said '$ERR', not one line naming \"$named\" and --help"
done <<'CASES'
--bogus|--bogus
-platform xcb --port /dev/ttyUSB0|--port
/dev/ttyUSB0|/dev/ttyUSB0
-- -x|-x
CASES
[ "$(line_size)" -eq 0 ] || fail "an unknown argument let the line carry '$(line_bytes)'"
[ ! -e "$(lock_file_of "$KELVORIA_PORT1")" ] || fail "an unknown argument let the port be locked"
echo "on a display: unknown arguments refused"
check_refused "on a display"

# A platform that has no plugin is named as such, with those there are: the
# display is not what is wrong. Status 1, one line, no Error 3001.
for platform in nosuch "nosuch;other"; do
  run_panel -platform "$platform"
  [ "$STATUS" -eq 1 ] || fail "-platform '$platform' ended with status $STATUS: $ERR"
  [ "$(grep -c . <<<"$ERR")" -eq 1 ] &&
    grep -q "^Kelvoria Shutter Display: there is no platform plugin \"${platform//;/\", \"}\" (-platform or QT_QPA_PLATFORM); those there are: .*xcb" <<<"$ERR" ||
    fail "-platform '$platform' said: $ERR"
done
echo "on a display: a platform with no plugin named"

# Qt's own options reach Qt: the panel starts as before.
"$PANEL" -platform xcb >"$WORK/panel.out" 2>"$WORK/panel.err" &
PANEL_PID=$!
find_window --pid "$PANEL_PID" >/dev/null || fail "-platform xcb: no splash window: $(cat "$WORK/panel.err")"
kill -TERM "$PANEL_PID"
expect_exit 0

# What Qt says while it starts is printed once it has started: here, that the
# first platform in the list is missing before it starts on the second.
"$PANEL" -platform "nosuch;xcb" >"$WORK/panel.out" 2>"$WORK/panel.err" &
PANEL_PID=$!
find_window --pid "$PANEL_PID" >/dev/null || fail "-platform 'nosuch;xcb': no splash window: $(cat "$WORK/panel.err")"
kill -TERM "$PANEL_PID"
expect_exit 0
grep -q 'platform plugin "nosuch"' "$WORK/panel.err" ||
  fail "Qt's line from its start was lost: '$(cat "$WORK/panel.err")'"
echo "PASS"

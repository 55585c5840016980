#!/usr/bin/env bash
# The main window's outer rectangle, the window manager's frame included, is
# centred on the screen within a pixel: from the moment it is mapped when the
# window manager tells the frame before the show (the frame never moves after
# its map, as xev on the root window sees it), soon after when it cannot.
# The frame is the one openbox publishes in _NET_FRAME_EXTENTS, in the
# screen's pixels, so each case runs at a table of scale factors as well.
source "$(dirname "$0")/lib.sh"
export KELVORIA_SCREEN=1920x1080x24
e2e_start_display
e2e_start_sim

read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')

outer_rect() { outer_rect_of "$W"; }

# Centred within a pixel on each axis.
centred() { centred_within "$W" 0 0 "$screen_w" "$screen_h"; }

# The places the window manager's frame around the main window took from the
# moment it was mapped, one "x,y" a line, from what xev saw on the root window.
frame_moves() {
  local frame
  frame=$(xwininfo -id "$W" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  awk -v f="$frame" '
    /^MapNotify/ { ev = "map"; next }
    /^ConfigureNotify/ { ev = "configure"; next }
    /^[A-Z]/ { ev = ""; next }
    ev == "map" && $0 ~ ("window " f ",") { mapped = 1; print at; ev = "" }
    ev == "configure" && $0 ~ ("window " f ",") {
      match($0, /\([-0-9]+,[-0-9]+\)/); at = substr($0, RSTART + 1, RLENGTH - 2)
      if (mapped) print at
      ev = "" }
  ' "$WORK/xev.log"
}

# A point of the window given in its own pixels ($1, $2), in the screen's.
scaled() { awk -v f="$QT_SCALE_FACTOR" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d\n", x * f, y * f }'; }

# Checks one panel run at scale factor QT_SCALE_FACTOR: $1 is "at once" when
# the frame must be right from the first map, "soon" when a correction after
# showing is allowed.
check_run() {
  local when=$1 l t w h fl fr ft fb x y
  local watcher=""
  if [ "$when" = "at once" ]; then
    xev -root -event substructure -event property >"$WORK/xev.log" 2>&1 &
    watcher=$!
    PIDS+=("$watcher")
    # Watching once it reports a property set on the root window.
    wait_for 50 sh -c 'xprop -root -f _KELVORIA_TEST 8s -set _KELVORIA_TEST ready &&
      grep -q _KELVORIA_TEST "$0"' "$WORK/xev.log" || fail "xev did not start"
  fi
  e2e_start_panel_splash
  read -r x y < <(scaled 20 270)
  dismiss_splash 10 xdotool mousemove --window "$SPLASH" "$x" "$y" click 1
  W=$(window_of "KELVORIA 2001")
  wait_for 30 outer_rect || fail "openbox published no frame extents for the main window"
  [ "$when" = "at once" ] || wait_for 30 centred || true
  read -r l t w h fl fr ft fb < <(outer_rect)
  echo "$2: screen ${screen_w}x${screen_h}; frame left $fl right $fr top $ft bottom $fb; outer ${w}x${h} at $l,$t"
  [ $((ft + fb)) -gt 0 ] || fail "the window has no frame, so the test proves nothing"
  # The scale factor took: the client area is 801 x 395 of the window's pixels.
  awk -v w=$((w - fl - fr)) -v h=$((h - ft - fb)) -v f="$QT_SCALE_FACTOR" \
    'function abs(v) { return v < 0 ? -v : v }
     BEGIN { exit !(abs(w - 801 * f) <= 1 && abs(h - 395 * f) <= 1) }' ||
    fail "$2: client area $((w - fl - fr))x$((h - ft - fb)) is not 801x395 scaled by $QT_SCALE_FACTOR"
  centred || fail "$2: outer rectangle ${w}x${h} at $l,$t is not centred on ${screen_w}x${screen_h}"
  sleep 1
  centred || fail "$2: the window moved off centre after showing: $(outer_rect)"
  if [ -n "$watcher" ]; then
    # Placed right when mapped: the frame never moves afterwards.
    [ -n "$(frame_moves)" ] || fail "$2: xev saw no map of the window's frame"
    moved=$(frame_moves | sort -u | grep -vx "$l,$t" | paste -sd' ') || true
    [ -z "$moved" ] || fail "$2: the frame was mapped elsewhere and moved to $l,$t (from $moved)"
    kill "$watcher"
  fi
  sleep 0.5  # the double-click interval, in which the main window takes no click
  read -r x y < <(scaled $END_PROGRAM)
  click_at "$W" "$x" "$y"   # END PROGRAM
  expect_exit 0
}

FACTORS=(1 1.25 2)
for QT_SCALE_FACTOR in "${FACTORS[@]}"; do
  export QT_SCALE_FACTOR
  check_run "at once" "frame asked before showing, scale $QT_SCALE_FACTOR"
done

# A window manager that cannot tell the frame before showing: openbox with
# the request struck from the features it announces.
supported=$(xprop -root _NET_SUPPORTED | sed 's/.* = //' | tr -d ' ' | tr , '\n' |
  grep -vx _NET_REQUEST_FRAME_EXTENTS | paste -sd,)
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED "$supported"
! xprop -root _NET_SUPPORTED | grep -q _NET_REQUEST_FRAME_EXTENTS || fail "the request is still announced"
for QT_SCALE_FACTOR in "${FACTORS[@]}"; do
  check_run "soon" "frame learnt after showing, scale $QT_SCALE_FACTOR"
done
echo "PASS"

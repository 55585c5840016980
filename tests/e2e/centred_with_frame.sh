#!/usr/bin/env bash
# The main window's outer rectangle, the window manager's frame included, is
# centred on the screen within a pixel, from the moment it is mapped. The
# frame is the one openbox publishes in _NET_FRAME_EXTENTS.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
e2e_start_panel
W=$(window_of "KELVORIA 2001")

read -r screen_w screen_h < <(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}')

# Prints "left top width height" of the window's outer rectangle, or fails.
outer_rect() {
  local extents left right top bottom x y w h
  extents=$(xprop -id "$W" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
  read -r left right top bottom <<<"$extents"
  [ -n "$bottom" ] || return 1
  read -r x y w h < <(xwininfo -id "$W" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print x, y, w, h}')
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom)) $left $right $top $bottom"
}

# Centred within a pixel on each axis.
centred() {
  local l t w h
  read -r l t w h _ < <(outer_rect) || return 1
  awk -v l="$l" -v t="$t" -v w="$w" -v h="$h" -v sw="$screen_w" -v sh="$screen_h" \
    'function abs(v) { return v < 0 ? -v : v }
     BEGIN { exit !(abs(l - (sw - w) / 2) <= 1 && abs(t - (sh - h) / 2) <= 1) }'
}

wait_for 30 outer_rect || fail "openbox published no frame extents for the main window"
read -r l t w h fl fr ft fb < <(outer_rect)
echo "screen ${screen_w}x${screen_h}; frame left $fl right $fr top $ft bottom $fb; outer ${w}x${h} at $l,$t"
[ $((ft + fb)) -gt 0 ] || fail "the window has no frame, so the test proves nothing"
[ "$w" -gt 801 ] && [ "$h" -gt 395 ] || fail "outer size ${w}x${h} leaves the frame out"
# The answer must hold without waiting for a later correction, so check at once
# and then that it stays.
centred || fail "outer rectangle ${w}x${h} at $l,$t is not centred on ${screen_w}x${screen_h}"
sleep 1
centred || fail "the window moved off centre after showing: $(outer_rect)"

click_at "$W" 496 364   # END PROGRAM
expect_exit 0
echo "PASS"

#!/usr/bin/env bash
# A double-click on the splash's bare background, at the place where SHUTTER4
# of the main window then appears: the first click dismisses, the second must
# not press the button. A later single click on it works as usual.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
e2e_start_panel_splash
sleep 0.5
# Splash-relative: right of the logo, below the version line, above the maker's lines.
xdotool mousemove --window "$SPLASH" 283 104
dismiss_splash 10 xdotool click --repeat 2 --delay 120 1
W=$(window_of "KELVORIA 2001")
# The pointer must be over SHUTTER4 (client 432..457 x 128..153), or the test
# proves nothing.
eval "$(xdotool getmouselocation --shell)"
read -r wx wy < <(xwininfo -id "$W" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { print x, $4 }')
px=$((X - wx)) py=$((Y - wy))
((px >= 432 && px <= 457 && py >= 128 && py <= 153)) || fail "the pointer is at $px,$py of the main window, not over SHUTTER4"
sleep 1
[ -z "$(line_bytes)" ] || fail "the double-click on the splash sent $(line_bytes)"
click_at "$W" ${SHUTTER[4]}
expect_bytes "90"
echo "PASS"

#!/usr/bin/env bash
# On a desktop of two monitors, the splash and the main window are each
# centred on the primary monitor, frames included, wherever that monitor
# stands and whichever monitor holds the desktop's top-left corner; a
# monitor smaller than the main window leaves it as large as ever, centred on
# that monitor and spilling over its edges (not clamped). One wide virtual
# screen is split into two monitors (xrandr --setmonitor), the primary on
# either side, at a table of scale factors.
source "$(dirname "$0")/lib.sh"
export KELVORIA_SCREEN=3072x1280x24
e2e_start_display
e2e_start_sim

# The two monitors, each "WIDTHxHEIGHT+X+Y": the primary ($1) and the
# other ($2). The other takes over the screen's one output, whose own
# monitor would otherwise cover both.
set_monitors() {
  local name
  for name in $(xrandr --listmonitors | awk 'NR > 1 { sub(/^[*+]*/, "", $2); print $2 }'); do
    [ "$name" = screen ] || xrandr --delmonitor "$name"
  done
  xrandr --setmonitor OTHER "$(geometry_mm "$2")" screen
  xrandr --setmonitor '*PRIMARY' "$(geometry_mm "$1")" none
}
# "WxH+X+Y" as xrandr takes it: with a size in millimetres at 96 dots an inch.
geometry_mm() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  echo "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y"
}

# A window is placed in its own pixels, so it can be centred to within one of
# them: the scale factor in the screen's pixels, and never less than one.
within() { awk -v f="$QT_SCALE_FACTOR" 'BEGIN { print (f > 1 ? f : 1) }'; }

# A point of a window given in its own pixels ($1, $2), in the screen's.
scaled() { awk -v f="$QT_SCALE_FACTOR" -v x="$1" -v y="$2" 'BEGIN { printf "%d %d\n", x * f, y * f }'; }

# case name | primary | other | scale factor
CASES=(
  "primary on the right, the other lower|1920x1080+1024+0|1024x768+0+400|1"
  "primary on the right, the other at the corner|1920x1080+1024+0|1024x768+0+0|1.25"
  "primary on the left, lower|1920x1080+0+200|1024x768+1920+0|2"
  "primary on the left, at the corner|1280x1024+0+0|1600x1200+1280+0|1.5"
  "primary smaller than the main window|640x360+1024+0|1024x768+0+0|1"
)
for row in "${CASES[@]}"; do
  IFS='|' read -r name primary other QT_SCALE_FACTOR <<<"$row"
  export QT_SCALE_FACTOR
  set_monitors "$primary" "$other"
  xrandr --listmonitors | grep -q "^ *[0-9]*: \*PRIMARY ${primary%%x*}/" ||
    fail "$name: the monitors were not set: $(xrandr --listmonitors)"
  IFS='x+' read -r pw ph px py <<<"$primary"

  e2e_start_panel_splash
  wait_for 30 outer_rect_of "$SPLASH" || fail "$name: no frame extents for the splash"
  wait_for 30 centred_within "$SPLASH" "$px" "$py" "$pw" "$ph" "$(within)" ||
    fail "$name: the splash at $(outer_rect_of "$SPLASH") is not centred on $primary"
  echo "$name, scale $QT_SCALE_FACTOR: splash at $(outer_rect_of "$SPLASH" | cut -d' ' -f1-4)"
  read -r x y < <(scaled 20 270)
  dismiss_splash 10 xdotool mousemove --window "$SPLASH" "$x" "$y" click 1
  W=$(window_of "KELVORIA 2001")
  wait_for 30 outer_rect_of "$W" || fail "$name: no frame extents for the main window"
  wait_for 30 centred_within "$W" "$px" "$py" "$pw" "$ph" "$(within)" ||
    fail "$name: the main window at $(outer_rect_of "$W") is not centred on $primary"
  read -r l t w h fl fr ft fb < <(outer_rect_of "$W")
  [ $((ft + fb)) -gt 0 ] || fail "$name: the main window has no frame, so the test proves nothing"
  echo "$name, scale $QT_SCALE_FACTOR: main window ${w}x${h} at $l,$t on $primary"
  sleep 1
  centred_within "$W" "$px" "$py" "$pw" "$ph" "$(within)" ||
    fail "$name: the main window moved off centre after showing: $(outer_rect_of "$W")"
  kill -TERM "$PANEL_PID"
  expect_exit 0
done
echo "PASS"

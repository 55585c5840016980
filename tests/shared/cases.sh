# The cases the Linux end-to-end run and the Windows run under Wine share:
# what the operator gives the main window and what the line, the circles and
# the panel's end must then show. The bytes and colours are written out here:
# they are what is checked. The places come from the program's own tables
# (SHUTTER, SHAPE, ROUTINE, ALL_OPEN... as kelvoria-describe-bank gives them).
#
# A runner sources this after tests/e2e/lib.sh (the bytes on the line, clicks,
# colours, the panel's end) and brings its own way of starting the panel:
#   shared_start_panel      the panel up on the simulator's line, splash
#                           dismissed, its main window in MAIN
#   shared_line_restored    fails unless the line's settings are as the panel
#                           found them
# then runs one case with shared_case NAME.

# Each shutter's button clicked twice: the byte each click puts on the line.
# shutter | opens | closes
SHARED_TOGGLES=(
  "1 80 81"
  "2 82 83"
  "3 84 85"
  "4 90 91"
  "5 92 93"
  "6 94 95"
)

# A shutter's circle before it is first set, open, and closed; an indicator
# lit and not.
SHARED_UNSET=#404040 SHARED_OPEN=#ffff00 SHARED_CLOSED=#000000
SHARED_LIT=#ff0000 SHARED_UNLIT=#ffffff

# Each routine started, then stopped by a second click on its button.
# routine | what the line carries from the start | what it ends with once stopped
# Routine 1's first cycle runs from its cycle mark to the next. A stop taken
# at routine 1's last step ends it at the cycle head without a mark, so its
# stop is only checked to silence the line. Routine 2 runs with the longest
# exposure, so that it is still running when stopped; it ends with its end
# code and then the mark.
SHARED_ROUTINES=(
  "1|47 80 81 82 83 84 85 90 91 92 93 94 95 80 82 84 90 92 94 81 83 85 91 93 95 94 95 92 93 90 91 84 85 82 83 80 81 90 92 94 91 93 95 80 82 84 81 83 85 47|"
  "2|47 80|*87*47"
  "3|47 80|*47"
)

# Every shutter's circle shows colour $1 ("when" says at which step).
shutters_show() {
  local want=$1 when=$2 s got
  import -window "$MAIN" "$WORK/shot.png"
  for ((s = 1; s <= SHUTTER_COUNT; s++)); do
    got=$(convert "$WORK/shot.png" -format "%[hex:p{${SHAPE[s]% *},${SHAPE[s]#* }}]" info: | cut -c1-6)
    got="#$(tr 'A-F' 'a-f' <<<"$got")"
    [ "$got" = "$want" ] || fail "$when: Shape$s is $got, expected $want"
  done
}

# Circle $1 (its number on the form) shows colour $2.
circle_shows() {
  local got
  got=$(colour_at "$MAIN" ${SHAPE[$1]})
  [ "$got" = "$2" ] || fail "$3: Shape$1 is $got, expected $2"
}

# The bytes the line carried since offset $1.
line_since() { tail -c +$(($1 + 1)) "$WORK/line.bin" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# END PROGRAM: status 0, every byte delivered and nothing after, the line's
# settings put back.
end_program() {
  local line
  line=$(line_bytes)
  click_at "$MAIN" $END_PROGRAM
  expect_exit 0
  [ "$(line_bytes)" = "$line" ] || fail "the line carries '$(line_bytes)' after END PROGRAM, not '$line'"
  shared_line_restored
}

# Nothing on the line at start; each shutter opened then closed, its circle
# grey, then yellow, then black; each again with a double-click; END PROGRAM.
shared_case_every_shutter() {
  shared_start_panel
  # Nothing may come unasked: the line is looked at a moment after the start.
  sleep 0.5
  [ -z "$(line_bytes)" ] || fail "bytes at start: $(line_bytes)"
  shutters_show $SHARED_UNSET "at start"
  local row s opens closes line=""
  for row in "${SHARED_TOGGLES[@]}"; do
    read -r s opens closes <<<"$row"
    click_at "$MAIN" ${SHUTTER[s]}
    line+=" $opens"
    expect_bytes "${line# }"
    circle_shows "$s" $SHARED_OPEN "SHUTTER$s opened"
    click_at "$MAIN" ${SHUTTER[s]}
    line+=" $closes"
    expect_bytes "${line# }"
    circle_shows "$s" $SHARED_CLOSED "SHUTTER$s closed"
  done
  # Again, each button clicked twice in quick succession (a double-click):
  # both clicks act.
  for row in "${SHARED_TOGGLES[@]}"; do
    read -r s opens closes <<<"$row"
    click_at "$MAIN" ${SHUTTER[s]}
    click_at "$MAIN" ${SHUTTER[s]}
  done
  expect_bytes "80 81 82 83 84 85 90 91 92 93 94 95 80 81 82 83 84 85 90 91 92 93 94 95"
  shutters_show $SHARED_CLOSED "after the double-clicks"
  end_program
  expect_bytes "80 81 82 83 84 85 90 91 92 93 94 95 80 81 82 83 84 85 90 91 92 93 94 95"
}

# ALL OPEN and ALL CLOSE: their six codes in order, the six circles painted,
# their own indicator lit and the other's put out.
shared_case_all_open_all_close() {
  shared_start_panel
  sleep 0.3  # the first paint
  shutters_show $SHARED_UNSET "at start"
  click_at "$MAIN" $ALL_OPEN
  expect_bytes "80 82 84 90 92 94"
  shutters_show $SHARED_OPEN "after ALL OPEN"
  circle_shows $INDICATOR_ALL_OPEN $SHARED_LIT "after ALL OPEN"
  circle_shows $INDICATOR_ALL_CLOSE $SHARED_UNLIT "after ALL OPEN"
  click_at "$MAIN" $ALL_CLOSE
  expect_bytes "80 82 84 90 92 94 81 83 85 91 93 95"
  shutters_show $SHARED_CLOSED "after ALL CLOSE"
  circle_shows $INDICATOR_ALL_OPEN $SHARED_UNLIT "after ALL CLOSE"
  circle_shows $INDICATOR_ALL_CLOSE $SHARED_LIT "after ALL CLOSE"
  end_program
}

# The window manager's close right after ALL OPEN ends with status 0 once
# every byte handed to the port has reached the line, the settings put back.
shared_case_close_box() {
  shared_start_panel
  click_at "$MAIN" $ALL_OPEN
  press_until_panel_ends "$MAIN" alt+F4
  expect_exit 0
  shared_line_restored
  expect_bytes "80 82 84 90 92 94"
}

# Each routine started and stopped on the real window: what it sends first,
# what its stop sends, the six circles black afterwards, and the window still
# answering clicks at the routine's yields; then END PROGRAM.
shared_case_routines() {
  shared_start_panel
  # The longest exposure for routine 2: any row of the list, then End ("10").
  click_at "$MAIN" $EXPOSURE_LIST
  xdotool key End
  local row r first stop_tail start stop_at quiet t size stopped
  for row in "${SHARED_ROUTINES[@]}"; do
    IFS='|' read -r r first stop_tail <<<"$row"
    start=$(line_size)
    click_at "$MAIN" ${ROUTINE[r]}
    wait_for 100 line_since_begins "$start" "$first" ||
      fail "routine $r began with '$(line_since "$start" | cut -d' ' -f1-60)', expected '$first'"
    sleep 0.8
    stop_at=$(line_size)
    click_at "$MAIN" ${ROUTINE[r]}
    # The stop is taken at the routine's next yield; the line then falls
    # silent. A stop that lands in SHUTTER3's own yield lets that toggle
    # finish first.
    quiet=0
    for ((t = 0; t < 200 && quiet < 20; t++)); do
      size=$(line_size)
      sleep 0.1
      if [ "$(line_size)" = "$size" ] && { [ "$size" -gt "$stop_at" ] || [ -z "$stop_tail" ]; }; then
        quiet=$((quiet + 1))
      else
        quiet=0
      fi
    done
    [ "$quiet" -ge 20 ] || fail "routine $r did not stop: line ends '$(line_since "$start" | rev | cut -d' ' -f1-4 | rev)'"
    stopped=$(line_since "$stop_at")
    # shellcheck disable=SC2053 # the tail is a pattern
    [ -z "$stop_tail" ] || [[ $stopped == $stop_tail ]] ||
      fail "routine $r stopped with '$stopped', expected it to match '$stop_tail'"
    shutters_show $SHARED_CLOSED "after routine $r"
  done
  end_program
}
line_since_begins() { [[ "$(line_since "$1") " == "$2 "* ]]; }

shared_case() {
  declare -F "shared_case_$1" >/dev/null || fail "no shared case $1"
  "shared_case_$1"
}

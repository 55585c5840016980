#!/usr/bin/env bash
# Sample rates at and beyond what a sound server plays: 384 kHz is heard; a
# 768 kHz file and a header claiming 6.7 MHz are named once on standard error
# and the splash is silent. In every case the panel hands over and END PROGRAM
# ends it with status 0.
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
SOUND="$KELVORIA_DRIVE_C/My Music/aamra[1].wav"
mkdir -p "$(dirname "$SOUND")"

# case | sox rate | header rate written over the file's (hex, little-endian) | heard?
cases=("384 kHz|384000||yes" "768 kHz|768000||no" "6.7 MHz header|44100|\x40\x3c\x66\x00|no")
for case in "${cases[@]}"; do
  IFS='|' read -r name rate header heard <<<"$case"
  e2e_sound_at_rate "$SOUND" "$rate" "$header"
  e2e_start_panel_splash
  sleep 3
  e2e_stop_sound
  level=$(heard_level "$(awk -v l="$RECORD_LENGTH" 'BEGIN { print l - 1.5 }')" 1.2)
  kill -0 "$PANEL_PID" 2>/dev/null || fail "$name: the panel ended ($(cat "$WORK/panel.err"))"
  click_splash_away
  click_at "$(window_of "KELVORIA 2001")" $END_PROGRAM
  expect_exit 0
  expect_no_crash_text "$WORK/panel.err"
  echo "$name: $level dB; said: $(cat "$WORK/panel.err")"
  if [ "$heard" = yes ]; then
    awk -v level="$level" 'BEGIN { exit !(level != "-inf" && level + 0 > -30) }' || fail "$name: not heard ($level dB)"
    [ ! -s "$WORK/panel.err" ] || fail "$name: the panel complained"
  else
    awk -v level="$level" 'BEGIN { exit !(level != "-inf" && level + 0 > -90) }' && fail "$name: heard ($level dB)"
    [ "$(wc -l <"$WORK/panel.err")" -eq 1 ] || fail "$name: not one line on standard error"
  fi
  kill "$SOUND_SERVER_PID"; wait "$SOUND_SERVER_PID" 2>/dev/null || true
done
echo "PASS"

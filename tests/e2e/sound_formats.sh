#!/usr/bin/env bash
# A start-up sound in one of the encodings current recorders write is heard
# while the splash waits: sound_formats.sh "sox output options".
source "$(dirname "$0")/lib.sh"
encoding=${1:?the sox output options of the encoding}
e2e_start_display
e2e_start_sim
SOUND="$KELVORIA_DRIVE_C/My Music/aamra[1].wav"
mkdir -p "$(dirname "$SOUND")"
# shellcheck disable=SC2086
sox -n -r 44100 -c 2 $encoding "$SOUND" synth 20 sine 440 vol 0.5
e2e_start_sound
e2e_start_panel_splash
sleep 3
e2e_stop_sound
level=$(heard_level "$(awk -v l="$RECORD_LENGTH" 'BEGIN { print l - 1.5 }')" 1.2)
echo "$(soxi -e "$SOUND"), $(soxi -b "$SOUND") bits: $level dB while the splash waits"
awk -v level="$level" 'BEGIN { exit !(level != "-inf" && level + 0 > -30) }' || fail "not heard ($level dB)"
[ ! -s "$WORK/panel.err" ] || fail "the panel complained: $(cat "$WORK/panel.err")"
echo "PASS"

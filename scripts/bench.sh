#!/usr/bin/env bash
# Builds what is needed and measures the panel against the bare Qt baseline
# under a virtual display of its own (Xvfb and openbox). Options go to
# kelvoria-measure: --runs N --clicks N --idle-seconds N --json PATH; and
# --with-sound gives the panel a start-up sound and a private sound server
# (a null sink), where by default it finds no sound file.
# The table goes to standard output, the same as JSON to build/bench/results.json.
set -euo pipefail
cd "$(dirname "$0")/.."
with_sound=no
options=()
for arg in "$@"; do
  if [ "$arg" = --with-sound ]; then with_sound=yes; else options+=("$arg"); fi
done
bash scripts/install-deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target kelvoria-measure >&2

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
source scripts/virtual-display.sh

start_virtual_display "$WORK" || exit 1

# The panel looks for its sound here, never in the user's own home.
mkdir -p "$WORK/c/My Music"
export KELVORIA_DRIVE_C="$WORK/c"
if [ "$with_sound" = yes ]; then
  sox -n -r 44100 -c 2 -b 16 "$WORK/c/My Music/aamra[1].wav" synth 3 sine 440 vol 0.5
  eval "$(KELVORIA_PULSE_DIR="$WORK/pulse" bash scripts/sound-server.sh)"
  PIDS+=("$(cat "$WORK/pulse/pulse/pid")")
  echo "start-up sound: a 3 s 16-bit stereo WAV, played on a private PulseAudio null sink"
  # The player's own cost, measured apart: it is a process of its own.
  options+=(--sound-player build/app/kelvoria-sound-player
            --sound-file "$WORK/c/My Music/aamra[1].wav")
else
  echo "start-up sound: none (no sound file)"
fi

mkdir -p build/bench
: >build/bench/measure.log
build/bench/measure/kelvoria-measure --json build/bench/results.json --log build/bench/measure.log \
  ${options[@]+"${options[@]}"}

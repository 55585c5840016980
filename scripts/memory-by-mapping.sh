#!/usr/bin/env bash
# Where the panel's peak resident memory lies, mapping by mapping, beside the
# baseline's: both driven as the benchmark drives them, under a virtual
# display of their own; with --with-sound the panel plays its start-up sound
# on a private sound server, as in `bench.sh --with-sound`. Not a test.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target kelvoria-shutter-display kelvoria-baseline >&2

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

mkdir -p "$WORK/c/My Music"
export KELVORIA_DRIVE_C="$WORK/c"
if [ "${1:-}" = --with-sound ]; then
  sox -n -r 44100 -c 2 -b 16 "$WORK/c/My Music/aamra[1].wav" synth 3 sine 440 vol 0.5
  eval "$(KELVORIA_PULSE_DIR="$WORK/pulse" bash scripts/sound-server.sh)"
  PIDS+=("$(cat "$WORK/pulse/pulse/pid")")
fi
python3 scripts/memory_by_mapping.py build/app/kelvoria-shutter-display \
  build/bench/baseline/kelvoria-baseline

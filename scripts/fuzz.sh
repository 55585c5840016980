#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang 14, libFuzzer, AddressSanitizer
# and UBSan in build-fuzz/, and runs each for a fixed time from its seeds in
# fuzz/corpus/<target>/. A crash, a sanitizer finding, a broken invariant or a
# hang (an input that takes more than FUZZ_TIMEOUT s) fails, and the input
# that did it is left in build-fuzz/findings/<target>/ to become a test case.
#
#   scripts/fuzz.sh                      every target, 30 s each (what CI runs)
#   FUZZ_SECONDS=3600 scripts/fuzz.sh    the long run, an hour each
#   scripts/fuzz.sh lock_record          one target
#   build-fuzz/fuzz/lock_record_fuzz FILE   replays one input
# New inputs a run finds are kept in build-fuzz/corpus/<target>/, not in the
# repository; add one to fuzz/corpus/ by hand when it reaches something new.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-30}
timeout=${FUZZ_TIMEOUT:-5}
targets=("$@")
((${#targets[@]})) || targets=(port_name_unix port_name_win lock_record sound_file command_line)
bash scripts/install-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DKELVORIA_BUILD_FUZZERS=ON \
  -DKELVORIA_BUILD_TESTS=OFF -DKELVORIA_BUILD_SIMULATOR=OFF -DKELVORIA_BUILD_BENCHMARK=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="$([ -n "${CI:-}" ] && echo ON || echo OFF)" >/dev/null
cmake --build build-fuzz --target kelvoria_fuzzers

status=0
for target in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/$target
  [ -d "$seeds" ] || { echo "fuzz: no target $target" >&2; exit 2; }
  found=$root/build-fuzz/corpus/$target findings=$root/build-fuzz/findings/$target
  mkdir -p "$found" "$findings"
  echo "== $target: $seconds s"
  # One process, one job: the machine's other core is left to what else runs.
  # Standard error of the target is closed (its own lines, e.g. a refused
  # argument); libFuzzer and the sanitizers report on a copy of it.
  if ! (cd "$findings" && "$root/build-fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" \
          -timeout="$timeout" -rss_limit_mb=2048 -max_len=4096 -close_fd_mask=2 \
          -print_final_stats=1 "$found" "$seeds" 2>"$findings/run.log"); then
    tail -n 60 "$findings/run.log"
    echo "fuzz: $target FAILED; the input is in $findings" >&2
    status=1
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$findings/run.log" | tr '\n' ' '
    echo
  fi
done
exit $status

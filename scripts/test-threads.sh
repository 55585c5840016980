#!/usr/bin/env bash
# Builds a third tree, build-tsan/, with ThreadSanitizer, and runs the tests
# whose code runs on more than one thread: the ending (the panel's, and the
# one Qt's threads reach), the sound file and player process, the serial
# link (a reader thread drains the line while the link closes), the signal
# watch (a request from another thread) and the main window. Any data race,
# lock-order inversion or signal-unsafe call in a handler fails its test;
# nothing is suppressed. The splash's test, which
# drives the sound thread, is left out: Qt is not built with ThreadSanitizer,
# its event queue's lock is a futex the tool cannot see, and every command
# handed to the sound thread would look like a race (docs/checks.md).
# Options and the test filter live in CMakePresets.json (preset tsan). With
# CI set, a compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset tsan -DCMAKE_COMPILE_WARNING_AS_ERROR="$([ -n "${CI:-}" ] && echo ON || echo OFF)" >/dev/null
# Only what the filtered tests run: the rest of the tree has no thread of its own.
cmake --build --preset tsan --target ending_tests sound_file_tests player_process_tests \
  serial_link_tests form1_window_test splash_window_test signal_watch_test app_ending_test
ctest --preset tsan

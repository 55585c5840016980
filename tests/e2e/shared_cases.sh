#!/usr/bin/env bash
# A case shared with the Windows run (tests/shared/cases.sh), on Linux: the
# real panel under Xvfb and openbox, port 1 on the simulator's
# pseudo-terminal, the splash dismissed with a click. bash shared_cases.sh CASE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../shared/cases.sh"

shared_start_panel() {
  e2e_start_display
  e2e_start_sim
  LINE_BEFORE=$(line_settings "$KELVORIA_PORT1")
  e2e_start_panel
  MAIN=$(window_of "KELVORIA 2001")
}
shared_line_restored() { expect_line_restored "$KELVORIA_PORT1" "$LINE_BEFORE"; }

shared_case "${1:?which case}"
echo "PASS"

#!/usr/bin/env bash
# A missing port shows the box with number and description, prints the same on
# standard error, and ends with status 1; the main window is never usable.
# The default device missing (KELVORIA_PORT1 unset) names the setting that
# fixes it; that case hides the machine's serial ports in a private mount
# namespace (root only: skipped otherwise), so that none is ever opened.
source "$(dirname "$0")/lib.sh"
e2e_start_display
export KELVORIA_PORT1="$WORK/no-such-device"
e2e_start_panel
B=$(window_of "Kelvoria Shutter Display")
grep -q "Error 1001: Serial port 1 does not exist" "$WORK/panel.err" || fail "no error on stderr: $(cat "$WORK/panel.err")"
press_until_panel_ends "$B" Return
expect_exit 1
echo "named device: $(cat "$WORK/panel.err")"

if [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; then
  echo "SKIP the default device: no private mount namespace here"
  echo "PASS"
  exit 0
fi
unset KELVORIA_PORT1
mkdir "$WORK/dev"
# /dev as a folder of its own, with only what a program needs from it: no
# serial port is there to open.
unshare --mount --propagation private bash -c '
  mount --bind /dev "$1/dev"
  mount -t tmpfs -o mode=755 dev /dev
  for node in null zero full random urandom tty ptmx; do
    touch "/dev/$node" && mount --bind "$1/dev/$node" "/dev/$node"
  done
  for folder in pts shm; do
    mkdir "/dev/$folder" && mount --bind "$1/dev/$folder" "/dev/$folder"
  done
  umount -l "$1/dev"
  if ls /dev/ttyS* >/dev/null 2>&1; then exit 3; fi
  exec "$PANEL"' hide-ports "$WORK" >"$WORK/panel.out" 2>"$WORK/panel.err" &
PANEL_PID=$!
SPLASH=$(find_window --pid "$PANEL_PID") || fail "default device: no splash window: $(cat "$WORK/panel.err")"
click_splash_away
B=$(window_of "Kelvoria Shutter Display")
grep -q -x "Kelvoria Shutter Display: Error 1001: Serial port 1 does not exist (.*/dev/ttyS0.*: No such file or directory: name the controller's serial line in KELVORIA_PORT1, for instance KELVORIA_PORT1=/dev/ttyUSB0)" \
  "$WORK/panel.err" || fail "default device: $(cat "$WORK/panel.err")"
press_until_panel_ends "$B" Return
expect_exit 1
echo "default device: $(cat "$WORK/panel.err")"
echo "PASS"

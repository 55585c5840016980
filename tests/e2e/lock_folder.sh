#!/usr/bin/env bash
# The lock folder's faults told truly. /var/lock leads to /run/lock, where
# serial programs keep their lock files; in a private mount namespace it is
# made full (no space, or no free inodes), read-only, missing or a proc file
# system (where nothing can be made, whatever the permissions), and the panel
# started against a pseudo-terminal. Where no lock file can be made, the panel
# names the file and the reason (Error 1013, status 1), never "in use". Where
# the serial library takes a lock in another folder (/tmp), the panel goes on
# and says where its lock is and why, in one line on standard error; the lock
# file is there while it runs and gone once it has ended.
set -euo pipefail
if [ -z "${KELVORIA_PRIVATE_MOUNTS:-}" ]; then
  if [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; then
    echo "SKIP: no private mount namespace here (it needs root, and a container that allows it)"
    exit 77
  fi
  KELVORIA_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
e2e_start_display
e2e_start_sim
PORT=$KELVORIA_PORT1
NAME=LCK..${PORT#/dev/}
NAME=${NAME//\//_}

# The lock folder made as each case needs, over the real one: MOUNTED is what
# to unmount afterwards.
no_space() {
  mount -t tmpfs -o size=16k,mode=1777 lock /run/lock
  dd if=/dev/zero of=/run/lock/filler bs=4k 2>/dev/null || true
  MOUNTED=/run/lock
}
no_inodes() {
  mount -t tmpfs -o nr_inodes=8,mode=1777 lock /run/lock
  for ((i = 0; i < 16; i++)); do : 2>/dev/null >"/run/lock/filler$i" || break; done
  MOUNTED=/run/lock
}
read_only() {
  mount -t tmpfs -o ro,mode=1777 lock /run/lock
  MOUNTED=/run/lock
}
missing() {
  mount -t tmpfs -o mode=755 run /run
  MOUNTED=/run
}
proc() {
  mount -t proc proc /run/lock
  MOUNTED=/run/lock
}

# case        | folder made by | what the panel says (after "Kelvoria Shutter Display: ")
CASES="
no space      | no_space       | Error 1013: The lock file for serial port 1 could not be made ($PORT: /var/lock/$NAME: No space left on device: the file system of /var/lock (/run/lock) is full; see df -h /var/lock)
no inodes     | no_inodes      | Error 1013: The lock file for serial port 1 could not be made ($PORT: /var/lock/$NAME: No space left on device: the file system of /var/lock (/run/lock) has no free inodes left; see df -i /var/lock)
read-only     | read_only      | the lock file for serial port 1 ($PORT) is /tmp/$NAME, not in /var/lock where other serial programs look for it: /var/lock (/run/lock) is read-only
proc          | proc           | Error 1013: The lock file for serial port 1 could not be made ($PORT: /var/lock/$NAME: No such file or directory: /var/lock (/run/lock) is on a proc file system, where no file can be made)
missing       | missing        | the lock file for serial port 1 ($PORT) is /tmp/$NAME, not in /var/lock where other serial programs look for it: /var/lock leads to /run/lock, which does not exist
"

while IFS='|' read -r name make says; do
  name=$(echo $name) make=$(echo $make) says=${says# }
  [ -n "$name" ] || continue
  "$make"
  e2e_start_panel
  if [[ $says == Error* ]]; then
    box=$(box_of "$PANEL_PID") || fail "$name: no failure box: $(cat "$WORK/panel.err")"
    wait_for 30 grep -q Error "$WORK/panel.err" || fail "$name: nothing on standard error"
    acknowledge_box "$box" "$PANEL_PID" 1000
    expect_status "$PANEL_PID" 1
    [ "$make" = proc ] || [ -z "$(ls -A /run/lock | grep -v filler)" ] || fail "$name: left in /run/lock: $(ls -A /run/lock)"
  else
    W=$(window_of "KELVORIA 2001")
    click_at "$W" ${SHUTTER[4]}
    sent="${sent:+$sent }90"
    expect_bytes "$sent"
    grep -q -x "$PANEL_PID" "/tmp/$NAME" || fail "$name: the panel's lock is not /tmp/$NAME"
    click_at "$W" $END_PROGRAM
    expect_exit 0
    [ ! -e "/tmp/$NAME" ] || fail "$name: /tmp/$NAME left behind"
  fi
  [ "$(cat "$WORK/panel.err")" = "Kelvoria Shutter Display: $says" ] ||
    fail "$name: the panel said: $(cat "$WORK/panel.err")
expected: Kelvoria Shutter Display: $says"
  echo "$name: $says"
  umount "$MOUNTED"
done <<<"$CASES"
echo "PASS"

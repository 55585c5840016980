#!/usr/bin/env python3
"""Reports every open of the given files until stopped, without opening them.

    watch_opens.py READY_FILE PATH...

Watches each PATH for opens through inotify (which does not open a device to
watch it, so a serial port watched here is never touched), writes READY_FILE
once every watch is in place, then prints each opened PATH on a line of its
own as the opens happen.
"""
import ctypes
import os
import select
import struct
import sys

IN_OPEN = 0x20
libc = ctypes.CDLL(None, use_errno=True)


def main():
    ready, paths = sys.argv[1], sys.argv[2:]
    fd = libc.inotify_init1(os.O_CLOEXEC)
    if fd < 0:
        sys.exit("inotify_init1: " + os.strerror(ctypes.get_errno()))
    watched = {}
    for path in paths:
        wd = libc.inotify_add_watch(fd, os.fsencode(path), IN_OPEN)
        if wd < 0:
            sys.exit(path + ": " + os.strerror(ctypes.get_errno()))
        watched[wd] = path
    with open(ready, "w") as f:
        f.write("ready\n")
    while True:
        select.select([fd], [], [])
        data = os.read(fd, 65536)
        offset = 0
        while offset < len(data):
            wd, mask, _cookie, size = struct.unpack_from("iIII", data, offset)
            offset += 16 + size
            if mask & IN_OPEN and wd in watched:
                print(watched[wd], flush=True)


if __name__ == "__main__":
    main()

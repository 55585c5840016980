#!/usr/bin/env python3
"""Where a program's resident memory lies at its peak, mapping by mapping.

Run by scripts/memory-by-mapping.sh, which gives it a display, a sound server
and the programs. It drives each program as the benchmark does (start, the
splash dismissed half a second after the first window, the main window, then
clicks on the button the benchmark clicks), samples /proc/PID/status every few
milliseconds, keeps /proc/PID/smaps from the moment resident memory was
highest, and prints the resident memory over time and the mappings of the
panel beside the baseline's, largest difference first.

    memory_by_mapping.py PANEL BASELINE
"""
import collections
import os
import pty
import re
import subprocess
import sys
import threading
import time

CLICKS = 40


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def wait_for_window(pid=None, title=None):
    for _ in range(500):
        found = xdotool("search", "--onlyvisible", "--pid", str(pid)) if pid else xdotool(
            "search", "--onlyvisible", "--name", title)
        if found:
            return found[0]
        time.sleep(0.02)
    raise SystemExit("no window came up")


class Sampler(threading.Thread):
    """Resident memory every 3 ms; smaps kept from the highest sample."""

    def __init__(self, pid):
        super().__init__()
        self.pid, self.start_time, self.stop = pid, time.monotonic(), False
        self.samples, self.events, self.peak, self.peak_smaps = [], [], 0, ""

    def status(self):
        fields = {}
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem", "Threads"):
                    fields[key] = int(value.split()[0])
        return fields

    def run(self):
        while not self.stop:
            fields = self.status()
            self.samples.append((time.monotonic() - self.start_time, fields))
            if fields["VmRSS"] > self.peak:
                with open(f"/proc/{self.pid}/smaps") as smaps:
                    self.peak, self.peak_smaps = fields["VmRSS"], smaps.read()
            time.sleep(0.003)

    def mark(self, event):
        self.events.append((time.monotonic() - self.start_time, event))


def drive(program, splash, click):
    master, slave = pty.openpty()
    env = dict(os.environ, KELVORIA_PORT1=os.ttyname(slave))
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    sampler = Sampler(process.pid)
    sampler.start()
    window = wait_for_window(pid=process.pid)
    sampler.mark("first window")
    if splash:
        time.sleep(0.5)
        sampler.mark("splash pressed")
        xdotool("mousemove", "--window", window, "20", "270", "mousedown", "1")
        window = wait_for_window(title=splash)
        xdotool("mouseup", "1")
        sampler.mark("main window")
    time.sleep(1)
    for _ in range(CLICKS):
        xdotool("mousemove", "--window", window, *click, "mousedown", "1")
        xdotool("mouseup", "1")
        os.read(master, 16)
        time.sleep(0.05)
    sampler.mark("clicks done")
    sampler.stop = True
    sampler.join()
    process.kill()
    process.wait()
    return sampler


def by_mapping(smaps):
    resident = collections.Counter()
    name = None
    for line in smaps.splitlines():
        if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
            parts = line.split(None, 5)
            name = parts[5] if len(parts) > 5 else "[anonymous]"
        elif line.startswith("Rss:"):
            resident[name] += int(line.split()[1])
    return resident


def timeline(label, sampler):
    print(f"{label}: peak {sampler.peak} KiB")
    events = iter(sampler.events)
    event = next(events, None)
    last = None
    for at, fields in sampler.samples:
        while event and event[0] <= at:
            print(f"  {event[0]:7.3f} s  -- {event[1]}")
            event = next(events, None)
        if last is None or abs(fields["VmRSS"] - last) >= 256:
            print(f"  {at:7.3f} s  rss {fields['VmRSS']:6d}  anonymous {fields['RssAnon']:5d}"
                  f"  files {fields['RssFile']:6d}  shared memory {fields['RssShmem']:5d}"
                  f"  threads {fields['Threads']}")
            last = fields["VmRSS"]


def main():
    panel = drive(sys.argv[1], "KELVORIA 2001", ("52", "244"))
    baseline = drive(sys.argv[2], None, ("120", "60"))
    timeline("panel", panel)
    timeline("baseline", baseline)
    p, b = by_mapping(panel.peak_smaps), by_mapping(baseline.peak_smaps)
    print("\nresident KiB at the peak | panel | baseline | difference")
    for name in sorted(set(p) | set(b), key=lambda n: b[n] - p[n]):
        if abs(p[name] - b[name]) >= 16:
            print(f"  {p[name]:6d} {b[name]:6d} {p[name] - b[name]:+6d}  {name}")
    print(f"  {sum(p.values()):6d} {sum(b.values()):6d} {sum(p.values()) - sum(b.values()):+6d}"
          "  all")


if __name__ == "__main__":
    main()

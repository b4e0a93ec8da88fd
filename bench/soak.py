#!/usr/bin/env python3
"""Soak run: a million key presses and pointer reports through the real binary
on a pseudo-terminal (sound "none"), across every screen. Prints resident
memory and open descriptors at the start and the end, and the time per event.

    bench/soak.py [build/pisko] [events]
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_drive import Pisko, alt  # noqa: E402

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/pisko")
EVENTS = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000

ESC = b"\x1b"
ENTER = b"\r"
UP, DOWN, RIGHT, LEFT = b"\x1b[A", b"\x1b[B", b"\x1b[C", b"\x1b[D"


def motion(col, row):
    return b"\x1b[<35;%d;%dM" % (col, row)


def cycle(n):
    """One round through the screens, back to the menu bar; the events and their count."""
    events = []
    # The Morse chart: the marker about, the pointer over it.
    events += [alt("a")] + [RIGHT] * 4 + [DOWN] * 4 + [LEFT] * 4 + [UP] * 4
    events += [motion(10 + 6 * i, 6 + i) for i in range(8)] + [ESC]
    # The parameters dropdown and the files dropdown.
    events += [alt("p"), DOWN, DOWN, DOWN, UP, UP, UP, ESC]
    events += [alt("d"), DOWN, UP, ESC]
    # The message editor and its buttons.
    events += [alt("d"), alt("p")] + [bytes([c]) for c in b"soak %d" % (n % 1000)] + [ENTER, RIGHT, LEFT, ESC]
    # The file browser.
    events += [alt("d"), alt("c"), DOWN, UP, ESC]
    # The two boxes of text.
    events += [alt("i"), b"x", alt("u"), b"x"]
    # The pointer along the menu bar.
    events += [motion(col, 1) for col in range(2, 80, 4)]
    # The game, now and then: it sounds its word (a unit of 1 ms), then Enter leaves.
    if n % 100 == 0:
        events += [alt("q"), b"x", ENTER]
    events += [alt("k")]
    return events


def check_screens(p):
    """Each screen the rounds visit, opened once with its text awaited: a
    text drawn over the desktop, whose every cell changes, since the terminal
    is sent only the cells that differ from what it shows."""
    steps = [
        (alt("a"), b"Morseovog"), (ESC + alt("p"), b"rekvencija"), (ESC + alt("d"), b"isanje"),
        (alt("p"), b"unosenja"), (b"x" + ENTER, b"ignaliziraj"), (ESC + alt("d") + alt("c"), b"Popis"),
        (ESC + alt("i"), b"Trener"), (b"x" + alt("u"), b"telegrafije"), (b"x" + alt("q"), b"Spremni"),
        (b"x", b"izlazak"), (ENTER + alt("k"), b"(d/n)?"),
    ]
    for keys, text in steps:
        p.send(keys)
        if not p.wait_for(text):
            sys.exit(f"no {text!r} after {keys!r}")
    p.send(b"n")
    print("every screen reached")


def main():
    directory = tempfile.mkdtemp(prefix="pisko-soak-")
    with open(os.path.join(directory, "pisko.cfg"), "wb") as f:
        f.write(b"[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=1")
    p = Pisko(BINARY, directory)
    try:
        if not p.wait_for(b"atoteke"):
            sys.exit("pisko did not start")
        check_screens(p)
        sent = lost = n = 0
        start_rss = start_fds = None
        began = time.monotonic()
        report_every = max(EVENTS // 10, 1)
        next_report = report_every
        last_time, last_sent = began, 0
        while sent < EVENTS:
            events = cycle(n)
            p.send(b"".join(events))
            # The leaving question closes each round; "n" stays.
            if not p.wait_for(b"(d/n)?", timeout=5.0):
                lost += 1
                p.send(ESC + ESC + ESC)
                time.sleep(0.1)
                p.send(alt("k"))
                if not p.wait_for(b"(d/n)?", timeout=5.0):
                    sys.exit(f"pisko stopped answering after {sent} events")
            p.send(b"n")
            sent += len(events) + 1
            n += 1
            if start_rss is None:
                start_rss, start_fds = p.rss_kb(), p.open_fds()
                print(f"start: RSS {start_rss} kB, {start_fds} open descriptors")
            if sent >= next_report:
                now = time.monotonic()
                print(f"{sent:>8} events: RSS {p.rss_kb()} kB, {p.open_fds()} open descriptors, "
                      f"{(now - last_time) / (sent - last_sent) * 1e6:.1f} us per event in the last stretch")
                last_time, last_sent = now, sent
                next_report += report_every
        elapsed = time.monotonic() - began
        end_rss, end_fds = p.rss_kb(), p.open_fds()
        p.send(alt("k"))
        p.wait_for(b"(d/n)?")
        p.send(b"d")
        status = p.wait_exit()
        print(f"end:   RSS {end_rss} kB, {end_fds} open descriptors")
        print(f"{sent} events in {n} rounds, {elapsed:.1f} s: {elapsed / sent * 1e6:.1f} us per event "
              f"(round trips included); rounds out of step {lost}; exit status {status}")
    finally:
        p.kill()
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    main()

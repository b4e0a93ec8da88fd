#!/usr/bin/env python3
"""Kills pisko at random moments while it rewrites pisko.cfg and saves messages,
then checks that each file is either the old or the new one and that nothing
else is left in the directory.

    bench/kill_loop.py [build/pisko] [kills]
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_drive import Pisko, alt  # noqa: E402

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/pisko")
KILLS = int(sys.argv[2]) if len(sys.argv) > 2 else 200
FACTORY = b"[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100"
UNUSABLE = b"[Pisko ver. 1.0T]\nFq(Hz)=0\nsgnl(delay)=100"  # rewritten at every start
USABLE = b"[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=1"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Tally:
    def __init__(self, name):
        self.name, self.killed, self.ended, self.old, self.new, self.bad = name, 0, 0, 0, 0, []
        self.finishing = 0  # kills after which the rename was still finishing

    def check(self, directory, name, old, new, allowed):
        # A kill between the link and the rename leaves that pair to finish in
        # Pisko's child process: give it a moment, with a deadline.
        deadline = time.monotonic() + 2.0
        left = set(os.listdir(directory)) - allowed
        if left:
            self.finishing += 1
        while left and time.monotonic() < deadline:
            time.sleep(0.001)
            left = set(os.listdir(directory)) - allowed
        now = read(os.path.join(directory, name))
        if now == old:
            self.old += 1
        elif now == new:
            self.new += 1
        else:
            self.bad.append(f"{name} holds {now!r}")
        if left:
            self.bad.append(f"left behind: {sorted(left)}")
            for name in left:
                os.unlink(os.path.join(directory, name))

    def report(self):
        print(f"{self.name}: {self.killed} killed while running, {self.ended} had ended; "
              f"file old {self.old}, new {self.new}; rename finishing after the kill {self.finishing}; "
              f"faults {len(self.bad)}")
        for b in self.bad[:10]:
            print("   ", b)


def config_rewrites(kills, directory):
    """pisko.cfg is unusable, so every start rewrites it; a kill lands anywhere in start-up."""
    tally = Tally("pisko.cfg rewrites")
    cfg = os.path.join(directory, "pisko.cfg")
    env = dict(os.environ, PISKO_AUDIO="none")
    start = time.monotonic()
    for _ in range(5):
        with open(cfg, "wb") as f:
            f.write(UNUSABLE)
        subprocess.run([BINARY, ""], cwd=directory, env=env, stdout=subprocess.DEVNULL, check=True)
    run_time = (time.monotonic() - start) / 5
    # Only kills that met a running Pisko count; one that came after its end is tried again.
    for _ in range(kills * 4):
        if tally.killed == kills:
            break
        with open(cfg, "wb") as f:
            f.write(UNUSABLE)
        p = subprocess.Popen([BINARY, ""], cwd=directory, env=env, stdout=subprocess.DEVNULL)
        time.sleep(random.uniform(0, run_time))
        p.send_signal(signal.SIGKILL)
        if p.wait() == -signal.SIGKILL:
            tally.killed += 1
        else:
            tally.ended += 1
        tally.check(directory, "pisko.cfg", UNUSABLE, FACTORY, {"pisko.cfg"})
    print(f"(one start-up and rewrite took {run_time * 1000:.2f} ms)")
    return tally


def message_saves(kills, directory):
    """A burst of saves over one message file; the kill lands somewhere in the burst."""
    tally = Tally("message saves")
    with open(os.path.join(directory, "pisko.cfg"), "wb") as f:
        f.write(USABLE)
    texts = [b"prva poruka", b"druga poruka"]
    burst = 20
    burst_time = None
    for i in range(kills):
        old = read(os.path.join(directory, "msg"))
        text = texts[i % 2]
        p = Pisko(BINARY, directory)
        ok = p.wait_for(b"atoteke")
        p.send(alt("d"))
        ok = ok and p.wait_for(b"isanje")
        p.send(alt("p"))
        ok = ok and p.wait_for(b"unosenja")
        p.send(text + b"\r")
        ok = ok and p.wait_for(b"ignaliziraj")
        if not ok:
            tally.bad.append("the message editor did not come up")
            p.kill()
            p.wait_exit()
            continue
        saves = (alt("p") + b"msg\r") * burst
        if burst_time is None:
            # One burst run to its end gives the time the kills are spread over.
            began = time.monotonic()
            p.send(saves + b"\x1b" + alt("k"))
            p.wait_for(b"(d/n)?")
            burst_time = time.monotonic() - began
            p.send(b"n")
            old = read(os.path.join(directory, "msg"))
        p.send(saves)
        time.sleep(random.uniform(0, burst_time))
        p.kill()
        if p.wait_exit() == -signal.SIGKILL:
            tally.killed += 1
        else:
            tally.ended += 1
        tally.check(directory, "msg", old, text + b"\0", {"pisko.cfg", "msg"})
        if read(os.path.join(directory, "pisko.cfg")) != USABLE:
            tally.bad.append("pisko.cfg changed")
    print(f"(a burst of {burst} saves took {burst_time * 1000:.1f} ms)")
    return tally


def main():
    directory = tempfile.mkdtemp(prefix="pisko-kill-")
    try:
        tallies = [config_rewrites(KILLS // 2, directory)]
        os.unlink(os.path.join(directory, "pisko.cfg"))
        if not os.environ.get("ONLY_CFG"):
            tallies.append(message_saves(KILLS - KILLS // 2, directory))
    finally:
        shutil.rmtree(directory)
    for t in tallies:
        t.report()
    sys.exit(1 if any(t.bad for t in tallies) else 0)


if __name__ == "__main__":
    main()

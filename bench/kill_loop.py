#!/usr/bin/env python3
"""Kills Pisko's whole process group (SIGKILL, as a desktop's session stop or
`kill -9 -PGID` does) at random moments while it rewrites pisko.cfg and saves
messages, over a file renamed into place and over a hard-linked file written
in place. After each kill it counts the names of Pisko's left in the
directory, starts Pisko there (`pisko /?`), and checks that then the file is
the old or the new text, whole, and nothing else is there.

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
KILLS = int(sys.argv[2]) if len(sys.argv) > 2 else 300
FACTORY = b"[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=100"
UNUSABLE = b"[Pisko ver. 1.0T]\nFq(Hz)=0\nsgnl(delay)=100"  # rewritten at every start
USABLE = b"[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)=1"
ENV = dict(os.environ, PISKO_AUDIO="none")


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def pisko_names(directory):
    return sorted(n for n in os.listdir(directory) if n.startswith(".pisko-"))


class Tally:
    def __init__(self, name):
        self.name, self.killed, self.ended, self.old, self.new, self.bad = name, 0, 0, 0, 0, []
        self.left_before = {}  # kind of name -> runs in which a kill left one
        self.left_after = 0    # runs in which one was still there after the start

    def kill_and_check(self, p, directory, names, old, new):
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass  # the group had ended already
        if p.wait_exit() == -signal.SIGKILL:
            self.killed += 1
        else:
            self.ended += 1
        for kind in {n[-4:] for n in pisko_names(directory)}:
            self.left_before[kind] = self.left_before.get(kind, 0) + 1
        # The next start in the directory puts right what the kill left.
        subprocess.run([BINARY, "/?"], cwd=directory, env=ENV, stdout=subprocess.DEVNULL, check=True)
        left = pisko_names(directory)
        if left:
            self.left_after += 1
            self.bad.append(f"left after the start: {left}")
            for n in left:
                os.unlink(os.path.join(directory, n))
        texts = {read(os.path.join(directory, n)) for n in names}
        now = texts.pop() if len(texts) == 1 else None
        if now == old:
            self.old += 1
        elif now == new:
            self.new += 1
        else:
            self.bad.append(f"{names} hold {texts | {now}!r}")
        others = set(os.listdir(directory)) - set(names) - {"pisko.cfg"}
        if others:
            self.bad.append(f"other names: {sorted(others)}")

    def report(self):
        before = ", ".join(f"{k} {v}" for k, v in sorted(self.left_before.items())) or "none"
        print(f"{self.name}: {self.killed} group kills while running, {self.ended} had ended; "
              f"names of Pisko's left by the kill: {before}; left after the next start: {self.left_after}; "
              f"file old {self.old}, new {self.new}; faults {len(self.bad)}")
        for b in self.bad[:10]:
            print("   ", b)


def config_rewrites(kills, directory):
    """pisko.cfg is unusable, so every start rewrites it; a kill lands anywhere in start-up."""
    tally = Tally("pisko.cfg rewrites")
    cfg = os.path.join(directory, "pisko.cfg")
    start = time.monotonic()
    for _ in range(5):
        with open(cfg, "wb") as f:
            f.write(UNUSABLE)
        subprocess.run([BINARY, ""], cwd=directory, env=ENV, stdout=subprocess.DEVNULL, check=True)
    run_time = (time.monotonic() - start) / 5
    for _ in range(kills * 4):
        if tally.killed == kills:
            break
        with open(cfg, "wb") as f:
            f.write(UNUSABLE)
        p = Pisko(BINARY, directory, args=[""])
        time.sleep(random.uniform(0, run_time))
        # The check's own start rewrites the unusable file as well.
        tally.kill_and_check(p, directory, ["pisko.cfg"], FACTORY, FACTORY)
    print(f"(one start-up and rewrite took {run_time * 1000:.2f} ms)")
    return tally


def message_saves(kills, directory, hard_link):
    """A burst of saves over one message file; the kill lands somewhere in the burst."""
    tally = Tally("message saves, " + ("a hard link written in place" if hard_link else "a new file renamed over"))
    with open(os.path.join(directory, "pisko.cfg"), "wb") as f:
        f.write(USABLE)
    msg = os.path.join(directory, "msg")
    names = ["msg", "link"] if hard_link else ["msg"]
    with open(msg, "wb") as f:
        f.write(b"a first text, longer than the others\0")
    if hard_link:
        os.link(msg, os.path.join(directory, "link"))
    texts = [b"prva poruka", b"druga"]
    burst = 20
    burst_time = None
    for i in range(kills):
        old = read(msg)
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
            old = read(msg)
        p.send(saves)
        time.sleep(random.uniform(0, burst_time))
        tally.kill_and_check(p, directory, names, old, text + b"\0")
        if read(os.path.join(directory, "pisko.cfg")) != USABLE:
            tally.bad.append("pisko.cfg changed")
    for n in names:
        os.unlink(os.path.join(directory, n))
    print(f"(a burst of {burst} saves took {burst_time * 1000:.1f} ms)")
    return tally


def main():
    directory = tempfile.mkdtemp(prefix="pisko-kill-")
    began = time.monotonic()
    try:
        tallies = [config_rewrites(KILLS // 3, directory)]
        os.unlink(os.path.join(directory, "pisko.cfg"))
        tallies.append(message_saves(KILLS // 3, directory, hard_link=False))
        tallies.append(message_saves(KILLS - 2 * (KILLS // 3), directory, hard_link=True))
    finally:
        shutil.rmtree(directory)
    for t in tallies:
        t.report()
    print(f"({time.monotonic() - began:.0f} s in all)")
    sys.exit(1 if any(t.bad for t in tallies) else 0)


if __name__ == "__main__":
    main()

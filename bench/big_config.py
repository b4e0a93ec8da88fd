#!/usr/bin/env python3
"""pisko.cfg of 2 GB whose values stand at its very end, after a first line
of 2 GB: a start reads it whole and keeps its values, in the memory a short
file takes. Prints the time and the peak resident memory of each start.

    bench/big_config.py [build/pisko]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/pisko")
ENV = dict(os.environ, PISKO_AUDIO="none")
VALUES = b"\nFq(Hz)=700\nsgnl(delay)=20"


def start(directory):
    """One start (the usage text, which loads pisko.cfg first): seconds and the peak RSS in MB."""
    began = time.monotonic()
    # Spawned, not forked, so that the peak is the program's own and not this script's copy.
    devnull = os.open(os.devnull, os.O_WRONLY)
    cwd = os.getcwd()
    os.chdir(directory)
    try:
        pid = os.posix_spawn(BINARY, [BINARY, "/?"], ENV, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    finally:
        os.chdir(cwd)
        os.close(devnull)
    _, status, usage = os.wait4(pid, 0)
    return time.monotonic() - began, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status)


def main():
    directory = tempfile.mkdtemp(prefix="pisko-bigcfg-")
    cfg = os.path.join(directory, "pisko.cfg")
    try:
        for size, label in ((0, "short"), (2 << 30, "2 GB first line")):
            with open(cfg, "wb") as f:
                # A sparse file: 2 GB of zero bytes, none of them an "=", then the values.
                f.truncate(size)
                f.seek(size)
                f.write(VALUES)
            # The first start fills the page cache (zeros for the sparse part); the second reads from it.
            for run in ("first start", "second start"):
                seconds, peak_mb, status = start(directory)
                with open(cfg, "rb") as f:
                    f.seek(size)
                    kept = f.read() == VALUES and os.path.getsize(cfg) == size + len(VALUES)
                print(f"{label}, {run}: {os.path.getsize(cfg)} bytes read in {seconds:.2f} s, "
                      f"peak memory {peak_mb:.1f} MB, status {status}, values {'kept' if kept else 'LOST'}")
                if not kept or status != 0:
                    sys.exit(1)
    finally:
        shutil.rmtree(directory)


if __name__ == "__main__":
    main()

"""The real pisko binary on a pseudo-terminal of 80 x 25, for the benchmarks."""
import fcntl
import os
import re
import select
import struct
import subprocess
import termios
import time

_CSI = re.compile(rb"\x1b\[[0-9;?<]*[A-Za-z]")
_ASK_CURSOR_STYLE = b"\x1bP$q q\x1b\\"


class PiskoPty:
    def __init__(self, binary, cwd, env, args=()):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(env, TERM="xterm-256color", LANG="C.UTF-8")
        env.pop("COLORTERM", None)
        self.child = subprocess.Popen([binary, *args], cwd=cwd, env=env, stdin=slave, stdout=slave,
                                      stderr=slave, start_new_session=True)
        os.close(slave)
        self.screen = bytearray()
        self.extra = []      # further descriptors to read: (fd, on_bytes(now, bytes))
        self.on_output = None  # called with (now, bytes) for every read of the terminal

    def pump(self, timeout):
        fds = [self.master] + [fd for fd, _ in self.extra]
        r, _, _ = select.select(fds, [], [], timeout)
        now = time.monotonic()
        if self.master in r:
            try:
                b = os.read(self.master, 65536)
            except OSError:
                b = b""
            self.screen.extend(b)
            # As xterm does: the cursor style asked for at the start is told at
            # once (a steady block), so the start is timed as on a real terminal.
            if _ASK_CURSOR_STYLE in b:
                os.write(self.master, b"\x1bP1$r2 q\x1b\\")
            if self.on_output:
                self.on_output(now, b)
        for fd, handle in self.extra:
            if fd in r:
                handle(now, os.read(fd, 65536))

    def shows(self, pattern):
        return re.search(pattern, _CSI.sub(b"", bytes(self.screen))) is not None

    def until(self, pattern, timeout=5.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump(0.02)
            if self.shows(pattern):
                return True
        return False

    def pump_for(self, seconds, step=0.005):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump(min(step, max(0.0, end - time.monotonic())))

    def send(self, data):
        os.write(self.master, data)

    def leave(self):
        """Alt+K, then d: the orderly end."""
        self.send(b"\x1bk")
        self.until(rb"Zaista", 2)
        self.send(b"d")
        end = time.monotonic() + 2
        while self.child.poll() is None and time.monotonic() < end:
            self.pump(0.01)

    def close(self):
        if self.child.poll() is None:
            self.child.kill()
            self.child.wait()
        os.close(self.master)

"""The real pisko binary on a pseudo-terminal, for the soak and kill-loop benchmarks."""
import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time


class Pisko:
    def __init__(self, binary, cwd, args=(), audio="none"):
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", PISKO_AUDIO=audio)
        env.pop("COLORTERM", None)
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(cwd)
                os.execve(binary, [binary, *args], env)
            finally:
                os._exit(127)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = bytearray()  # output since the last wait_for
        self.status = None

    def pump(self, timeout):
        """Reads what the program wrote within timeout seconds; False once it has ended."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        if not data:
            return False
        self.seen += data
        if len(self.seen) > 1 << 20:
            del self.seen[: len(self.seen) - (1 << 16)]
        return True

    def wait_for(self, text, timeout=10.0):
        """Reads output until text turns up; False when the time is up or the program ended."""
        deadline = time.monotonic() + timeout
        while text not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0 or not self.pump(min(left, 0.5)):
                return text in self.seen
        del self.seen[: self.seen.index(text) + len(text)]
        return True

    def send(self, data):
        view = memoryview(data)
        while view:
            _, writable, _ = select.select([self.master], [self.master], [], 1.0)
            if writable:
                n = os.write(self.master, view)
                view = view[n:]
            else:
                self.pump(0)
            self.pump(0)

    def kill(self, sig=signal.SIGKILL):
        try:
            os.kill(self.pid, sig)
        except ProcessLookupError:
            pass

    def wait_exit(self, timeout=10.0):
        """The exit status, or -signal when a signal ended it; None while it runs on."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            self.pump(0.01)
        os.close(self.master)
        return self.status

    def rss_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return -1

    def open_fds(self):
        return len(os.listdir(f"/proc/{self.pid}/fd"))


def alt(letter):
    return b"\x1b" + letter.encode()

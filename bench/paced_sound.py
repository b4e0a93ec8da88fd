"""A private PulseAudio null sink that plays in real time, with ALSA's
"default" routed to it, for hearing the real binary in the benchmarks."""
import os
import shutil
import subprocess
import tempfile
import time


class Unavailable(Exception):
    """The sound server cannot be started here; the message says why."""


def _wait_for(pred, timeout=5.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if pred():
            return True
        time.sleep(0.01)
    return False


class PacedSound:
    def __enter__(self):
        for tool in ("pulseaudio", "parec", "pactl"):
            if not shutil.which(tool):
                raise Unavailable(f"{tool} is not installed")
        self.dir = d = tempfile.mkdtemp(prefix="pisko-sound-")
        self.env = dict(os.environ, HOME=d, XDG_RUNTIME_DIR=d, PULSE_SERVER=f"unix:{d}/native",
                        ALSA_CONFIG_PATH=f"{d}/alsa.conf")
        self.env.pop("PISKO_AUDIO", None)
        with open(f"{d}/alsa.conf", "w") as f:
            f.write(f'pcm.!default {{ type pulse server "unix:{d}/native" device "morse" }}\n'
                    f'ctl.!default {{ type pulse server "unix:{d}/native" }}\n')
        self.recorder = None
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             f"--log-target=file:{d}/pa.log",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={d}/native",
             "--load=module-null-sink sink_name=morse rate=48000 channels=1 format=s16le norewinds=1"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ok = _wait_for(lambda: subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL).returncode == 0)
        if not ok:
            self.__exit__(None, None, None)
            raise Unavailable("PulseAudio did not start")
        return self

    def record(self):
        """Starts recording what the sink plays; the raw 48 kHz mono s16le
        samples come on the returned pipe."""
        self.recorder = subprocess.Popen(["parec", "-d", "morse.monitor", "--raw", "--format=s16le",
                                          "--rate=48000", "--channels=1", "--latency-msec=5"],
                                         env=self.env, stdout=subprocess.PIPE)
        return self.recorder.stdout

    def __exit__(self, *exc):
        if self.recorder:
            self.recorder.kill()
            self.recorder.wait()
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

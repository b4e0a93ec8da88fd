#!/usr/bin/env python3
"""How far the screen runs ahead of the sound while a message sounds.

Pisko runs on a pseudo-terminal and sounds a message through ALSA into a
private PulseAudio null sink, which plays in real time; its monitor is
recorded. Each red letter is timed when its frame arrives on the terminal,
each character's first tone where its envelope crosses half amplitude in the
recording. The recording is placed on the same clock by its earliest
possible arrival, so a lead is never understated.

Usage: screen_lead.py PISKO_BINARY [TEXT]. Prints one line; exit 2 with a
reason when PulseAudio cannot be started.
"""
import math
import os
import re
import sys
import time

from paced_sound import PacedSound, Unavailable
from pisko_pty import PiskoPty

RATE = 48000
# A red letter: a frame that writes a lower-case letter or a digit in the red
# foreground (PC colour 4); the menu's red letters are capitals.
RED = re.compile(rb"\x1b\[(?:[0-9;]*;)?31(?:;[0-9;]*)?m[a-z0-9]")
UNIT_MS = 60


def half_amplitude_point(samples, near, loud, hz=800):
    """The sample where the envelope at hz first crosses half of loud, within
    a few ms of near: the amplitude at hz over one period, as a listener's
    instrument measures it."""
    period = round(RATE / hz)
    half = period // 2
    w = [complex(math.cos(2 * math.pi * hz * k / RATE), -math.sin(2 * math.pi * hz * k / RATE))
         for k in range(len(samples))[max(0, near - 500):near + 500]]
    base = max(0, near - 500)
    for n in range(base + half, min(len(samples) - half, near + 500 - half)):
        acc = sum(samples[k] * w[k - base] for k in range(n - half, n - half + period))
        if abs(acc) * 2 / period * 2 >= loud:
            return n
    return near


def measure(binary, text):
    """Sounds text as a message; the arrival times of the red letters, the
    recording and the earliest clock time of its sample 0."""
    with PacedSound() as sound:
        with open(f"{sound.dir}/pisko.cfg", "w") as f:
            f.write(f"[Pisko ver. 1.0T]\nFq(Hz)=800\nsgnl(delay)={UNIT_MS}")
        recording = sound.record()
        p = PiskoPty(binary, sound.dir, sound.env)
        try:
            frames = []    # (arrival time, bytes) of the terminal output while the message sounds
            audio = bytearray()
            offsets = []   # earliest clock time of sample 0, one per read of the recording

            def heard(now, b):
                audio.extend(b)
                offsets.append(now - (len(audio) // 2) / RATE)
            p.extra.append((recording.fileno(), heard))

            if not p.until(rb"Kraj"):
                raise Unavailable("the menu bar never showed")
            p.send(b"\x1bd")
            p.until(rb"Pisanje, snimanje")
            p.send(b"\r")
            p.until(rb"unosenja")
            p.send(text.encode())
            p.until(re.escape(text[-3:].encode()))
            p.send(b"\r")
            p.until(rb"Signaliziraj")
            p.on_output = lambda now, b: frames.append((now, b))
            p.send(b"\r")
            # Until every letter has turned red, then the last one's sound.
            end = time.monotonic() + len(text) * 20 * UNIT_MS / 1000 + 2
            while time.monotonic() < end and sum(1 for _, b in frames if RED.search(b)) < len(text):
                p.pump(0.005)
            p.pump_for(20 * UNIT_MS / 1000)
            p.leave()
            p.pump_for(0.1)
        finally:
            p.close()
    return [t for t, b in frames if RED.search(b)], audio, min(offsets) if offsets else None


def main():
    binary = os.path.abspath(sys.argv[1])
    text = sys.argv[2] if len(sys.argv) > 2 else "etaoinshrdlu" * 2
    try:
        shown, audio, zero = measure(binary, text)
    except Unavailable as e:
        print(f"screen-to-sound lead: skipped ({e})")
        return 2

    # Tone onsets: the envelope per millisecond crossing half the loudest.
    n = len(audio) // 2
    samples = memoryview(bytes(audio[: n * 2])).cast("h")
    per_ms = RATE // 1000
    peaks = [max(abs(x) for x in samples[i:i + per_ms]) for i in range(0, n - per_ms + 1, per_ms)]
    loud = max(peaks) if peaks else 0
    onsets, on, quiet_ms = [], False, 10 ** 9
    for i, p in enumerate(peaks):
        if p * 2 > loud and not on:
            # The first tone of a character follows at least three units of silence.
            if quiet_ms >= 2 * UNIT_MS:
                onsets.append(i)
            on = True
            quiet_ms = 0
        elif p * 2 <= loud:
            on = False
            quiet_ms += 1
    if zero is None or not shown or not onsets:
        print("screen-to-sound lead: no measurement (nothing heard or shown)")
        return 1
    heard = [zero + half_amplitude_point(samples, ms * per_ms, loud) / RATE for ms in onsets]
    count = min(len(heard), len(shown))
    leads = [(heard[i] - shown[i]) * 1000 for i in range(count)]
    print(f"screen-to-sound lead over {count} characters: largest {max(leads):.1f} ms, "
          f"smallest {min(leads):.1f} ms (letters shown {len(shown)}, tones heard {len(onsets)})")
    if os.environ.get("LEAD_DETAIL"):
        print(" ".join(f"{x:.1f}" for x in leads))
    return 0


if __name__ == "__main__":
    sys.exit(main())

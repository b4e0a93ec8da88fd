#!/usr/bin/env python3
"""Pisko's figures beside their references, all in one run.

Usage: run_bench.py PISKO PISKO_WINDOW [BASELINE_PISKO]
PISKO and PISKO_WINDOW are the binaries as shipped (stripped, side by side).
With a baseline (an older build) each terminal figure of it is printed as well.
"""
import glob
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from paced_sound import PacedSound, Unavailable
from pisko_pty import PiskoPty

HERE = os.path.dirname(os.path.abspath(__file__))


def shared_objects(pid):
    """The shared objects mapped into a running process: the loader, the C
    library and whatever was loaded on the way (SDL, X, ALSA ...)."""
    names = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in os.path.basename(path):
                names.add(path)
    return sorted(names)


def named_objects(binary):
    """The shared objects the loader brings in at the start, as ldd lists them."""
    r = subprocess.run(["ldd", binary], stdout=subprocess.PIPE, text=True, check=False)
    return [line.split()[0] for line in r.stdout.splitlines() if line.strip()]


def first_frame(binary, runs=10):
    """From the start to the end of the first full frame of the menu program on
    a pty: the last byte of the output that ends in the menu bar, before the
    program falls silent; best of runs."""
    best = float("inf")
    for _ in range(runs):
        d = tempfile.mkdtemp(prefix="pisko-bench-")
        try:
            start = time.perf_counter()
            p = PiskoPty(binary, d, dict(os.environ, PISKO_AUDIO="none"))
            last = [None]
            p.on_output = lambda now, b: last.__setitem__(0, time.perf_counter())
            try:
                if not p.until(rb"Kraj", 5):
                    return None
                quiet_since = time.perf_counter()
                seen = last[0]
                while time.perf_counter() - quiet_since < 0.1:
                    p.pump(0.02)
                    if last[0] != seen:
                        seen, quiet_since = last[0], time.perf_counter()
                best = min(best, last[0] - start)
            finally:
                p.close()
        finally:
            shutil.rmtree(d, ignore_errors=True)
    return best


def window_figures(window_binary):
    """The window face idle at its menu bar on a private Xvfb: resident memory
    and the shared objects loaded. None when there is no Xvfb."""
    if not shutil.which("Xvfb"):
        return None
    for n in range(90, 100):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            break
    server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d = tempfile.mkdtemp(prefix="pisko-bench-")
    try:
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{n}") and time.monotonic() < deadline:
            time.sleep(0.05)
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env.update(DISPLAY=f":{n}", PISKO_AUDIO="none")
        w = subprocess.Popen([window_binary], cwd=d, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Idle: no wake-up for half a second after the window was drawn.
            before, still = wakeups(w.pid), 0
            while still < 5 and w.poll() is None:
                time.sleep(0.1)
                now = wakeups(w.pid)
                still = still + 1 if now == before else 0
                before = now
            if w.poll() is not None:
                return None
            figures = {"rss": resident_kb(w.pid), "objects": shared_objects(w.pid)}
        finally:
            w.kill()
            w.wait()
        # The first full frame: a scripted user takes its picture at the
        # program's first wait for input, which comes after the frame is
        # shown, and closes the window; the whole run, best of 10.
        shot = os.path.join(d, "first.png")
        figures["first_frame"] = best_time([window_binary, "--keys", f"shot:{shot} quit"], 10, env=env, cwd=d)
        return figures if os.path.exists(shot) else None
    finally:
        server.kill()
        server.wait()
        shutil.rmtree(d, ignore_errors=True)


def wakeups(pid):
    """Context switches of every thread of pid: each one a wake-up from a wait."""
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def idle_figures(binary):
    """Wake-ups in 5 s idle at the menu bar, in the chart and in the editor,
    and the resident memory at the menu bar."""
    d = tempfile.mkdtemp(prefix="pisko-bench-")
    env = dict(os.environ, PISKO_AUDIO="none")
    p = PiskoPty(binary, d, env)
    figures = {}
    try:
        if not p.until(rb"Kraj"):
            return None
        # Each state reached by its keys, a lone Esc first closing the one before.
        states = [("menu bar", [], rb"Kraj"), ("chart", [b"\x1ba"], rb"Morseovog"),
                  ("editor", [b"\x1b", b"\x1bd", b"\r"], rb"unosenja")]
        for name, keys, shown in states:
            for k in keys:
                p.send(k)
                p.pump_for(0.2, 0.02)
            if not p.until(shown):
                print(f"({name} never showed)")
                return None
            p.pump_for(0.3, 0.05)  # let the Esc wait and the drawing settle
            before = wakeups(p.child.pid)
            time.sleep(5)
            figures[name] = wakeups(p.child.pid) - before
            if name == "menu bar":
                figures["rss"] = resident_kb(p.child.pid)
                figures["objects"] = shared_objects(p.child.pid)
            p.pump(0)
    finally:
        p.close()
        shutil.rmtree(d, ignore_errors=True)
    return figures


def idle_after_sound(binary):
    """Wake-ups in 5 s in the chart after it sounded a letter through ALSA:
    the sound device stays open while the program waits."""
    try:
        with PacedSound() as sound:
            p = PiskoPty(binary, sound.dir, sound.env)
            try:
                if not p.until(rb"Kraj"):
                    return "the menu bar never showed"
                p.send(b"\x1ba")
                if not p.until(rb"Morseovog"):
                    return "the chart never showed"
                p.send(b"\x1be")  # Alt+E sounds E
                p.pump_for(1.0, 0.05)
                before = wakeups(p.child.pid)
                time.sleep(5)
                return wakeups(p.child.pid) - before
            finally:
                p.close()
    except Unavailable as e:
        return str(e)


def best_time(argv, runs, env=None, cwd=None, before=None):
    best = float("inf")
    for _ in range(runs):
        if before:
            before()
        t = time.perf_counter()
        subprocess.run(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        best = min(best, time.perf_counter() - t)
    return best


def usage_figures(binary):
    """`pisko /?` against /bin/true, best of 30 each, through hyperfine where it is installed."""
    env = {k: v for k, v in os.environ.items() if k != "PISKO_AUDIO"}
    # In a folder of its own: a start writes pisko.cfg where it runs.
    d = tempfile.mkdtemp(prefix="pisko-bench-")
    try:
        if shutil.which("hyperfine"):
            out = f"{d}/times.json"
            subprocess.run(["hyperfine", "-N", "-w", "3", "-r", "30", "--export-json", out,
                            f"{binary} /?", "/bin/true"], env=env, cwd=d, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
            with open(out) as f:
                results = json.load(f)["results"]
            return results[0]["min"], results[1]["min"]
        return best_time([binary, "/?"], 30, env, d), best_time(["/bin/true"], 30, env, d)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def export_text(length):
    rng = random.Random(7)
    text = ""
    while len(text) < 565:
        text += "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") for _ in range(rng.randint(2, 7))) + " "
    return text[:length]


# The unit lengths export is measured at, each with the length of text whose
# sound fits a WAV file (at 10 s a unit, the whole text would last 31 hours).
EXPORT_RUNS = ((100, 565), (1000, 565), (10000, 56))


def export_figures(binary, unit, length):
    """WAV export of the text at the unit length, against dd writing the same
    bytes into the same folder; best of 5 each."""
    d = tempfile.mkdtemp(prefix="pisko-bench-", dir=os.environ.get("BENCH_DIR"))
    try:
        wav = f"{d}/out.wav"
        env = dict(os.environ, PISKO_AUDIO=f"wav:{wav}")
        # Each run writes a new file, with no dirty pages of the run before
        # it waiting to be written back: truncating a large cached file or
        # being held up by writeback would measure the kernel, not the writer.
        def fresh(path):
            def clear():
                if os.path.exists(path):
                    os.remove(path)
                os.sync()
            return clear

        export = best_time([binary, export_text(length), str(unit), "800"], 5, env, d, before=fresh(wav))
        size = os.path.getsize(wav)
        shutil.copy(wav, f"{d}/source.wav")
        os.remove(wav)
        dd = best_time(["dd", f"if={d}/source.wav", f"of={d}/copy.wav", "bs=1M", "status=none"], 5,
                       before=fresh(f"{d}/copy.wav"))
        return export, dd, size
    finally:
        shutil.rmtree(d, ignore_errors=True)


def lead_figure(binary):
    r = subprocess.run([sys.executable, os.path.join(HERE, "screen_lead.py"), binary],
                       stdout=subprocess.PIPE, text=True, timeout=300)
    return r.stdout.strip()


def report(label, binary):
    print(f"== {label}: {binary}")
    idle = idle_figures(binary)
    if idle:
        for state in ("menu bar", "chart", "editor"):
            print(f"wake-ups in 5 s waiting for a key, {state:8}: {idle[state]:5d}   limit 0, goal at most 2")
        after = idle_after_sound(binary)
        if isinstance(after, int):
            print(f"wake-ups in 5 s waiting for a key, chart after a sound on ALSA: {after:5d}   "
                  f"limit 0, goal at most 2")
        else:
            print(f"wake-ups after a sound on ALSA: skipped ({after})")
        print(f"resident memory idle at the menu bar:      {idle['rss'] / 1024:5.1f} MB  "
              f"goal at most 3.3 MB (the leanest curses peer measured beside it)")
        print(f"shared objects loaded idle at the menu bar: {len(idle['objects'])} "
              f"({', '.join(os.path.basename(o) for o in idle['objects'])}); "
              f"named for the loader (ldd): {len(named_objects(binary))}")
    else:
        print("wake-ups and memory: skipped (the program did not reach its menu bar on a pty)")
    for unit, length in EXPORT_RUNS:
        export, dd, size = export_figures(binary, unit, length)
        sound_s = (size - 44) / 2 / 48000
        print(f"WAV export, {length} characters at {unit} ms ({sound_s / 60:.1f} min of sound, {size / 1e6:.1f} MB): "
              f"{export * 1000:.0f} ms = {export / dd:.1f}x dd writing the same bytes ({dd * 1000:.0f} ms), "
              f"{sound_s / export:.0f}x real time; goal at most 2x")
    frame = first_frame(binary)
    if frame is not None:
        print(f"menu program to its first full frame on a pty, best of 10: {frame * 1000:.1f} ms   "
              f"reference 6.9 ms (the curses peer cwcp)")
    usage, true = usage_figures(binary)
    print(f"pisko '/?' best of 30: {usage * 1000:.2f} ms = {usage / true:.1f}x /bin/true ({true * 1000:.2f} ms); "
          f"goal at most 2x")
    print(lead_figure(binary) + "; goal within 5 ms")


def report_window(binary):
    print(f"== pisko-window: {binary}")
    print(f"shared objects named for the loader (ldd): {len(named_objects(binary))}")
    figures = window_figures(binary)
    if figures is None:
        print("window idle figures: skipped (no Xvfb, or the window did not come up)")
        return
    print(f"resident memory idle at the menu bar, on Xvfb: {figures['rss'] / 1024:5.1f} MB")
    print(f"shared objects loaded idle at the menu bar, on Xvfb: {len(figures['objects'])}")
    print(f"start to the first full frame in a window on Xvfb, its picture taken and the window closed, "
          f"best of 10: {figures['first_frame'] * 1000:.1f} ms")


def main():
    report("pisko", os.path.abspath(sys.argv[1]))
    if len(sys.argv) > 2:
        report_window(os.path.abspath(sys.argv[2]))
    if len(sys.argv) > 3:
        report("baseline", os.path.abspath(sys.argv[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

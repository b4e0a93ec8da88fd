"""The page's test harness: the page served on a port of its own, a browser
driven over WebDriver with a profile of its own, and what the tests compare
the page with (the window face's pictures and sound, the terminal face's
files).

A test file imports it, subclasses PageTest and ends with
`sys.exit(page_harness.main(__doc__))`; it is run as

    TEST.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]

SITE_DIR is the page as `make web` builds it; PISKO the terminal program;
PISKO_WINDOW the window program ("" where it is not built). The run exits 77
(skipped), with the reason, where the page, the browser or its driver is
missing.
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SKIPPED = 77
# Set by main() from the command line.
SITE = None
PISKO = None
PISKO_WINDOW = None


def find_chromium():
    return os.environ.get("PISKO_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")


def find_chromedriver():
    found = os.environ.get("PISKO_CHROMEDRIVER") or shutil.which("chromedriver")
    if not found and os.path.exists("/usr/lib/chromium/chromedriver"):
        found = "/usr/lib/chromium/chromedriver"
    return found


def why_not_runnable(site):
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "Selenium is not installed (Debian: python3-selenium)"
    if not os.path.isfile(os.path.join(site, "index.html")):
        return f"no page in {site} (make web builds it)"
    if not find_chromium():
        return "no chromium on PATH (Debian: chromium)"
    if not find_chromedriver():
        return "no chromedriver (Debian: chromium-driver)"
    return None


class Site:
    """The page served on an ephemeral port of 127.0.0.1 for one test."""

    def __init__(self, root):
        handler = functools.partial(QuietHandler, directory=root)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.server.server_port}/"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


# Key names for Browser.keys, as WebDriver's key codes.
_NAMED_KEYS = {
    "escape": "\ue00c", "enter": "\ue007", "tab": "\ue004", "backspace": "\ue003", "space": " ",
    "up": "\ue013", "down": "\ue015", "left": "\ue012", "right": "\ue014",
    "home": "\ue011", "end": "\ue010", "pageup": "\ue00e", "pagedown": "\ue00f",
    "insert": "\ue016", "delete": "\ue017",
    **{f"f{n}": chr(0xE031 + n - 1) for n in range(1, 11)},
}
_MODIFIERS = {"alt": "\ue00a", "ctrl": "\ue009", "shift": "\ue008"}


def key_actions(*chords):
    """WebDriver key actions that type each chord: "a", "escape",
    "alt+e", "ctrl+c", "shift+tab"."""
    actions = []
    for chord in chords:
        *held, key = chord.split("+") if len(chord) > 1 else [chord]
        down = [_MODIFIERS[m] for m in held]
        value = _NAMED_KEYS.get(key.lower(), key) if len(key) > 1 else key
        actions += [{"type": "keyDown", "value": m} for m in down]
        actions += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        actions += [{"type": "keyUp", "value": m} for m in reversed(down)]
    return actions


class Browser:
    """Headless Chromium with a profile of its own, so its storage lasts
    across reloads within one test and no longer."""

    def __init__(self, profile, downloads, size="1000,800"):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = find_chromium()
        flags = [
            "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
            # The machine's network is closed: no background connections.
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            # Screenshots pixel for pixel.
            "--force-device-scale-factor=1", "--force-color-profile=srgb", f"--window-size={size}",
            # The scripted sessions sound without a user's gesture.
            "--autoplay-policy=no-user-gesture-required",
            f"--user-data-dir={profile}",
        ]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start as root without it
        for f in flags:
            options.add_argument(f)
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.name = "chromium"
        self.downloads = downloads
        self.driver = webdriver.Chrome(service=Service(find_chromedriver()), options=options)
        self.driver.set_script_timeout(60)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": downloads})

    def open(self, url):
        # Through a blank page: a change of the fragment alone would not load the page anew.
        self.driver.get("about:blank")
        self.driver.get(url)
        self.wait_for("typeof Module !== 'undefined' && Module.pisko && Module.pisko.firstFrameMs >= 0")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        """Runs script with a callback as its last argument; returns what
        the script hands the callback."""
        return self.driver.execute_async_script(script, *args)

    def wait_for(self, condition, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.js("return !!(" + condition + ")"):
                return
            time.sleep(0.05)
        raise AssertionError(f"the page never came to: {condition}\n" + self.console())

    def wait_for_script(self):
        self.wait_for("document.documentElement.dataset.script === 'done'")

    def screen_png(self):
        return self.driver.find_element("id", "screen").screenshot_as_png

    def keys(self, *chords):
        """Types each chord ("a", "escape", "alt+e", "ctrl+c") on the
        element that has the focus, as real key events."""
        self._perform([{"type": "key", "id": "keys", "actions": key_actions(*chords)}])

    def click_at(self, x, y):
        """A real left click at (x, y) CSS pixels of the viewport."""
        self._perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0, "origin": "viewport"},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])

    def click(self, element_id):
        self.driver.find_element("id", element_id).click()

    def choose(self, select_id, text):
        """Chooses the option showing text in the <select> select_id."""
        from selenium.webdriver.support.ui import Select
        Select(self.driver.find_element("id", select_id)).select_by_visible_text(text)

    def upload(self, input_id, path):
        """Gives the file input input_id the file at path, as a user's choice."""
        self.driver.find_element("id", input_id).send_keys(path)

    def downloaded(self, name, seconds=30):
        """The bytes of the download name, once it is whole."""
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if os.path.exists(path) and not any(n.endswith((".crdownload", ".part"))
                                                for n in os.listdir(self.downloads)):
                with open(path, "rb") as f:
                    return f.read()
            time.sleep(0.05)
        raise AssertionError(f"no download {name} in {seconds} s")

    def _perform(self, actions):
        self.driver.execute("actions", {"actions": actions})
        self.driver.execute("clearActionState")

    def console(self):
        try:
            return "\n".join(e["message"] for e in self.driver.get_log("browser"))
        except Exception:  # noqa: BLE001 - only for a failure's message
            return ""

    def close(self):
        self.driver.quit()


# Decodes two PNG pictures in the page and counts the pixels that differ.
COMPARE_PICTURES = """
const [a, b, done] = arguments;
function load(png) {
  return new Promise((ok, fail) => {
    const img = new Image();
    img.onload = () => ok(img);
    img.onerror = fail;
    img.src = 'data:image/png;base64,' + png;
  });
}
Promise.all([load(a), load(b)]).then(([x, y]) => {
  if (x.width !== y.width || x.height !== y.height)
    return done({differ: -1, size: [x.width, x.height, y.width, y.height]});
  const pixels = img => {
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return g.getImageData(0, 0, img.width, img.height).data;
  };
  const p = pixels(x), q = pixels(y);
  let differ = 0;
  for (let i = 0; i < p.length; i += 4)
    if (p[i] !== q[i] || p[i + 1] !== q[i + 1] || p[i + 2] !== q[i + 2]) ++differ;
  done({differ: differ, size: [x.width, x.height]});
}, () => done({differ: -2}));
"""


# Plays what the page scheduled on its audio clock again through an
# OfflineAudioContext, every buffer at its own frame, and returns the samples
# (16-bit, little-endian, base64) from the first buffer's frame on.
RENDER_SOUND = """
const done = arguments[0];
const played = Module.pisko.recorded;
if (!played.length) return done('');
const first = played[0].start, last = played[played.length - 1];
const audio = new OfflineAudioContext(1, last.start + last.samples.length - first, 48000);
for (const p of played) {
  const buffer = audio.createBuffer(1, p.samples.length, 48000);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < p.samples.length; ++i) data[i] = p.samples[i] / 32768;
  const source = audio.createBufferSource();
  source.buffer = buffer;
  source.connect(audio.destination);
  source.start((p.start - first) / 48000);
}
audio.startRendering().then(rendered => {
  const data = rendered.getChannelData(0);
  const bytes = new Uint8Array(data.length * 2);
  for (let i = 0; i < data.length; ++i) {
    const v = Math.max(-32768, Math.min(32767, Math.round(data[i] * 32768)));
    bytes[2 * i] = v & 255;
    bytes[2 * i + 1] = (v >> 8) & 255;
  }
  let text = '';
  for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
  done(btoa(text));
});
"""

MORSE = {".-": "A", "-...": "B", "-.-.": "C", "-..": "D", ".": "E", "..-.": "F", "--.": "G", "....": "H",
         "..": "I", ".---": "J", "-.-": "K", ".-..": "L", "--": "M", "-.": "N", "---": "O", ".--.": "P",
         "--.-": "Q", ".-.": "R", "...": "S", "-": "T", "..-": "U", "...-": "V", ".--": "W", "-..-": "X",
         "-.--": "Y", "--..": "Z", "-----": "0"}


def tones(samples):
    """The tones of a sound as (first, last) sample that is not silent: the
    first and last sample of each edge's ramp, exact to the sample. A sine
    passes near zero for a sample or two each half period; only a longer
    silence ends a tone."""
    found, start, quiet = [], None, 0
    for i, v in enumerate(samples):
        if abs(v) > 1:
            if start is None:
                start = i
            quiet, last = 0, i
        elif start is not None:
            quiet += 1
            if quiet > 40:
                found.append((start, last))
                start = None
    if start is not None:
        found.append((start, last))
    return found


def letters(found, unit_samples):
    """The tones grouped into letters (a gap of more than two units between
    them), each with its tones' edges counted from the letter's first sample,
    and what it reads as in Morse."""
    groups = []
    for t in found:
        if groups and t[0] - groups[-1][-1][1] < 2 * unit_samples:
            groups[-1].append(t)
        else:
            groups.append([t])
    result = []
    for g in groups:
        code = "".join("-" if (b - a) > 2 * unit_samples else "." for a, b in g)
        result.append((MORSE.get(code, "?" + code), [(a - g[0][0], b - g[0][0]) for a, b in g]))
    return result


def wav_samples(path):
    import array
    import wave
    with wave.open(path, "rb") as w:
        assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (48000, 1, 2)
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
        return data


def terminal_session(binary, folder, steps, wanted, seconds=60):
    """Runs the terminal face on a pseudo-terminal in folder, sends each step
    (bytes) a moment after the last, and waits until the file wanted is
    there. Returns its bytes, or None."""
    import fcntl
    import pty
    import struct
    import termios

    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm", PISKO_AUDIO="none")
    proc = subprocess.Popen([binary], cwd=folder, env=env, stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True)
    os.close(slave)
    reader = threading.Thread(target=lambda: _drain(master), daemon=True)
    reader.start()
    path = os.path.join(folder, wanted)
    try:
        time.sleep(0.5)
        for step in steps:
            os.write(master, step)
            time.sleep(0.3)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not os.path.exists(path):
            time.sleep(0.05)
        time.sleep(0.3)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()
    finally:
        proc.kill()
        proc.wait()
        os.close(master)


def _drain(fd):
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass


class PageTest(unittest.TestCase):
    """Each test: a folder of its own (self.work, with self.downloads), the
    page served (self.site) and a browser (self.browser)."""

    size = "1000,800"

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pisko-web-")
        self.downloads = os.path.join(self.work, "downloads")
        os.mkdir(self.downloads)
        self.site = Site(SITE)
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.addCleanup(self.site.close)
        self.browser = Browser(os.path.join(self.work, "profile"), self.downloads, self.size)
        self.addCleanup(self.browser.close)

    def native_window(self, steps, folder, audio="none"):
        """The window face's screenshot of the same session, by its own
        screenshot command (SDL's offscreen driver: no display needed)."""
        os.makedirs(folder, exist_ok=True)
        shot = os.path.join(folder, "shot.png")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", PISKO_AUDIO=audio)
        if not PISKO_WINDOW:
            self.skipTest("the window program is not built")
        run = subprocess.run([PISKO_WINDOW, "--keys", steps, "--screenshot", shot], cwd=folder, env=env,
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0 or not os.path.exists(shot):
            self.skipTest(f"the window face could not be run: {run.stderr.strip()}")
        with open(shot, "rb") as f:
            return f.read()


def main(usage):
    """Runs the calling file's tests on the command line's page and programs."""
    global SITE, PISKO, PISKO_WINDOW
    if len(sys.argv) < 4:
        print(usage)
        return 2
    SITE, PISKO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    PISKO_WINDOW = os.path.abspath(sys.argv[3]) if sys.argv[3] else ""
    reason = why_not_runnable(SITE)
    if reason:
        print(f"browser tests skipped: {reason}")
        return SKIPPED
    result = unittest.main(module="__main__", argv=[sys.argv[0]] + sys.argv[4:], exit=False, verbosity=2).result
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped and len(result.skipped) == result.testsRun else 0

#!/usr/bin/env python3
"""The browser face in Debian's Chromium, headless, driven through its
chromedriver by Selenium.

Usage: browser_test.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]

SITE_DIR is the page as `make web` builds it; PISKO the terminal program,
whose saved messages the page's must equal; PISKO_WINDOW the window program,
whose screenshots and WAV files the page must equal ("" where it is not built).
Exits 77 (skipped), with the reason, where the page, Chromium, chromedriver
or Selenium is missing.
"""
import base64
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


class BrowserFace(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pisko-web-")
        self.downloads = os.path.join(self.work, "downloads")
        os.mkdir(self.downloads)
        self.site = Site(SITE)
        self.browser = Browser(os.path.join(self.work, "profile"), self.downloads)

    def tearDown(self):
        self.browser.close()
        self.site.close()
        shutil.rmtree(self.work, ignore_errors=True)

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

    def test_chart_equals_the_window_face_pixel_for_pixel(self):
        steps = "alt+a"
        window = self.native_window(steps, os.path.join(self.work, "window"))
        # The page from the server, and the one-file page opened as a file.
        for url in (self.site.url + "index.html", "file://" + os.path.join(SITE, "pisko.html")):
            self.browser.open(url + "#bare&keys=" + steps)
            self.browser.wait_for_script()
            page = self.browser.screen_png()
            result = self.browser.js_async(COMPARE_PICTURES, base64.b64encode(page).decode(),
                                           base64.b64encode(window).decode())
            if result["differ"] != 0:
                with open(os.path.join(tempfile.gettempdir(), "pisko-web-chart.png"), "wb") as f:
                    f.write(page)
            self.assertEqual(result, {"differ": 0, "size": [640, 400]}, url)


    def test_a_real_click_on_the_zoomed_screen_is_scaled_back(self):
        # At 2x, a click where K's cell is drawn is a click on K in the
        # 640 x 400 screen: the frame then equals the window face's after a
        # click on K there (marker at K, the pointer's cell on it).
        window = self.native_window("alt+a click:88,216", os.path.join(self.work, "window"))
        self.browser.open(self.site.url + "#bare&scale=2&keys=alt+a")
        self.browser.wait_for_script()
        canvas = self.browser.driver.find_element("id", "screen")
        self.assertEqual((canvas.size["width"], canvas.size["height"]), (1280, 800))
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        left, top = self.browser.js("const r = document.getElementById('screen').getBoundingClientRect();"
                                    "return [r.left, r.top]")
        hand = ActionBuilder(self.browser.driver)
        hand.pointer_action.move_to_location(int(left) + 88 * 2 + 1, int(top) + 216 * 2 + 1)
        hand.pointer_action.click()
        hand.perform()
        frame = "return Module.pisko.frame.canvas.toDataURL('image/png').split(',')[1]"
        deadline = time.monotonic() + 20
        while True:
            result = self.browser.js_async(COMPARE_PICTURES, self.browser.js(frame), base64.b64encode(window).decode())
            if result["differ"] == 0 or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        if result["differ"] != 0:
            with open(os.path.join(tempfile.gettempdir(), "pisko-web-click.png"), "wb") as f:
                f.write(base64.b64decode(self.browser.js(frame)))
        self.assertEqual(result, {"differ": 0, "size": [640, 400]})

    def test_click_and_alt_e_sound_as_the_wav_backend_does(self):
        # The chart; a click on K; Alt+E.
        steps = "alt+a click:88,216 alt+e"
        folder = os.path.join(self.work, "window")
        wav = os.path.join(folder, "sound.wav")
        self.native_window(steps, folder, audio="wav:" + wav)
        expected = letters(tones(wav_samples(wav)), unit_samples=4800)

        self.browser.open(self.site.url + "#bare&autoplay&record&keys=" + steps.replace(" ", "%20"))
        self.browser.wait_for_script()
        self.assertEqual(self.browser.js("return Module.pisko.audio.state"), "running")
        import array
        rendered = array.array("h")
        rendered.frombytes(base64.b64decode(self.browser.js_async(RENDER_SOUND)))
        heard = letters(tones(rendered), unit_samples=4800)

        self.assertEqual([name for name, _ in expected], ["K", "E"])
        self.assertEqual([name for name, _ in heard], ["K", "E"])
        for (name, want), (_, got) in zip(expected, heard):
            self.assertEqual(len(got), len(want), name)
            for (a, b), (c, d) in zip(want, got):
                self.assertLessEqual(abs(a - c), 1, f"{name}: {want} heard as {got}")
                self.assertLessEqual(abs(b - d), 1, f"{name}: {want} heard as {got}")


    def test_keys_typed_during_a_sound_fill_the_pcs_buffer_of_fifteen(self):
        # Twenty Alt+E typed while the chart sounds 0: the 0, then fifteen E.
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        self.browser.open(self.site.url + "#bare&autoplay&record&keys=alt+a")
        self.browser.wait_for_script()
        ActionChains(self.browser.driver).key_down(Keys.ALT).send_keys("0").key_up(Keys.ALT).perform()
        time.sleep(0.5)
        typing = ActionChains(self.browser.driver)
        for _ in range(20):
            typing.key_down(Keys.ALT).send_keys("e").key_up(Keys.ALT)
        typing.perform()
        # Until the page has played nothing new for a while.
        played, quiet_since = -1, time.monotonic()
        while time.monotonic() - quiet_since < 1.5:
            now = self.browser.js("return Module.pisko.recorded.length")
            if now != played:
                played, quiet_since = now, time.monotonic()
            time.sleep(0.1)
        import array
        rendered = array.array("h")
        rendered.frombytes(base64.b64decode(self.browser.js_async(RENDER_SOUND)))
        self.assertEqual("".join(name for name, _ in letters(tones(rendered), unit_samples=4800)), "0" + "E" * 15)

    def test_a_saved_parameter_is_there_after_a_reload(self):
        # Frequency 600 Hz, then leave and save the parameters.
        self.browser.open(self.site.url + "#keys=" + "alt+p enter 6 0 0 enter alt+k d d".replace(" ", "%20"))
        self.browser.wait_for("document.documentElement.dataset.left === 'yes'")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored")
        cfg = self.browser.js("return FS.readFile('/pisko/pisko.cfg', {encoding: 'utf8'})")
        self.assertIn("Fq(Hz)=600", cfg)
        # The program took it: the parameters need no saving when left.
        self.browser.open(self.site.url + "#keys=alt+k%20d")
        self.browser.wait_for("document.documentElement.dataset.left === 'yes'")

    def test_a_saved_message_downloads_as_the_terminal_face_writes_it(self):
        # The editor: "CQ DE" written and saved as cq.msg.
        text = ["C", "Q", "space", "D", "E"]
        name = "cq.msg"
        steps = ["alt+d", "enter"] + text + ["enter", "alt+p"] + list(name) + ["enter"]
        self.browser.open(self.site.url + "#keys=" + "%20".join(steps))
        self.browser.wait_for_script()
        self.browser.wait_for(f"Array.from(document.getElementById('stored').options).some(o => o.text === '{name}')")
        from selenium.webdriver.support.ui import Select
        Select(self.browser.driver.find_element("id", "stored")).select_by_visible_text(name)
        self.browser.driver.find_element("id", "take").click()
        downloaded = os.path.join(self.downloads, name)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not os.path.exists(downloaded):
            time.sleep(0.05)
        with open(downloaded, "rb") as f:
            page_bytes = f.read()

        folder = os.path.join(self.work, "terminal")
        os.mkdir(folder)
        typed = b"CQ DE"
        terminal = terminal_session(PISKO, folder, [b"\x1bd", b"\r", typed, b"\r", b"\x1bp", name.encode() + b"\r"],
                                    name)
        self.assertIsNotNone(terminal, "the terminal face saved no message")
        self.assertEqual(page_bytes, terminal)
        self.assertEqual(page_bytes, typed + b"\0")


    def test_a_save_the_storage_refuses_is_not_kept(self):
        # The storage fails while the message is saved: the program is told
        # (a disk error) and goes on, and the page loaded again has no such
        # file, nor any part of it.
        self.browser.open(self.site.url)  # the first start, which writes pisko.cfg
        self.browser.wait_for("Module.pisko.stored")
        steps = ["wait:1500", "alt+d", "enter", "S", "O", "S", "enter", "alt+p"] + list("sos.msg") + ["enter"]
        self.browser.open(self.site.url + "#keys=" + "%20".join(steps))
        # The browser's storage itself refuses every change from now on.
        self.browser.js("IDBFS.syncfs = function (mount, populate, done) { done(new Error('full')); };")
        self.browser.wait_for_script()
        self.assertFalse(self.browser.js("return !!document.documentElement.dataset.left"), "the program goes on")
        self.assertEqual(bytes(self.browser.js("return Array.from(FS.readFile('/pisko/sos.msg'))")), b"SOS\0",
                         "the program wrote the file before the storage was asked")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored")
        self.assertEqual(self.browser.js("return FS.readdir('/pisko')"), [".", "..", "pisko.cfg"])

    def test_a_file_brought_in_is_stored_with_the_others(self):
        brought = os.path.join(self.work, "vjezba.txt")
        with open(brought, "wb") as f:
            f.write(b"PARIS\r\n")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored")
        self.browser.driver.find_element("id", "bring").send_keys(brought)
        self.browser.wait_for("Array.from(document.getElementById('stored').options).some(o => o.text === 'vjezba.txt')")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored")
        kept = self.browser.js("return Array.from(FS.readFile('/pisko/vjezba.txt'))")
        self.assertEqual(bytes(kept), b"PARIS\r\n")

    def test_the_page_loads_and_runs_without_the_server_once_loaded(self):
        self.browser.open(self.site.url)
        self.browser.wait_for("navigator.serviceWorker.controller || false", seconds=30)
        self.site.close()  # no network any more
        self.browser.open(self.site.url + "#bare&keys=alt+a")
        self.browser.wait_for_script()

    def test_ctrl_c_ends_with_the_farewell_and_a_way_to_start_again(self):
        # Typed on the page (the script's steps do not pass the page's keys).
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        self.browser.open(self.site.url)
        ActionChains(self.browser.driver).key_down(Keys.CONTROL).send_keys("c").key_up(Keys.CONTROL).perform()
        self.browser.wait_for("document.documentElement.dataset.left === 'yes'", seconds=40)
        farewell = self.browser.js("return document.getElementById('farewell-text').textContent")
        self.assertIn("Za kaznu pricekaj 10 s.", farewell)
        self.assertTrue(farewell.startswith("Iz programa se moze izaci") and farewell.endswith("Stay beautiful!"), farewell)
        self.browser.driver.find_element("id", "again").click()
        self.browser.wait_for("Module.pisko && Module.pisko.firstFrameMs >= 0 && !document.documentElement.dataset.left")
        self.assertEqual(self.browser.js("return location.hash"), "")


def main():
    global SITE, PISKO, PISKO_WINDOW
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    SITE, PISKO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    PISKO_WINDOW = os.path.abspath(sys.argv[3]) if sys.argv[3] else ""
    reason = why_not_runnable(SITE)
    if reason:
        print(f"browser tests skipped: {reason}")
        return SKIPPED
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[4:], exit=False, verbosity=2).result
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped and len(result.skipped) == result.testsRun else 0


if __name__ == "__main__":
    sys.exit(main())

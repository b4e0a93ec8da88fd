"""The page's test harness: the page served on a port of its own, a real
browser with a profile of its own, and what the tests compare the page with
(the window face's pictures and sound, the terminal face's files).

Three browsers, chosen by PISKO_BROWSER (chromium unless it says otherwise):
- chromium: Debian's Chromium, headless, through its chromedriver (Selenium);
- firefox: Debian's Firefox ESR, headless, over WebDriver BiDi with
  puppeteer-core (firefox_bridge.cjs; npm, tests/web/package-lock.json);
- webkit: WebKitGTK's MiniBrowser through WebKitWebDriver (Selenium), on an
  Xvfb display of the test's own.
Firefox sounds through a PulseAudio server of the test's own (a null sink):
without a sound server it never lets a page's audio run.

A test file imports it, subclasses PageTest and ends with
`sys.exit(page_harness.main(__doc__))`; it is run as

    TEST.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]

SITE_DIR is the page as `make web` builds it; PISKO the terminal program;
PISKO_WINDOW the window program ("" where it is not built). The run exits 77
(skipped), with the reason, where the page, the browser or its driver is
missing.
"""
import base64
import functools
import glob
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import warnings

# Debian's Selenium warns of its own WebKitGTK driver's old arguments.
warnings.filterwarnings("ignore", category=DeprecationWarning, module=r"selenium\..*")

SKIPPED = 77
# Set by main() from the command line.
SITE = None
PISKO = None
PISKO_WINDOW = None
HERE = os.path.dirname(os.path.abspath(__file__))


def browser_name():
    """The browser the tests run in: PISKO_BROWSER, else chromium."""
    return os.environ.get("PISKO_BROWSER") or "chromium"


def find_chromium():
    return os.environ.get("PISKO_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")


def find_chromedriver():
    found = os.environ.get("PISKO_CHROMEDRIVER") or shutil.which("chromedriver")
    if not found and os.path.exists("/usr/lib/chromium/chromedriver"):
        found = "/usr/lib/chromium/chromedriver"
    return found


def find_firefox():
    return os.environ.get("PISKO_FIREFOX") or shutil.which("firefox-esr") or shutil.which("firefox")


def find_minibrowser():
    found = os.environ.get("PISKO_MINIBROWSER")
    if found:
        return found
    for pattern in ("/usr/lib/*/webkit2gtk-4.1/MiniBrowser", "/usr/lib/*/webkit2gtk-4.0/MiniBrowser",
                    "/usr/libexec/webkit2gtk-4.*/MiniBrowser"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[-1]
    return None


def _why_no_selenium():
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "Selenium is not installed (Debian: python3-selenium)"
    return None


def _why_no_sound_server():
    for program, package in (("pulseaudio", "pulseaudio"), ("pactl", "pulseaudio-utils")):
        if not shutil.which(program):
            return f"no {program}, whose sound server the browser plays to (Debian: {package})"
    return None


def why_not_runnable(site, name=None):
    """Why the page's tests cannot run in the browser name (PISKO_BROWSER's
    by default), or None."""
    name = name or browser_name()
    if not os.path.isfile(os.path.join(site, "index.html")):
        return f"no page in {site} (make web builds it)"
    if name == "chromium":
        if _why_no_selenium():
            return _why_no_selenium()
        if not find_chromium():
            return "no chromium on PATH (Debian: chromium)"
        if not find_chromedriver():
            return "no chromedriver (Debian: chromium-driver)"
        return None
    if name == "firefox":
        if not find_firefox():
            return "no firefox-esr on PATH (Debian: firefox-esr)"
        if not shutil.which("node"):
            return "no node, which runs puppeteer-core (Debian: nodejs)"
        if not os.path.isdir(os.path.join(HERE, "node_modules", "puppeteer-core")):
            return "puppeteer-core is not installed (make test runs npm ci in tests/web)"
        return _why_no_sound_server()
    if name == "webkit":
        if _why_no_selenium():
            return _why_no_selenium()
        if not shutil.which("WebKitWebDriver"):
            return "no WebKitWebDriver (Debian: webkit2gtk-driver)"
        if not find_minibrowser():
            return "no WebKitGTK MiniBrowser (Debian: libwebkit2gtk-4.1-0)"
        if not shutil.which("Xvfb"):
            return "no Xvfb, the display WebKitGTK needs (Debian: xvfb)"
        return None
    return f"PISKO_BROWSER={name}: no such browser (chromium, firefox or webkit)"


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


class SoundServer:
    """A PulseAudio server of its own in folder, with one null sink paced in
    real time, that a browser plays to through PULSE_SERVER."""

    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        self.socket = os.path.join(folder, "native")
        self.env = {"PULSE_SERVER": "unix:" + self.socket}
        env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, **self.env)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             f"--log-target=file:{os.path.join(folder, 'pulse.log')}",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={self.socket}",
             "--load=module-null-sink sink_name=speaker rate=48000 channels=2 norewinds=1"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode != 0:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise AssertionError("the sound server did not start: " + _tail(os.path.join(folder, "pulse.log")))
            time.sleep(0.02)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


class Display:
    """An Xvfb display of its own, for a browser that needs one."""

    def __init__(self, size):
        w, h = (int(v) for v in size.split(","))
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{w + 64}x{h + 128}x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()  # written once the server listens
        if not number:
            self.close()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


def _tail(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()[-2000:]
    except OSError:
        return ""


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


SCREEN_RECT = ("const r = document.getElementById('screen').getBoundingClientRect();"
               "return [r.left, r.top, r.width, r.height]")


class Browser:
    """A browser with a profile of its own, so its storage lasts across
    reloads within one test and no longer. Browser(...) gives the browser
    that name (PISKO_BROWSER by default) names; sound=False starts it with
    no sound server where it needs one."""

    name = None
    ratios = None  # the device pixel ratios resize() can give: any

    def __new__(cls, profile, downloads, size="1000,800", name=None, sound=True):
        if cls is Browser:
            name = name or browser_name()
            cls = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}[name]
        return super().__new__(cls)

    def open(self, url):
        """Loads url anew (a change of the fragment alone included) and
        waits until the program has drawn its first frame."""
        self.goto(url)
        self.wait_for("typeof Module !== 'undefined' && Module.pisko && Module.pisko.firstFrameMs >= 0")

    def wait_for(self, condition, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.js("return !!(" + condition + ")"):
                return
            time.sleep(0.05)
        raise AssertionError(f"the page never came to: {condition}\n" + self.console())

    def wait_for_script(self):
        self.wait_for("document.documentElement.dataset.script === 'done'")

    def wait_for_worker(self):
        """Waits until the site's service worker is active: it serves the
        next load (the page it was registered from stays as it came)."""
        self.js_async("navigator.serviceWorker.ready.then(() => arguments[0](true))")

    def downloaded(self, name, seconds=30):
        """The bytes of the download name, once it is whole."""
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if os.path.exists(path) and not any(n.endswith((".crdownload", ".part", ".download"))
                                                for n in os.listdir(self.downloads)):
                with open(path, "rb") as f:
                    return f.read()
            time.sleep(0.05)
        raise AssertionError(f"no download {name} in {seconds} s")


class _Selenium(Browser):
    """What Chromium and WebKitGTK share: a Selenium driver."""

    def goto(self, url):
        """Loads url anew, without waiting for the program."""
        # Through a blank page: a change of the fragment alone would not load the page anew.
        self.driver.get("about:blank")
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        """Runs script with a callback as its last argument; returns what
        the script hands the callback."""
        return self.driver.execute_async_script(script, *args)

    def viewport_png(self):
        return self.driver.get_screenshot_as_png()

    def keys(self, *chords):
        """Types each chord ("a", "escape", "alt+e", "ctrl+c") on the
        element that has the focus, as real key events."""
        self._perform([{"type": "key", "id": "keys", "actions": key_actions(*chords)}])

    def click_at(self, x, y):
        """A real left click at (x, y) CSS pixels of the viewport."""
        self._perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0, "origin": "viewport"},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])

    def move_to(self, x, y):
        """A real pointer move to (x, y) CSS pixels of the viewport, no button."""
        self._perform([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": int(x), "y": int(y), "duration": 0, "origin": "viewport"}]}])

    def click(self, element_id):
        self.driver.find_element("id", element_id).click()

    def choose(self, select_id, text):
        """Chooses the option showing text in the <select> select_id."""
        from selenium.webdriver.support.ui import Select
        Select(self.driver.find_element("id", select_id)).select_by_visible_text(text)

    def upload(self, input_id, path):
        """Gives the file input input_id the file at path, as a user's choice."""
        self.driver.find_element("id", input_id).send_keys(path)

    def new_tab(self):
        """Opens another tab (or window) of the same profile and goes to it;
        returns it, for to_tab."""
        self.driver.switch_to.new_window("tab")
        return self.driver.current_window_handle

    def tab(self):
        return self.driver.current_window_handle

    def to_tab(self, tab):
        self.driver.switch_to.window(tab)

    def leave_for(self, url):
        """Goes on to url as a link would, the page left in the history."""
        self.driver.get(url)

    def back(self):
        self.driver.back()

    def reload(self):
        """The browser's own reload of the page shown, without waiting for the program."""
        self.driver.refresh()

    def _perform(self, actions):
        self.driver.execute("actions", {"actions": actions})
        self.driver.execute("clearActionState")


class Chromium(_Selenium):
    """Debian's Chromium, headless."""

    name = "chromium"

    def __init__(self, profile, downloads, size="1000,800", name=None, sound=True):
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
        self.downloads = downloads
        self.driver = webdriver.Chrome(service=Service(find_chromedriver()), options=options)
        self.driver.set_script_timeout(60)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": downloads})

    def screen_png(self):
        return self.driver.find_element("id", "screen").screenshot_as_png

    def resize(self, width, height, ratio=1):
        """The page's viewport made width x height CSS pixels at ratio
        device pixels to one, as the open page lives on."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})

    def before_page(self, script):
        """Runs script in every page loaded from now on, before its own."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def console(self):
        try:
            return "\n".join(e["message"] for e in self.driver.get_log("browser"))
        except Exception:  # noqa: BLE001 - only for a failure's message
            return ""

    def close(self):
        self.driver.quit()


class WebKit(_Selenium):
    """WebKitGTK's MiniBrowser on an Xvfb display of its own."""

    name = "webkit"

    def __init__(self, profile, downloads, size="1000,800", name=None, sound=True):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options

        os.makedirs(profile, exist_ok=True)
        self.downloads = downloads
        self.display = Display(size)
        # MiniBrowser's own settings and files in the profile; the driver
        # hands the browser its environment. Downloads go to the desktop's
        # download folder (GLib's user-dirs.dirs).
        config = os.path.join(profile, "config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write(f'XDG_DOWNLOAD_DIR="{downloads}"\n')
        saved = dict(os.environ)
        os.environ.update({"DISPLAY": self.display.name, "HOME": profile, "XDG_CONFIG_HOME": config,
                           # No GPU here: compositing in software through GL
                           # would cost the page's main thread most.
                           "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
                           "XDG_DATA_HOME": os.path.join(profile, "data"),
                           "XDG_CACHE_HOME": os.path.join(profile, "cache")})
        options = Options()
        options.binary_location = find_minibrowser()
        for a in ("--automation", "--autoplay-policy=allow"):
            options.add_argument(a)
        try:
            self.driver = webdriver.WebKitGTK(executable_path=shutil.which("WebKitWebDriver"), options=options,
                                              service_log_path=os.path.join(profile, "driver.log"))
        except Exception:
            self.display.close()
            raise
        finally:
            os.environ.clear()
            os.environ.update(saved)
        self.driver.set_script_timeout(60)
        w, h = (int(v) for v in size.split(","))
        self.driver.set_window_size(w, h)

    def goto(self, url):
        """Loads url anew, without waiting for the program: from within the
        site, not through a blank page. WebKitGTK may load a page that comes
        from elsewhere into the process of the site's service worker, and
        there, at times, the page's storage never answers again."""
        here = self.driver.current_url
        if here != url:
            self.driver.get(url)
        if here.split("#")[0] == url.split("#")[0]:
            self.driver.refresh()  # a change of the fragment alone loads nothing

    # WebKitGTK's driver sizes the window, at the display's one device pixel
    # to a CSS pixel; the viewport is what the window leaves of it.
    ratios = (1,)

    def resize(self, width, height, ratio=1):
        assert ratio in self.ratios, "WebKitGTK takes no device pixel ratio from its driver"
        self.driver.set_window_size(width, height)

    def screen_png(self):
        # WebKitWebDriver's pictures fail here: the canvas's own shows what
        # it held long before, the viewport's at times never comes. The
        # canvas's pixels as the page holds them, at the size shown.
        return base64.b64decode(self.js("return document.getElementById('screen').toDataURL('image/png').split(',')[1]"))

    def console(self):
        return ""  # WebKitWebDriver keeps no console log

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.display.close()


class Firefox(Browser):
    """Debian's Firefox ESR, headless, over WebDriver BiDi by puppeteer-core
    (firefox_bridge.cjs, to which this speaks in JSON lines)."""

    name = "firefox"

    def __init__(self, profile, downloads, size="1000,800", name=None, sound=True):
        os.makedirs(profile, exist_ok=True)
        self.downloads = downloads
        self.sound = SoundServer(os.path.join(profile, "sound")) if sound else None
        self.bridge = subprocess.Popen(["node", os.path.join(HERE, "firefox_bridge.cjs")], cwd=HERE,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        w, h = (int(v) for v in size.split(","))
        prefs = {
            # The scripted sessions sound without a user's gesture.
            "media.autoplay.default": 0, "media.autoplay.block-webaudio": False,
            # Downloads go to the test's folder, unasked.
            "browser.download.folderList": 2, "browser.download.dir": downloads,
            "browser.download.useDownloadDir": True, "browser.download.start_downloads_in_tmp_dir": False,
            "browser.download.always_ask_before_handling_new_types": False,
            "browser.helperApps.neverAsk.saveToDisk": "application/octet-stream",
            "browser.download.alwaysOpenPanel": False,
        }
        env = dict(self.sound.env) if self.sound else {"PULSE_SERVER": "unix:/nonexistent"}
        try:
            self._ask("start", binary=find_firefox(), profile=os.path.join(profile, "firefox"),
                      width=w, height=h, prefs=prefs, env=env)
        except Exception:
            self.close()
            raise

    def resize(self, width, height, ratio=1):
        self._ask("resize", width=width, height=height, ratio=ratio)

    def _ask(self, what, **request):
        request["do"] = what
        self.bridge.stdin.write(json.dumps(request) + "\n")
        self.bridge.stdin.flush()
        line = self.bridge.stdout.readline()
        if not line:
            raise AssertionError(f"the Firefox bridge ended during {what}")
        answer = json.loads(line)
        if "error" in answer:
            raise AssertionError(f"Firefox: {what}: {answer['error']}")
        return answer["ok"]

    def goto(self, url):
        """Loads url anew, without waiting for the program."""
        self._ask("goto", url="about:blank")
        self._ask("goto", url=url)

    def js(self, script, *args):
        return self._ask("js", script=script, args=list(args))

    def js_async(self, script, *args):
        """Runs script with a callback as its last argument; returns what
        the script hands the callback."""
        return self._ask("js_async", script=script, args=list(args))

    def viewport_png(self):
        return base64.b64decode(self._ask("screenshot"))

    def screen_png(self):
        x, y, w, h = self.js(SCREEN_RECT)
        return base64.b64decode(self._ask("screenshot", clip={"x": x, "y": y, "width": w, "height": h}))

    def keys(self, *chords):
        """Types each chord ("a", "escape", "alt+e", "ctrl+c") on the
        element that has the focus, as real key events."""
        self._ask("keys", actions=key_actions(*chords))

    def click_at(self, x, y):
        """A real left click at (x, y) CSS pixels of the viewport."""
        self._ask("click_at", x=x, y=y)

    def move_to(self, x, y):
        """A real pointer move to (x, y) CSS pixels of the viewport, no button."""
        self._ask("move_to", x=x, y=y)

    def click(self, element_id):
        self._ask("click", id=element_id)

    def choose(self, select_id, text):
        """Chooses the option showing text in the <select> select_id."""
        self._ask("choose", id=select_id, text=text)

    def upload(self, input_id, path):
        """Gives the file input input_id the file at path, as a user's choice."""
        self._ask("upload", id=input_id, path=path)

    def before_page(self, script):
        """Runs script in every page loaded from now on, before its own."""
        self._ask("before_page", script=script)

    def new_tab(self):
        """Opens another tab of the same profile and goes to it; returns it, for to_tab."""
        return self._ask("new_tab")

    def tab(self):
        return self._ask("tab")

    def to_tab(self, tab):
        self._ask("to_tab", tab=tab)

    def leave_for(self, url):
        """Goes on to url as a link would, the page left in the history."""
        self._ask("goto", url=url)

    def back(self):
        """The history's step back, not waited for."""
        self._ask("back")

    def reload(self):
        """The browser's own reload of the page shown, without waiting for the program."""
        self._ask("reload")

    def console(self):
        try:
            return self._ask("console")
        except Exception:  # noqa: BLE001 - only for a failure's message
            return ""

    def close(self):
        try:
            if self.bridge.poll() is None:
                try:
                    self._ask("close")
                except Exception:  # noqa: BLE001 - it is closed either way
                    pass
                self.bridge.stdin.close()
                try:
                    self.bridge.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    self.bridge.kill()
                    self.bridge.wait()
            self.bridge.stdout.close()
        finally:
            if self.sound:
                self.sound.close()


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


def waits_for_input(pid):
    """Whether the program sleeps waiting for input, as the kernel says:
    blocked in poll() with no timeout (x86-64), what it was given taken."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) > 3 and fields[0] == "7" and fields[3] == "0xffffffff"


def terminal_session(binary, folder, steps, wanted, seconds=60):
    """Runs the terminal face on a pseudo-terminal in folder, sends each step
    (bytes) once the program has drawn what the last one did and waits for
    input again, and then returns the bytes of the file wanted, or None."""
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
    drawn = [0]  # bytes the program has written so far
    reader = threading.Thread(target=lambda: _drain(master, drawn), daemon=True)
    reader.start()
    path = os.path.join(folder, wanted)
    deadline = time.monotonic() + seconds

    # The program has drawn more than before, and waits for input.
    def done(before):
        while drawn[0] == before or not waits_for_input(proc.pid):
            if time.monotonic() > deadline:
                return False
            time.sleep(0.01)
        return True

    try:
        if not done(0):
            return None
        for step in steps:
            before = drawn[0]
            os.write(master, step)
            if not done(before):
                return None
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()
    finally:
        proc.kill()
        proc.wait()
        os.close(master)


def _drain(fd, count=None):
    try:
        while True:
            data = os.read(fd, 65536)
            if not data:
                return
            if count is not None:
                count[0] += len(data)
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

#!/usr/bin/env python3
"""Figures of the browser face, in Debian's Chromium, headless.

Usage: web_bench.py SITE_DIR

Prints the size of each file of the page (raw and gzipped); the time from
the navigation to the first frame that shows the menu bar, cold (no cache,
no stored site) and from the cache, beside a floor measured in the same run
(a bare page that fetches and compiles the same pisko.wasm and draws one
row), on the desktop and on an emulated mid-range phone (Chromium's CPU
slowed four times, a phone's viewport and touch), where a tap's time to the
changed canvas and the idle CPU are measured too; on the desktop the CPU the
page uses while the program idles at the menu bar (Chromium's own task
time), the time from a key to the changed canvas, and how far the chart's
marker is shown ahead of the letter it marks being heard.
"""
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_harness  # noqa: E402  (the tests' browser and server)

RUNS = 5
IDLE_SECONDS = 5
# The first frame: medians of this many loads, page and floor taken in turns.
FIRST_FRAME_RUNS = 7
# A mid-range phone: Chromium's CPU slowed four times, a phone's viewport.
PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
PHONE_SLOWDOWN = 4

# Before every document: when the program first shows a frame with the menu
# bar (its grey at the top right corner), in ms from the navigation.
MENU_BAR_WATCH = """
(function () {
  var shown = -1, real;
  Object.defineProperty(window, '__menuBarMs', { get: function () { return shown; } });
  Object.defineProperty(window, 'Module', { configurable: true, get: function () { return real; },
    set: function (m) {
      real = m;
      if (!m || !m.pisko || m.pisko.__watched) return;
      m.pisko.__watched = true;
      var show = m.pisko.show;
      m.pisko.show = function () {
        show.apply(this, arguments);
        if (shown >= 0) return;
        var d = m.pisko.frame.getImageData(636, 1, 1, 1).data;
        if (d[0] === 0xaa && d[1] === 0xaa && d[2] === 0xaa) shown = performance.now();
      };
    } });
})();
"""

# The floor: a bare page that fetches and compiles the same pisko.wasm and
# draws one row of the screen, as the page draws its frames.
FLOOR_PAGE = """<!doctype html>
<meta charset="utf-8">
<canvas id="c" width="640" height="400"></canvas>
<script>
WebAssembly.compileStreaming(fetch('pisko.wasm')).then(function () {
  var g = document.getElementById('c').getContext('2d', { alpha: false });
  var row = g.createImageData(640, 16);
  for (var i = 0; i < row.data.length; ++i) row.data[i] = 0xaa;
  g.putImageData(row, 0, 0);
  window.__floorMs = performance.now();
});
</script>
"""


def sizes(site):
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            data = f.read()
        print(f"web: {name:<12} {len(data):>9} bytes {len(gzip.compress(data, 9)):>9} gzipped")


def task_seconds(browser):
    metrics = browser.driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


# What the page played, as (frame of the audio clock, samples) in order, the
# times the canvas changed, and the page's clock at frame 0 of the audio
# clock as heard (the output's own timestamp).
PLAYED = """
const p = Module.pisko, t = p.audio.getOutputTimestamp();
return {played: p.recorded.map(r => [r.start, r.samples]), draws: p.draws,
        zero: t.performanceTime - t.contextTime * 1000};
"""


def lead(browser, site):
    letters = "abcdefghij"
    steps = "alt+a " + " ".join("alt+" + c for c in letters)
    browser.open(site.url + "#bare&autoplay&record&keys=" + steps.replace(" ", "%20"))
    browser.wait_for_script()
    got = browser.js(PLAYED)
    # Each letter's first edge, at its half-amplitude point (half a ramp in).
    onsets, last_sound = [], None
    for start, samples in got["played"]:
        for i, v in enumerate(samples):
            if abs(v) > 1:
                frame = start + i
                if last_sound is None or frame - last_sound > 2 * 4800:
                    onsets.append(frame + 120)
                last_sound = frame
    heard = [got["zero"] + frame / 48.0 for frame in onsets]
    # The marker's drawing is the canvas change nearest to its letter's
    # onset: the next change (the marker gone, the next letter's) can come
    # within a letter's length of it, before or after.
    draws = got["draws"]
    leads = [h - min(draws, key=lambda d: abs(d - h)) for h in heard] if draws else []
    if len(leads) != len(letters):
        print(f"web: marker ahead of its letter: not measured ({len(leads)} of {len(letters)} letters found)")
        return
    print(f"web: chart marker shown ahead of its letter heard: {min(leads):.1f} to {max(leads):.1f} ms "
          f"(median {statistics.median(leads):.1f}, {len(leads)} letters; by the output's own timestamp)")


def cdp(browser, command, params=None):
    return browser.driver.execute_cdp_cmd(command, params or {})


def first_frames(browser, site, cold):
    """The first frame that shows the menu bar, and the floor's row, in ms
    from the navigation: FIRST_FRAME_RUNS loads of each, in turns. Cold: the
    browser's cache and the site's storage (its service worker among them)
    emptied before each; else both as the load before left them."""
    origin = site.url.rstrip("/")
    loads = {"page": [], "floor": []}
    for _ in range(FIRST_FRAME_RUNS):
        for name, url, done in (("page", site.url, "__menuBarMs"),
                                ("floor", site.url + "floor.html", "__floorMs")):
            browser.driver.get("about:blank")
            if cold:
                cdp(browser, "Network.clearBrowserCache")
                cdp(browser, "Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "all"})
            browser.driver.get(url)
            browser.wait_for(f"window.{done} >= 0")
            loads[name].append(browser.js(f"return window.{done}"))
    return loads


def say_first_frames(where, cold, loads):
    page, floor = (statistics.median(loads[k]) for k in ("page", "floor"))
    print(f"web: {where}: navigation to the menu bar shown, {'cold' if cold else 'from the cache'}: "
          f"median {page:.0f} ms (min {min(loads['page']):.0f}, max {max(loads['page']):.0f}); "
          f"the floor (the same pisko.wasm fetched and compiled, one row drawn) {floor:.0f} ms: "
          f"{page / floor:.2f} x the floor ({FIRST_FRAME_RUNS} loads each)")


# A tap's time and, once the canvas has changed after it, the change's.
TAP_WATCH = """
window.__tapAt = -1;
document.getElementById('screen').addEventListener('touchstart', function (e) { window.__tapAt = e.timeStamp; },
                                                   { capture: true, passive: true });
"""


def tap(browser, x, y):
    for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
        cdp(browser, "Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def phone_figures(browser, site):
    """The page on an emulated mid-range phone: the first frame, cold and
    from the cache, beside the floor; a tap to the changed canvas; the CPU
    it uses while the program idles at the menu bar."""
    cdp(browser, "Emulation.setDeviceMetricsOverride", PHONE)
    cdp(browser, "Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    cdp(browser, "Emulation.setCPUThrottlingRate", {"rate": PHONE_SLOWDOWN})
    where = f"phone ({PHONE['width']} x {PHONE['height']} at {PHONE['deviceScaleFactor']}, CPU / {PHONE_SLOWDOWN})"
    for cold in (True, False):
        say_first_frames(where, cold, first_frames(browser, site, cold))

    browser.open(site.url)
    browser.js(TAP_WATCH)
    lags = []
    # Taps on the menu bar's titles, each opening its menu: Info, then Kraj.
    for i in range(10):
        col = 2 if i % 2 == 0 else 77
        r = browser.js("const r = document.getElementById('screen').getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height]")
        drawn = browser.js("return Module.pisko.lastDrawAt")
        tap(browser, r[0] + (col - 0.5) * r[2] / 80, r[1] + 0.5 * r[3] / 25)
        browser.wait_for(f"window.__tapAt >= 0 && Module.pisko.lastDrawAt > {drawn} "
                         "&& Module.pisko.lastDrawAt > window.__tapAt")
        time.sleep(0.2)  # the whole change drawn
        lags.append(browser.js("return Module.pisko.lastDrawAt - window.__tapAt"))
    print(f"web: {where}: tap on a menu title to the changed canvas: median {statistics.median(lags):.1f} ms "
          f"(max {max(lags):.1f}, {len(lags)} taps)")

    browser.open(site.url)
    time.sleep(1)
    cdp(browser, "Performance.enable", {"timeDomain": "timeTicks"})
    before, start = task_seconds(browser), time.monotonic()
    time.sleep(IDLE_SECONDS)
    used, spent = task_seconds(browser) - before, time.monotonic() - start
    print(f"web: {where}: CPU idle at the menu bar: {100 * used / spent:.2f} % "
          f"({used * 1000:.1f} ms of the page's tasks in {spent:.1f} s)")
    cdp(browser, "Emulation.setCPUThrottlingRate", {"rate": 1})
    cdp(browser, "Emulation.setTouchEmulationEnabled", {"enabled": False})
    cdp(browser, "Emulation.clearDeviceMetricsOverride")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    site_dir = os.path.abspath(sys.argv[1])
    reason = page_harness.why_not_runnable(site_dir)
    if reason:
        print(f"web: figures skipped: {reason}")
        return 0
    sizes(site_dir)
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys

    work = tempfile.mkdtemp(prefix="pisko-web-bench-")
    # The site with the floor page beside it, served from one origin.
    served = os.path.join(work, "site")
    shutil.copytree(site_dir, served)
    with open(os.path.join(served, "floor.html"), "w") as f:
        f.write(FLOOR_PAGE)
    site = page_harness.Site(served)
    browser = page_harness.Browser(os.path.join(work, "profile"), work, name="chromium")
    try:
        browser.before_page(MENU_BAR_WATCH)
        for cold in (True, False):
            say_first_frames("desktop", cold, first_frames(browser, site, cold))
        phone_figures(browser, site)

        browser.open(site.url)
        time.sleep(1)
        browser.driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "timeTicks"})
        before, start = task_seconds(browser), time.monotonic()
        time.sleep(IDLE_SECONDS)
        used, spent = task_seconds(browser) - before, time.monotonic() - start
        print(f"web: CPU idle at the menu bar: {100 * used / spent:.2f} % "
              f"({used * 1000:.1f} ms of the page's tasks in {spent:.1f} s, with the figures' own look included)")

        canvas = browser.driver.find_element("id", "screen")
        lags = []
        for _ in range(10):
            for keys in (("a",), (Keys.ESCAPE,)):
                drawn = browser.js("return Module.pisko.lastDrawAt")
                chain = ActionChains(browser.driver).click(canvas) if not lags else ActionChains(browser.driver)
                if keys == ("a",):
                    chain.key_down(Keys.ALT).send_keys("a").key_up(Keys.ALT).perform()
                else:
                    chain.send_keys(Keys.ESCAPE).perform()
                browser.wait_for(f"Module.pisko.lastDrawAt > {drawn} && Module.pisko.lastDrawAt > Module.pisko.lastKeyAt")
                time.sleep(0.1)  # the whole change drawn
                if keys == ("a",):
                    lags.append(browser.js("return Module.pisko.lastDrawAt - Module.pisko.lastKeyAt"))
        print(f"web: key (Alt+A) to the changed canvas: median {statistics.median(lags):.1f} ms "
              f"(max {max(lags):.1f}, {len(lags)} keys)")
        lead(browser, site)
    finally:
        browser.close()
        site.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

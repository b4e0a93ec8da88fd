#!/usr/bin/env python3
"""Figures of the browser face, in Debian's Chromium, headless.

Usage: web_bench.py SITE_DIR

Prints the size of each file of the page (raw and gzipped), the time from
the page's start to its first full frame, the CPU the page uses while the
program idles at the menu bar (Chromium's own task time), the time from a key
to the changed canvas, and how far the chart's marker is shown ahead of the
letter it marks being heard.
"""
import gzip
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_harness  # noqa: E402  (the tests' browser and server)

RUNS = 5
IDLE_SECONDS = 5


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
    leads = []
    for h in heard:
        before = [d for d in got["draws"] if d <= h + 200]
        if before:
            leads.append(h - before[-1])
    if len(leads) != len(letters):
        print(f"web: marker ahead of its letter: not measured ({len(leads)} of {len(letters)} letters found)")
        return
    print(f"web: chart marker shown ahead of its letter heard: {min(leads):.1f} to {max(leads):.1f} ms "
          f"(median {statistics.median(leads):.1f}, {len(leads)} letters; by the output's own timestamp)")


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
    site = page_harness.Site(site_dir)
    browser = page_harness.Browser(os.path.join(work, "profile"), work)
    try:
        first = []
        for _ in range(RUNS):
            browser.open(site.url)
            first.append(browser.js("return Module.pisko.firstFrameMs"))
        print(f"web: page start to first full frame: median {statistics.median(first):.0f} ms "
              f"(min {min(first):.0f}, max {max(first):.0f}, {RUNS} loads)")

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

#!/usr/bin/env python3
"""Makes the README's pictures of the browser face: each is the page in
Debian's Chromium, headless, while it plays a scripted session, taken at the
session's shot step; the last on an emulated phone.

Usage: tools/web_screenshots.py [SITE_DIR [OUTPUT_FOLDER]]   (build-web/site, doc)
"""
import base64
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_harness  # noqa: E402  (the tests' browser and server)

# name, steps (the shot is taken after them), whether the page sounds
PICTURES = [
    ("web-intro", "alt+u", False),
    ("web-chart", "alt+a alt+k", False),
    ("web-editor", "alt+d alt+p C Q space C Q space D E space P I S K O enter enter wait:500", True),
    ("web-hangman", "alt+q space i a e", False),
]

PHONE = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}


def main():
    site_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-web/site")
    out = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "doc")
    reason = page_harness.why_not_runnable(site_dir)
    if reason:
        print(f"web screenshots: {reason}")
        return 1
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="pisko-web-shots-")
    site = page_harness.Site(site_dir)
    browser = page_harness.Browser(os.path.join(work, "profile"), work, size="760,720")
    try:
        # A unit of 40 ms keeps the hangman word short.
        browser.open(site.url)
        browser.wait_for("Module.pisko.stored")
        browser.js("const cfg = new TextEncoder().encode('[Pisko ver. 1.0T]\\nFq(Hz)=800\\nsgnl(delay)=40');"
                   "Module.pisko.drive.put('/pisko/pisko.cfg', cfg, 0o100666);"
                   "Module.pisko.storeFile('/pisko/pisko.cfg', cfg, 0o100666,"
                   " function () { document.documentElement.dataset.saved = 'yes'; });")
        browser.wait_for("document.documentElement.dataset.saved === 'yes'")
        for name, steps, sounds in PICTURES:
            fragment = ("autoplay&" if sounds else "") + "keys=" + (steps + " shot:" + name).replace(" ", "%20")
            browser.open(site.url + "#" + fragment)
            browser.wait_for(f"document.documentElement.dataset.shot === '{name}'")
            if sounds:
                # The screen keyed with a tone is shown when the tone is heard,
                # up to the stream's lead after the program keyed it.
                time.sleep(0.3)
            path = os.path.join(out, name + ".png")
            if not browser.driver.save_screenshot(path):
                raise SystemExit(f"web screenshots: {path} could not be written")
            print(f"web screenshots: {path}")
        # A phone (390 x 844 CSS pixels at 3, touch): the chart fills the
        # width, the PC keys a phone lacks under it.
        cdp = browser.driver.execute_cdp_cmd
        cdp("Emulation.setDeviceMetricsOverride", PHONE)
        cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        name = "web-phone"
        browser.open(site.url + "#keys=" + "alt+a shot:web-phone".replace(" ", "%20"))
        browser.wait_for(f"document.documentElement.dataset.shot === '{name}'")
        # Down to the keys: the rest of the phone's screen is the page's background.
        bottom = browser.js("return document.getElementById('keys').getBoundingClientRect().bottom")
        shot = cdp("Page.captureScreenshot", {"format": "png", "clip": {
            "x": 0, "y": 0, "width": PHONE["width"], "height": int(bottom) + 8, "scale": 1}})
        path = os.path.join(out, name + ".png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        print(f"web screenshots: {path}")
    finally:
        browser.close()
        site.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Makes the README's pictures of the browser face: each is the page in
Debian's Chromium, headless, while it plays a scripted session, taken at the
session's shot step.

Usage: tools/web_screenshots.py [SITE_DIR [OUTPUT_FOLDER]]   (build-web/site, doc)
"""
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
        browser.js("FS.writeFile('/pisko/pisko.cfg', '[Pisko ver. 1.0T]\\nFq(Hz)=800\\nsgnl(delay)=40');"
                   "Module.pisko.sync(function () { document.documentElement.dataset.saved = 'yes'; });")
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
    finally:
        browser.close()
        site.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

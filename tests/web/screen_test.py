#!/usr/bin/env python3
"""The page's screen in every browser: fitted to the page at any size and
refitted as it changes, pixel-exact at whole-number zooms and sharp at
others, and its copy of the screen for a screen reader.

Usage: screen_test.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import page_harness
from phone_test import FROM_BOX_FILTER, ROWS

# The canvas on the page, and the room the page has (its layout viewport
# less the scrollbar's gutter, and its visible height).
SCREEN_BOX = """
const c = document.getElementById('screen'), r = c.getBoundingClientRect();
return {left: r.left, top: r.top, width: r.width, height: r.height, backing: [c.width, c.height],
        room: [document.documentElement.clientWidth, innerHeight], ratio: devicePixelRatio};
"""

# CSS width and height of a page, and its device pixel ratio.
SIZES = [(1000, 800, 1), (700, 900, 1), (1200, 500, 1), (480, 640, 1), (390, 844, 3), (915, 412, 2.625)]


def tmux_screen(binary, folder, keys, wanted, seconds=30):
    """The terminal face's screen text (25 rows, trailing blanks cut) in a
    tmux pane of 80 x 25 after keys (tmux key names, sent one by one), once
    it equals wanted or the time is up."""
    socket = "pisko-screen-%d" % os.getpid()
    tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
    env = dict(os.environ, LANG="C.UTF-8", PISKO_AUDIO="none")
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-s", "t", binary],
                   cwd=folder, env=env, check=True)
    try:
        def capture():
            out = subprocess.run(tmux + ["capture-pane", "-t", "t", "-p"], env=env, capture_output=True,
                                 text=True).stdout
            return [line.rstrip() for line in out.split("\n")[:25]]
        # The first frame, then each key once the screen has taken the last.
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not capture()[0].strip():
            time.sleep(0.05)
        for key in keys:
            before = capture()
            subprocess.run(tmux + ["send-keys", "-t", "t", key], env=env, check=True)
            while time.monotonic() < deadline and capture() == before:
                time.sleep(0.05)
        seen = capture()
        while time.monotonic() < deadline and seen != wanted:
            time.sleep(0.05)
            seen = capture()
        return seen
    finally:
        subprocess.run(tmux + ["kill-server"], env=env)


class PageScreen(page_harness.PageTest):
    def takes(self, ratio):
        """Whether the browser's driver can give the page this device pixel ratio."""
        return self.browser.ratios is None or ratio in self.browser.ratios

    def settled_box(self, before=None, seconds=30):
        """The canvas's box once the page has fitted it to a new room: it has
        changed from before, and stays as it is over a tenth of a second."""
        deadline = time.monotonic() + seconds
        last = None
        while time.monotonic() < deadline:
            box = self.browser.js(SCREEN_BOX)
            if box == last and box != before:
                return box
            last = box
            time.sleep(0.1)
        self.fail(f"the screen was not fitted anew: {last}")

    def test_the_screen_fills_the_page_at_every_size_and_follows_its_resizing(self):
        self.browser.open(self.site.url + "#nocache")
        # The page's own lines tucked away, as its title does it.
        self.browser.click("tuck")
        self.browser.wait_for("document.documentElement.classList.contains('tucked')")
        box = None
        for width, height, ratio in (s for s in SIZES if self.takes(s[2])):
            with self.subTest(page=(width, height, ratio)):
                # The same page, resized: no reload.
                self.browser.resize(width, height, ratio)
                box = self.settled_box(box)
                room_w, room_h = box["room"]
                self.assertEqual(box["ratio"], ratio, box)
                # The side that limits it at least 90 % filled; all of it in view.
                self.assertGreaterEqual(max(box["width"] / room_w, box["height"] / room_h), 0.9, box)
                self.assertLessEqual(box["left"] + box["width"], room_w + 0.01, box)
                self.assertLessEqual(box["top"] + box["height"], room_h + 0.01, box)
                self.assertAlmostEqual(box["width"] / box["height"], 640 / 400, delta=0.01)
                # The canvas holds the device pixels it covers: the browser scales nothing.
                self.assertEqual(box["backing"], [round(box["width"] * ratio), round(box["height"] * ratio)], box)

    def test_the_picture_is_pixel_exact_at_whole_zooms_and_sharp_at_others(self):
        # Twice the frame: each frame pixel 2 x 2 pixels, exactly. Fitted to
        # 1000 x 800 (a zoom of about 1.5), and at 2.625 device pixels to
        # one where the browser takes a ratio: blown up to a whole number
        # and brought down, within 48 of a box filter in every channel
        # (nearest-pixel scaling misses it by over 100, plain smoothing by
        # over 58).
        cases = [("#bare&scale=2&keys=alt+a", (1400, 900, 1), 0), ("#nocache&keys=alt+a", (1000, 800, 1), 48),
                 ("#nocache&keys=alt+a", (412, 915, 2.625), 48)]
        for fragment, (width, height, ratio), most in cases:
            if not self.takes(ratio):
                continue
            with self.subTest(page=(width, height, ratio), fragment=fragment):
                self.browser.resize(width, height, ratio)
                self.browser.open(self.site.url + fragment)
                self.browser.wait_for_script()
                result = self.browser.js(FROM_BOX_FILTER)
                self.assertLessEqual(result["most"], most, result)

    def test_the_readers_copy_equals_the_terminal_faces_screen(self):
        # The chart (box lines, shades, the marker) and the info box.
        for page_keys, terminal_keys in (("alt+a", ["M-a"]), ("alt+i", ["M-i"])):
            with self.subTest(keys=page_keys):
                self.browser.open(self.site.url + "#bare&keys=" + page_keys)
                self.browser.wait_for_script()
                rows = self.browser.js("return " + ROWS)
                self.assertEqual(len(rows), 25)
                folder = tempfile.mkdtemp(dir=self.work)
                self.assertEqual(tmux_screen(page_harness.PISKO, folder, terminal_keys, rows), rows)
        # What changed is said, politely, in words: the info box's status
        # line among it, no frame or shade spelt out.
        self.assertEqual(self.browser.js("return document.getElementById('said').getAttribute('aria-live')"),
                         "polite")
        status = rows[24].strip()
        self.browser.wait_for(f"document.getElementById('said').textContent.includes({json.dumps(status)})")
        said = self.browser.js("return document.getElementById('said').textContent")
        self.assertFalse(any(0x2500 <= ord(c) <= 0x259F for c in said), said)


if __name__ == "__main__":
    sys.exit(page_harness.main(__doc__))

#!/usr/bin/env python3
"""The page shows a session as the other faces do (tests/contract has the
fakes, the terminal and the window): the same picture where the program's
own rules decide it. What the page shows is read from its frame.

Usage: faces_test.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]
"""
import array
import base64
import os
import sys
import time

import page_harness as h
from page_harness import COMPARE_PICTURES, RENDER_SOUND, letters, tones

# Whether a cell of the page's frame shows something: a pixel that differs
# from its top-left one (no glyph reaches a cell's first line and column).
CELL_LOOK = """
function look(col, row) {
  const d = Module.pisko.frame.getImageData((col - 1) * 8, (row - 1) * 16, 8, 16).data;
  let ink = false;
  for (let i = 4; i < d.length; i += 4)
    if (d[i] !== d[0] || d[i + 1] !== d[1] || d[i + 2] !== d[2]) ink = true;
  return ink;
}
"""

# The colour of a cell's line 14, the cursor's line: the cursor there is in
# the cell's text colour, no letter reaches it, and the cell's background
# shows where there is no cursor.
CURSOR_LINE = """
const d = Module.pisko.frame.getImageData((arguments[0] - 1) * 8, (arguments[1] - 1) * 16 + 14, 1, 1).data;
return [d[0], d[1], d[2]];
"""
BLACK = [0, 0, 0]

# The cells of the chart's marker beside 0, E and T.
ZERO_MARKER, E_MARKER, T_MARKER = (57, 15), (9, 8), (33, 11)


class PageFace(h.PageTest):
    def frame_png(self):
        return self.browser.js("return Module.pisko.frame.canvas.toDataURL('image/png').split(',')[1]")

    def wait_for_picture(self, picture, seconds=20):
        """Until the page's frame equals picture (PNG bytes); the last result."""
        deadline = time.monotonic() + seconds
        while True:
            result = self.browser.js_async(COMPARE_PICTURES, self.frame_png(), base64.b64encode(picture).decode())
            if result["differ"] == 0 or time.monotonic() > deadline:
                return result
            time.sleep(0.1)

    def test_after_the_reproach_the_cursor_stands_after_its_last_letter(self):
        # Ctrl-C in the message editor: the reproach from (9, 5) to (4, 6),
        # and for the ten seconds' wait the editor's block cursor at (5, 6),
        # black on the message box's light grey, as the window face shows it
        # a second into the wait; none on the first letter, on black.
        steps = "alt+d alt+p s ctrl+c"
        window = self.native_window(steps + " wait:1000", os.path.join(self.work, "window"))
        self.browser.open(self.site.url + "#bare&keys=" + steps.replace(" ", "%20"))
        self.assertEqual(self.wait_for_picture(window), {"differ": 0, "size": [640, 400]})
        self.assertEqual(self.browser.js(CURSOR_LINE, 5, 6), BLACK, "no cursor after the last letter")
        self.assertEqual(self.browser.js(CURSOR_LINE, 9, 5), BLACK, "the cursor on the first letter")

    def test_the_bar_stays_idle_until_the_pointer_moves(self):
        self.browser.open(self.site.url + "#bare")
        left, top = self.browser.js("const r = document.getElementById('screen').getBoundingClientRect();"
                                    "return [r.left, r.top]")
        hand = lambda col: self.browser.move_to(left + (col - 1) * 8 + 4, top + 8)
        hand(40)
        # The page opened again under the pointer resting over Abeceda's columns.
        self.browser.open(self.site.url + "#bare&keys=wait:1")
        self.browser.wait_for_script()
        status = "return Array.from({length: 54}, (_, i) => look(i + 1, 25)).some(x => x)"
        self.assertFalse(self.browser.js(CELL_LOOK + status), "highlighted before the pointer moved")
        hand(41)
        self.browser.wait_for("(() => {" + CELL_LOOK + status + "})()", seconds=20)

    def test_keys_typed_ahead_in_the_chart_show_the_marker_only_once_they_are_done(self):
        # Alt+0, and while its 2.3 s sound Alt+E and Alt+T: every picture the
        # page draws after the first key shows no marker beside 0, E or T
        # until the T has sounded, and then the marker beside T.
        self.browser.open(self.site.url + "#bare&autoplay&record&keys=alt+a")
        self.browser.wait_for_script()
        self.browser.js(CELL_LOOK + """
            const p = Module.pisko, shown = p.show, cells = arguments[0];
            p.markers = [];
            p.show = function (x, y, w, h) {
              shown(x, y, w, h);
              p.markers.push(cells.map(c => look(c[0], c[1])));
            };""", [ZERO_MARKER, E_MARKER, T_MARKER])
        self.browser.keys("alt+0", "alt+e", "alt+t")
        self.browser.wait_for("Module.pisko.markers.some(m => m[2])", seconds=30)
        samples = array.array("h")
        samples.frombytes(base64.b64decode(self.browser.js_async(RENDER_SOUND)))
        self.assertEqual("".join(name for name, _ in letters(tones(samples), unit_samples=4800)), "0ET")
        markers = self.browser.js("return Module.pisko.markers")
        at_t = next(i for i, m in enumerate(markers) if m[2])
        self.assertEqual(markers[:at_t], [[False, False, False]] * at_t)
        self.assertEqual(markers[at_t:], [[False, False, True]] * (len(markers) - at_t))

    def test_every_face_ends_with_the_same_lines(self):
        # Nothing after leaving by Kraj; Ctrl-C's reproach and farewell, as
        # the terminal writes them once it is given back.
        lines = "return document.getElementById('farewell-text').textContent"
        for steps, seconds, wanted in [("alt+k d", 20, ""),
                                       ("ctrl+c", 40, "Iz programa se moze izaci i na manje brutalan nacin! "
                                                      "Za kaznu pricekaj 10 s.\nStay beautiful!")]:
            self.browser.open(self.site.url + "#keys=" + steps.replace(" ", "%20"))
            self.browser.wait_for("document.documentElement.dataset.left === 'yes'", seconds=seconds)
            self.assertEqual(self.browser.js(lines), wanted, steps)


if __name__ == "__main__":
    sys.exit(h.main(__doc__))

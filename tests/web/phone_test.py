#!/usr/bin/env python3
"""The page on a phone and a tablet, in Chromium's mobile emulation (touch, a
device pixel ratio, no keyboard but the one the page gives).

Usage: phone_test.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]
"""
import json
import os
import sys
import time

import page_harness

# Width, height (CSS pixels, portrait) and device pixel ratio.
PHONES = [(360, 740, 3), (390, 844, 3), (412, 915, 2.625), (768, 1024, 2)]

SCREEN_BOX = """
const r = document.getElementById('screen').getBoundingClientRect();
const c = document.getElementById('screen');
const k = document.getElementById('keys').getBoundingClientRect();
return {left: r.left, top: r.top, width: r.width, height: r.height, backing: [c.width, c.height],
        keys: [k.left, k.top, k.right, k.bottom], shown: !document.getElementById('keys').hidden,
        smallest_key: Math.min(...Array.from(document.querySelectorAll('#keys button'), b => {
          const r = b.getBoundingClientRect(); return Math.min(r.width, r.height); })),
        viewport: [document.documentElement.clientWidth, innerHeight], ratio: devicePixelRatio};
"""

# The rows of the page's copy of the screen, as a screen reader has them.
ROWS = "Array.from(document.querySelectorAll('#reader > div'), d => d.textContent)"

# How far the picture shown is from the frame drawn by a box filter: each
# device pixel the mean of the frame's pixels under it. Returns the largest
# difference of a colour channel.
FROM_BOX_FILTER = """
const screen = document.getElementById('screen');
const w = screen.width, h = screen.height;
const shown = screen.getContext('2d').getImageData(0, 0, w, h).data;
const frame = Module.pisko.frame.getImageData(0, 0, 640, 400).data;
const sx = 640 / w, sy = 400 / h;
let most = 0;
for (let y = 0; y < h; ++y) {
  const y0 = y * sy, y1 = (y + 1) * sy;
  for (let x = 0; x < w; ++x) {
    const x0 = x * sx, x1 = (x + 1) * sx;
    const sum = [0, 0, 0];
    for (let fy = Math.floor(y0); fy < Math.min(y1, 400); ++fy) {
      const wy = Math.min(fy + 1, y1) - Math.max(fy, y0);
      for (let fx = Math.floor(x0); fx < Math.min(x1, 640); ++fx) {
        const wx = Math.min(fx + 1, x1) - Math.max(fx, x0), at = (fy * 640 + fx) * 4;
        for (let c = 0; c < 3; ++c) sum[c] += frame[at + c] * wx * wy;
      }
    }
    const at = (y * w + x) * 4;
    let worst = 0;
    for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(shown[at + c] - sum[c] / (sx * sy)));
    most = Math.max(most, worst);
  }
}
return {most: Math.round(most), size: [w, h]};
"""


# The red pixels of a picture's area as rows of 0 and 1, cut to where they
# are: of the 512-pixel icon, and of the menu bar's hot letter P (column 10
# of row 1) in the program's frame.
RED_SHAPES = """
const done = arguments[0];
function shape(data, width, x0, y0, w, h) {
  const rows = [];
  for (let y = y0; y < y0 + h; ++y) {
    let row = '';
    for (let x = x0; x < x0 + w; ++x) {
      const at = (y * width + x) * 4;
      row += data[at] === 0xAA && data[at + 1] === 0 && data[at + 2] === 0 ? '1' : '0';
    }
    rows.push(row);
  }
  while (rows.length && !rows[0].includes('1')) rows.shift();
  while (rows.length && !rows[rows.length - 1].includes('1')) rows.pop();
  const first = Math.min(...rows.map(r => r.indexOf('1')).filter(i => i >= 0));
  const last = Math.max(...rows.map(r => r.lastIndexOf('1')));
  return rows.map(r => r.slice(first, last + 1));
}
const img = new Image();
img.onload = () => {
  const c = document.createElement('canvas');
  c.width = img.width; c.height = img.height;
  const g = c.getContext('2d');
  g.drawImage(img, 0, 0);
  done({size: [img.width, img.height], icon: shape(g.getImageData(0, 0, img.width, img.height).data, img.width,
                                                   0, 0, img.width, img.height),
        letter: shape(Module.pisko.frame.getImageData(0, 0, 640, 400).data, 640, 72, 0, 8, 16)});
};
img.onerror = () => done(null);
img.src = 'icon-512.png';
"""


class Phone(page_harness.PageTest):
    def emulate(self, width, height, ratio, touch=True):
        d = self.browser.driver
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch})
        d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})

    def box(self):
        return self.browser.js(SCREEN_BOX)

    def tap(self, x, y):
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.browser.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap_cell(self, col, row):
        b = self.box()
        self.tap(b["left"] + (col - 0.5) * b["width"] / 80, b["top"] + (row - 0.5) * b["height"] / 25)

    def key_centre(self, name):
        """Where one of the PC keys under (or beside) the screen is."""
        return self.browser.js("const r = document.querySelector(`#keys [data-key='${arguments[0]}']`)"
                               ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]", name)

    def tap_key(self, name):
        self.tap(*self.key_centre(name))


    def commit(self, text):
        """Text the phone's keyboard commits."""
        self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": text})

    def compose(self, *stages):
        """A word composed as a phone's keyboard does, shown stage by stage
        and committed whole at the end."""
        for s in stages:
            self.browser.driver.execute_cdp_cmd("Input.imeSetComposition",
                                                {"text": s, "selectionStart": len(s), "selectionEnd": len(s)})
        self.commit(stages[-1])

    def soft_enter(self):
        for kind in ("keyDown", "keyUp"):
            self.browser.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})

    def rows(self):
        return self.browser.js("return " + ROWS)

    def wait_for_text(self, text):
        self.browser.wait_for(f"{ROWS}.some(r => r.includes({json.dumps(text)}))")

    def wait_for_change(self, rows):
        self.browser.wait_for(f"{ROWS}.join('\\n') !== {json.dumps(chr(10).join(rows))}")

    def open_phone(self, width=390, height=844, ratio=3, fragment="nocache"):
        self.emulate(width, height, ratio)
        self.browser.open(self.site.url + "#" + fragment)
        self.browser.wait_for("Module.pisko.running && Module.pisko.stored")

    def test_the_screen_fills_the_viewport_in_portrait_and_landscape(self):
        for w, h, ratio in PHONES:
            for width, height in ((w, h), (h, w)):
                with self.subTest(viewport=(width, height, ratio)):
                    self.emulate(width, height, ratio)
                    self.browser.open(self.site.url + "#nocache")
                    b = self.box()
                    # The side that limits it, at least 90 % filled; the
                    # screen and its keys inside the viewport, side by side.
                    self.assertGreaterEqual(max(b["width"] / width, b["height"] / height), 0.9, b)
                    self.assertLessEqual(b["left"] + b["width"], width + 0.01, b)
                    self.assertLessEqual(b["top"] + b["height"], height + 0.01, b)
                    self.assertTrue(b["shown"], "the PC keys show on a touch screen")
                    self.assertGreaterEqual(b["smallest_key"], 44, "large enough for a thumb")
                    kl, kt, kr, kb = b["keys"]
                    self.assertLessEqual(kr, width + 0.01, b)
                    self.assertLessEqual(kb, height + 0.01, b)
                    self.assertTrue(kt >= b["top"] + b["height"] or kl >= b["left"] + b["width"], b)
                    # The canvas holds the device pixels it covers: the browser scales nothing.
                    self.assertEqual(b["backing"], [round(b["width"] * ratio), round(b["height"] * ratio)], b)
        # Turned, the page follows without a reload; with the page's own
        # controls shown, the screen leaves them the room they take.
        self.emulate(390, 844, 3)
        self.browser.open(self.site.url + "#nocache")
        self.emulate(844, 390, 3)
        self.browser.wait_for("document.getElementById('screen').getBoundingClientRect().height > 350")
        self.tap_key("page")
        self.browser.wait_for("document.getElementById('take').getBoundingClientRect().bottom <= innerHeight"
                              " && document.getElementById('take').getBoundingClientRect().height > 0")
        self.assertGreater(self.box()["height"], 100)

    def test_whole_number_zooms_are_pixel_exact_and_others_sharp(self):
        # 640 CSS pixels at a ratio of 2: each frame pixel 2 x 2 device
        # pixels, exactly. 390 at 3 (1.83) and 412 at 2.625 (1.69): blown up
        # to 2 and brought down, which stays within 48 of a box filter in
        # every channel (41 seen); nearest-pixel scaling misses it by 109 to
        # 127 (uneven columns), plain smoothing by 58 to 90 (blurred edges).
        for (width, height, ratio), most in (((640, 900, 2), 0), ((390, 844, 3), 48), ((412, 915, 2.625), 48)):
            with self.subTest(viewport=(width, height, ratio)):
                self.emulate(width, height, ratio, touch=False)
                self.browser.open(self.site.url + "#nocache&keys=alt+a")
                self.browser.wait_for_script()
                result = self.browser.js(FROM_BOX_FILTER)
                self.assertLessEqual(result["most"], most, result)

    def test_a_drag_moves_the_pointer_and_neither_clicks_nor_scrolls(self):
        # The page made taller than the view: a finger going up the screen
        # would scroll it, were the screen the page's.
        self.open_phone(844, 390, 3)
        self.browser.js("document.body.style.paddingBottom = '1000px'")
        b = self.box()
        x = lambda col: b["left"] + (col - 0.5) * b["width"] / 80
        y = lambda row: b["top"] + (row - 0.5) * b["height"] / 25
        path = [(x(2 + 4 * i), y(20 - 2 * i)) for i in range(8)]  # to column 30, row 6
        d = self.browser.driver
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [
            {"x": path[0][0], "y": path[0][1]}]})
        for px, py in path[1:]:
            d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": px, "y": py}]})
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        # The pointer in Datoteke's columns highlights it; nothing opens it.
        self.wait_for_text(" [ ] Pisanje, snimanje, citanje i signalizacija poruka")
        self.assertFalse(any("Pisanje poruke" in r for r in self.rows()))
        self.assertEqual(self.browser.js("return scrollY"), 0)
        self.assertGreater(self.browser.js("return document.documentElement.scrollHeight"), 1000)

    def test_a_message_typed_with_the_soft_keyboard_alone_is_saved_as_the_terminal_writes_it(self):
        self.open_phone()
        self.tap_cell(30, 1)  # Datoteke
        self.wait_for_text("Pisanje")
        self.tap_key("enter")  # its first line: the editor
        self.wait_for_text("<Enter> za kraj unosenja poruke")
        self.tap_cell(40, 12)  # into the editor: the phone's keyboard rises
        self.assertEqual(self.browser.js("return document.activeElement.id"), "typing")
        self.commit("CQX")
        self.tap_key("bs")
        # A character the program does not take, composed and taken back,
        # takes nothing back from the message.
        self.compose(" ", " D", " D\U0001F600", " D", " DE")
        self.wait_for_text("CQ DE")
        self.soft_enter()
        self.tap_key("alt")
        self.commit("p")  # Alt+P: save
        self.commit("cq.msg")
        self.tap_key("enter")
        self.browser.wait_for("Array.from(document.getElementById('stored').options)"
                              ".some(o => o.text === 'cq.msg')")
        # The page's own controls, tucked away on a phone, shown by their key.
        self.tap_key("page")
        self.browser.wait_for("document.getElementById('stored').getBoundingClientRect().height > 0")
        self.browser.choose("stored", "cq.msg")
        self.browser.click("take")
        page_bytes = self.browser.downloaded("cq.msg")

        folder = os.path.join(self.work, "terminal")
        os.mkdir(folder)
        terminal = page_harness.terminal_session(page_harness.PISKO, folder,
                                                 [b"\x1bd", b"\r", b"CQ DE", b"\r", b"\x1bp", b"cq.msg\r"], "cq.msg")
        self.assertIsNotNone(terminal, "the terminal face saved no message")
        self.assertEqual(page_bytes, terminal)

    def test_the_hangman_is_played_to_the_end_by_taps_and_the_soft_keyboard(self):
        self.open_phone(360, 740, 3)
        self.tap_cell(50, 1)  # Quiz!!!
        self.wait_for_text("Spremni?")
        self.tap_cell(40, 12)
        self.commit("x")  # any key starts
        self.wait_for_text("<Enter> za izlazak.")
        # Each guess is taken before the next: a hit shows its letter, a miss
        # costs a life, until the game is won or lost.
        for letter in "etaoinshrdlucmfwypvbgkqjxz":
            before = self.rows()
            self.commit(letter)
            self.wait_for_change(before)
            if any("Jos jednom(d/n)?" in r for r in self.rows()):
                break
        self.wait_for_text("Jos jednom(d/n)?")
        self.commit("n")
        self.browser.wait_for(f"!{ROWS}.some(r => r.includes('Zivota'))")

    def test_the_ctrl_c_under_the_screen_is_the_break_clicked_with_a_mouse_too(self):
        self.open_phone()
        self.browser.click_at(*self.key_centre("brk"))
        self.wait_for_text("Za kaznu pricekaj 10 s.")

    def test_the_page_is_an_app_to_install_with_icons_in_the_programs_font(self):
        self.browser.open(self.site.url)
        d = self.browser.driver
        manifest = d.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest["errors"], [])
        app = json.loads(manifest["data"])
        self.assertEqual((app["short_name"], app["display"], app["start_url"]), ("Pisko", "standalone", "./"))
        self.assertEqual(sorted((i["sizes"], i["purpose"]) for i in app["icons"]),
                         [("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")])
        # Chromium would offer to install it, once its service worker runs.
        deadline = time.monotonic() + 30
        while True:
            errors = d.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
            if not errors or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        self.assertEqual(errors, [])
        # The icon's red P is the menu bar's, blown up by a whole number.
        shapes = self.browser.js_async(RED_SHAPES)
        self.assertEqual(shapes["size"], [512, 512])
        letter, icon = shapes["letter"], shapes["icon"]
        zoom = len(icon) // len(letter)
        self.assertGreater(zoom, 1)
        self.assertEqual(icon, ["".join(c * zoom for c in row) for row in letter for _ in range(zoom)])


if __name__ == "__main__":
    sys.exit(page_harness.main(__doc__))

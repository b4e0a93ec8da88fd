#!/usr/bin/env python3
"""The browser face's own tests: the page against the window face's pictures
and sound and the terminal face's files, in a real browser (page_harness).

Usage: browser_test.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]
"""
import array
import base64
import os
import sys
import tempfile
import time

import page_harness as h
from page_harness import COMPARE_PICTURES, RENDER_SOUND, letters, tones, wav_samples


class BrowserFace(h.PageTest):
    def test_chart_equals_the_window_face_pixel_for_pixel(self):
        steps = "alt+a"
        window = self.native_window(steps, os.path.join(self.work, "window"))
        # The page from the server, and the one-file page opened as a file.
        for url in (self.site.url + "index.html", "file://" + os.path.join(h.SITE, "pisko.html")):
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
        left, top, width, height = self.browser.js(
            "const r = document.getElementById('screen').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height]")
        self.assertEqual((width, height), (1280, 800))
        self.browser.click_at(int(left) + 88 * 2 + 1, int(top) + 216 * 2 + 1)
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

    def test_a_page_held_up_mid_letter_loses_no_tone_and_adds_none(self):
        # The page's thread held up for 1.5 s once the 0's first dash is
        # played: the sound runs dry and goes on where the page is back.
        # Every tone keeps its length (the one the sound stopped after at
        # most its closing ramp, 5 ms, shorter), and no stray piece of a ramp
        # sounds as a tone of its own; only the gap it ran dry in grows.
        folder = os.path.join(self.work, "window")
        wav = os.path.join(folder, "sound.wav")
        self.native_window("alt+a alt+0", folder, audio="wav:" + wav)
        want = tones(wav_samples(wav))
        self.browser.open(self.site.url + "#bare&autoplay&record&keys=alt+a")
        self.browser.wait_for_script()
        self.browser.js("""
            const p = Module.pisko, play = p.play;
            p.play = function (samples, start) {
              p.play = play;
              play(samples, start);
              setTimeout(() => { const end = performance.now() + 1500; while (performance.now() < end); });
            };""")
        self.browser.keys("alt+0")
        # A buffer a wait: a tone and the gap after it each, the letter's end.
        self.browser.wait_for(f"Module.pisko.recorded.length >= {2 * len(want) + 1}")
        played = self.browser.js("return Module.pisko.recorded.map(r => [r.start, r.samples.length])")
        self.assertTrue(any(b[0] > a[0] + a[1] for a, b in zip(played, played[1:])), f"never ran dry: {played}")
        rendered = array.array("h")
        rendered.frombytes(base64.b64decode(self.browser.js_async(RENDER_SOUND)))
        got = tones(rendered)
        self.assertEqual(len(got), len(want), got)
        for (a, b), (c, d) in zip(want, got):
            self.assertTrue(-1 <= (b - a) - (d - c) <= 240 + 1, f"{want} played as {got}")

    def test_keys_typed_during_a_sound_fill_the_pcs_buffer_of_fifteen(self):
        # Twenty Alt+E typed while the chart sounds 0: the 0, then fifteen E.
        self.browser.open(self.site.url + "#bare&autoplay&record&keys=alt+a")
        self.browser.wait_for_script()
        self.browser.keys("alt+0")
        self.browser.wait_for("Module.pisko.recorded.length > 0")
        self.browser.keys(*["alt+e"] * 20)
        # Until the page has played nothing new for a while.
        played, quiet_since = -1, time.monotonic()
        while time.monotonic() - quiet_since < 1.5:
            now = self.browser.js("return Module.pisko.recorded.length")
            if now != played:
                played, quiet_since = now, time.monotonic()
            time.sleep(0.1)
        rendered = array.array("h")
        rendered.frombytes(base64.b64decode(self.browser.js_async(RENDER_SOUND)))
        self.assertEqual("".join(name for name, _ in letters(tones(rendered), unit_samples=4800)), "0" + "E" * 15)

    def test_a_saved_parameter_is_there_after_a_reload(self):
        # Frequency 600 Hz, then leave and save the parameters.
        self.browser.open(self.site.url + "#keys=" + "alt+p enter 6 0 0 enter alt+k d d".replace(" ", "%20"))
        self.browser.wait_for("document.documentElement.dataset.left === 'yes'")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored")
        cfg = bytes(self.browser.js("return Array.from(Module.pisko.drive.read('/pisko/pisko.cfg'))")).decode()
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
        self.browser.choose("stored", name)
        self.browser.click("take")
        page_bytes = self.browser.downloaded(name)

        folder = os.path.join(self.work, "terminal")
        os.mkdir(folder)
        typed = b"CQ DE"
        terminal = h.terminal_session(h.PISKO, folder, [b"\x1bd", b"\r", typed, b"\r", b"\x1bp", name.encode() + b"\r"],
                                    name)
        self.assertIsNotNone(terminal, "the terminal face saved no message")
        self.assertEqual(page_bytes, terminal)
        self.assertEqual(page_bytes, typed + b"\0")

    def test_a_file_brought_in_is_stored_with_the_others(self):
        brought = os.path.join(self.work, "vjezba.txt")
        with open(brought, "wb") as f:
            f.write(b"PARIS\r\n")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored")
        self.browser.upload("bring", brought)
        self.browser.wait_for("Array.from(document.getElementById('stored').options).some(o => o.text === 'vjezba.txt')")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored")
        kept = self.browser.js("return Array.from(Module.pisko.drive.read('/pisko/vjezba.txt'))")
        self.assertEqual(bytes(kept), b"PARIS\r\n")

    def test_the_page_loads_and_runs_without_the_server_once_loaded(self):
        self.browser.open(self.site.url)
        self.browser.wait_for_worker()
        self.site.close()  # no network any more
        self.browser.open(self.site.url + "#bare&keys=alt+a")
        self.browser.wait_for_script()

    def test_ctrl_c_ends_with_the_farewell_and_a_way_to_start_again(self):
        # Typed on the page (the script's steps do not pass the page's keys).
        self.browser.open(self.site.url)
        self.browser.keys("ctrl+c")
        self.browser.wait_for("document.documentElement.dataset.left === 'yes'", seconds=40)
        farewell = self.browser.js("return document.getElementById('farewell-text').textContent")
        self.assertIn("Za kaznu pricekaj 10 s.", farewell)
        self.assertTrue(farewell.startswith("Iz programa se moze izaci") and farewell.endswith("Stay beautiful!"), farewell)
        self.browser.click("again")
        self.browser.wait_for("Module.pisko && Module.pisko.firstFrameMs >= 0 && !document.documentElement.dataset.left")
        self.assertEqual(self.browser.js("return location.hash"), "")

    def test_the_page_says_what_it_cannot_do(self):
        # The site's index.html opened as a file: where the browser lets it
        # load its program (Firefox) it runs; where not, the page says so
        # and links the page that opens alone.
        self.browser.goto("file://" + os.path.join(h.SITE, "index.html"))
        self.browser.wait_for("document.documentElement.dataset.status === 'cannot-load' ||"
                              " (window.Module && Module.pisko && Module.pisko.firstFrameMs >= 0)")
        if self.browser.js("return document.documentElement.dataset.status !== 'cannot-load'"):
            self.assertTrue(self.browser.js("return Module.pisko.running"))
            return
        hint = self.browser.js("return document.getElementById('hint').textContent")
        self.assertIn("ne moze ucitati program (pisko.wasm)", hint)
        self.assertEqual(self.browser.js("return document.querySelector('#hint a').getAttribute('href')"), "pisko.html")
        self.assertFalse(self.browser.js("return document.getElementById('hint').hidden"))
        self.assertTrue(self.browser.js("return document.getElementById('screen').hidden"))

    def test_the_page_says_when_the_browser_gives_it_no_sound(self):
        # Firefox with no sound server keeps the page's audio from running;
        # elsewhere, a browser without Web Audio. The hint says there is no
        # sound, and the program runs.
        if self.browser.name == "firefox":
            self.browser.close()
            self.browser = h.Browser(os.path.join(self.work, "silent"), self.downloads, sound=False)
            self.addCleanup(self.browser.close)
        else:
            self.browser.before_page("delete window.AudioContext; delete window.webkitAudioContext;")
        self.browser.open(self.site.url)
        self.browser.keys("alt+a")  # asks for the sound, and opens the chart
        self.browser.wait_for("document.getElementById('hint').textContent.startsWith('Ovaj preglednik ne daje zvuk')")
        hint = self.browser.js("return document.getElementById('hint').textContent")
        self.assertTrue(hint.startswith("Ovaj preglednik ne daje zvuk: Pisko radi bez zvuka. Izlaz: Alt+K"), hint)
        self.browser.wait_for("document.getElementById('reader').textContent.includes('Lista Morseovog koda')")


if __name__ == "__main__":
    sys.exit(h.main(__doc__))

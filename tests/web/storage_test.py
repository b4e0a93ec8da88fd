#!/usr/bin/env python3
"""The page's files, as a browser really keeps them: two tabs of one profile,
saves the storage refuses, saves anywhere on the drive, files brought in,
the back/forward cache, a new build of the page, leaving with work not
saved, and the browser's keeping of the files (page_harness).

Usage: storage_test.py SITE_DIR PISKO PISKO_WINDOW [unittest arguments]
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

import page_harness as h

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# Every file the browser's storage keeps, as {path: bytes}, read straight
# from IndexedDB.
READ_STORAGE = """
const done = arguments[0];
const open = indexedDB.open('/pisko');
open.onsuccess = () => {
  const db = open.result;
  if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done({}); }
  const t = db.transaction('FILE_DATA');
  const out = {};
  t.objectStore('FILE_DATA').openCursor().onsuccess = e => {
    const c = e.target.result;
    if (!c) return;
    if (c.value.contents) out[c.key] = Array.from(c.value.contents);
    c.continue();
  };
  t.oncomplete = () => { db.close(); done(out); };
};
open.onerror = () => done(null);
"""

# The storage refuses the next change, as a full disk would: the change's
# transaction is aborted once it has asked to write.
REFUSE_NEXT_CHANGE = """
window.refused = 0;
const put = IDBObjectStore.prototype.put;
IDBObjectStore.prototype.put = function () {
  IDBObjectStore.prototype.put = put;
  const request = put.apply(this, arguments);
  this.transaction.abort();
  ++window.refused;
  return request;
};
"""


def save_keys(text, name):
    """From the menu bar: a message typed and saved under name (the files
    menu's Alt+P, which opens the editor wherever the pointer stands)."""
    return ["alt+d", "alt+p", *text, "enter", "alt+p", *name, "enter"]


class Storage(h.PageTest):
    def stored(self):
        kept = self.browser.js_async(READ_STORAGE)
        return {path: bytes(data) for path, data in kept.items()}

    def in_memory(self, path):
        """The file as the program's memory holds it, or None."""
        data = self.browser.js("const d = Module.pisko.drive.read(arguments[0]); return d && Array.from(d);", path)
        return None if data is None else bytes(data)

    def until(self, what, check, seconds=60):
        deadline = time.monotonic() + seconds
        while not check():
            if time.monotonic() > deadline:
                raise AssertionError(f"never: {what}\n" + self.browser.console())
            time.sleep(0.05)

    def until_stored(self, path, contents):
        self.until(f"{path} stored", lambda: self.stored().get(path) == contents)

    def start(self, url=None):
        self.browser.open(url or self.site.url)
        self.browser.wait_for("Module.pisko.stored && Module.pisko.running")

    def test_two_tabs_each_save_their_own_file_and_see_the_others(self):
        b = self.browser
        self.start()
        first = b.tab()
        second = b.new_tab()
        self.start()
        # A file of each tab, then one file saved by both: the later wins, whole.
        for tab, text, name in ((first, "prvi", "prvi.msg"), (second, "drugi", "drugi.msg"),
                                (first, "aaaa", "isti.msg"), (second, "bb", "isti.msg")):
            b.to_tab(tab)
            b.keys(*save_keys(text, name), "escape")
            self.until_stored("/pisko/" + name, text.encode() + b"\0")
        self.assertEqual(self.stored(), {"/pisko/pisko.cfg": self.stored()["/pisko/pisko.cfg"],
                                         "/pisko/prvi.msg": b"prvi\0", "/pisko/drugi.msg": b"drugi\0",
                                         "/pisko/isti.msg": b"bb\0"})

        # The first tab lists the folder: drugi.msg is there; it loads it
        # (Citanje poruke, its name) and saves what it loaded as kopija.msg.
        b.to_tab(first)
        self.assertIsNone(self.in_memory("/pisko/drugi.msg"))
        b.keys("alt+d", "alt+c")
        self.until("the first tab's listing has drugi.msg", lambda: self.in_memory("/pisko/drugi.msg") == b"drugi\0")
        self.assertEqual(self.in_memory("/pisko/isti.msg"), b"bb\0")
        b.keys("enter", *"drugi.msg", "enter", "alt+p", *"kopija.msg", "enter")
        self.until_stored("/pisko/kopija.msg", b"drugi \0")  # the zero byte loads as a space

        # Both tabs loaded again see the same four messages.
        for tab in (first, second):
            b.to_tab(tab)
            self.start()
            self.assertEqual(sorted(b.js("return Module.pisko.drive.names('/pisko')")),
                             ["drugi.msg", "isti.msg", "kopija.msg", "pisko.cfg", "prvi.msg"])

    def test_what_earlier_builds_kept_is_found_and_a_record_of_no_bytes_left_out(self):
        b = self.browser
        self.start()
        # As emscripten's stored folder kept them: a folder's record, a file's
        # bytes; and a record whose contents are no bytes at all.
        b.js_async("""
const done = arguments[0], open = indexedDB.open('/pisko');
open.onsuccess = () => {
  const db = open.result, t = db.transaction('FILE_DATA', 'readwrite'), store = t.objectStore('FILE_DATA');
  store.put({timestamp: new Date(), mode: 0o40777}, '/stari');
  store.put({timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode('staro\\0')}, '/stari/s.msg');
  store.put({timestamp: new Date(), mode: 0o100644, contents: 'nije bajt'}, '/pisko/los.msg');
  t.oncomplete = () => { db.close(); done(); };
};
""")
        self.start()
        self.assertEqual(self.in_memory("/stari/s.msg"), b"staro\0")
        self.assertIsNone(self.in_memory("/pisko/los.msg"))
        self.assertIn("stari", b.js("return Module.pisko.drive.names('/')"))

    def test_a_refused_save_leaves_the_storage_and_the_memory_as_they_were(self):
        b = self.browser
        self.start()
        b.keys(*save_keys("star", "sos.msg"), "escape")
        self.until_stored("/pisko/sos.msg", b"star\0")
        # A new version of a stored file, and a new file: each refused.
        for name, before in (("sos.msg", b"star\0"), ("novi.msg", None)):
            b.js(REFUSE_NEXT_CHANGE)
            b.keys(*save_keys("novo", name))
            b.wait_for("window.refused === 1")
            b.wait_for("document.getElementById('file-note').textContent.includes('" + name + "')")
            b.keys("enter", "enter", "escape")  # the write fault's key, no other name, the box closed
            self.until(f"the memory holds {name} as stored", lambda: self.in_memory("/pisko/" + name) == before)
            self.assertEqual(self.stored().get("/pisko/" + name), before)
        # The next save that succeeds stores its own file and nothing else.
        b.keys(*save_keys("dalje", "dalje.msg"), "escape")
        self.until_stored("/pisko/dalje.msg", b"dalje\0")
        self.start()
        self.assertEqual(self.in_memory("/pisko/sos.msg"), b"star\0")
        self.assertIsNone(self.in_memory("/pisko/novi.msg"))
        self.assertNotIn("/pisko/novi.msg", self.stored())

    def test_a_save_anywhere_on_the_drive_is_kept(self):
        b = self.browser
        self.start()
        # The program's folder is \pisko; there is no \dev on the drive
        # (as there was on emscripten's): the open error, and nothing written.
        # The saves after it show that its keys were taken.
        b.keys(*save_keys("dev", "c:\\dev\\x.msg"), "enter", "enter", "escape")
        for name, path, text in (("c:\\abs.msg", "/abs.msg", "abs"), ("..\\up.msg", "/up.msg", "up")):
            b.keys(*save_keys(text, name), "escape")
            self.until_stored(path, text.encode() + b"\0")
        self.assertIsNone(self.in_memory("/dev/x.msg"))
        self.start()
        self.assertEqual(self.in_memory("/abs.msg"), b"abs\0")
        self.assertEqual(self.in_memory("/up.msg"), b"up\0")
        self.assertIsNone(self.in_memory("/dev/x.msg"))
        self.assertEqual(sorted(n for n in self.stored() if not n.startswith("/pisko/")), ["/abs.msg", "/up.msg"])
        self.assertEqual(b.js("return Array.from(document.getElementById('stored').options).map(o => o.text)"),
                         ["pisko.cfg", "\\abs.msg", "\\up.msg"])

    def test_a_file_brought_in_is_kept_under_a_name_the_program_can_load_or_not_at_all(self):
        b = self.browser
        self.start()
        cases = (
            # (the file's name, kept as, what the page says)
            ("vjezba.txt", "vjezba.txt", "Donesena je datoteka vjezba.txt."),
            ("Vježba za početnike.txt", "Vjezba za.txt",
             "Datoteka Vježba za početnike.txt donesena je pod imenom Vjezba za.txt, koje se u Pisku moze upisati."),
            ("my_file-2.msg", "myfile2.msg", "pod imenom myfile2.msg,"),
            ("đak.txt", "dak.txt", "pod imenom dak.txt,"),
            (".skriven", "skriven", "pod imenom skriven,"),
        )
        for given, kept, said in cases:
            path = os.path.join(self.work, given)
            with open(path, "wb") as f:
                f.write(b"PARIS\r\n")
            b.upload("bring", path)
            b.wait_for(f"document.getElementById('file-note').textContent.includes({json.dumps(said)})")
            self.until_stored("/pisko/" + kept, b"PARIS\r\n")
        # Refused by the storage: the page says so, and nothing of it is kept.
        path = os.path.join(self.work, "odbijena.txt")
        with open(path, "wb") as f:
            f.write(b"CQ")
        b.js(REFUSE_NEXT_CHANGE)
        b.upload("bring", path)
        b.wait_for("document.getElementById('file-note').textContent.includes('nista od nje nije sacuvano')")
        self.start()
        self.assertNotIn("/pisko/odbijena.txt", self.stored())
        self.assertIsNone(self.in_memory("/pisko/odbijena.txt"))
        for _, kept, _ in cases:
            self.assertEqual(self.in_memory("/pisko/" + kept), b"PARIS\r\n", kept)

    def test_sound_comes_back_with_the_page_from_the_back_forward_cache(self):
        # Left on a first visit, while its service worker is being installed,
        # and while away another tab saves a file: none of that keeps the
        # page out of the cache.
        b = self.browser
        b.open(self.site.url + "#autoplay&record&keys=alt+a")
        b.wait_for_script()
        left = b.tab()
        b.js("window.leftAt = Date.now()")
        b.leave_for(self.site.url + "sw.js")  # another page
        b.new_tab()
        self.start()
        b.keys(*save_keys("cq", "cq.msg"))
        self.until_stored("/pisko/cq.msg", b"cq\0")
        b.to_tab(left)
        b.back()
        b.wait_for("typeof Module !== 'undefined' && Module.pisko && Module.pisko.running")
        self.assertTrue(b.js("return !!window.leftAt"), "loaded anew instead of from the back/forward cache")
        b.wait_for("Array.from(document.getElementById('stored').options).some(o => o.text === 'cq.msg')")
        played = b.js("return Module.pisko.recorded.length")
        b.keys("alt+e")  # the chart sounds E
        b.wait_for(f"Module.pisko.recorded.length > {played}")
        self.assertEqual(b.js("return Module.pisko.audio.state"), "running")

    def rebuild(self, root, name, wasm=None):
        """The page in root as another build: its index.html marked with
        name, its service worker written for it; then, when given, a
        pisko.wasm of another build in its place."""
        index = os.path.join(root, "index.html")
        with open(index, encoding="utf-8") as f:
            page = re.sub(r'<meta name="test-build"[^>]*>', "", f.read())
        with open(index, "w", encoding="utf-8") as f:
            f.write(page.replace("<head>", f'<head><meta name="test-build" content="{name}">', 1))
        subprocess.run([shutil.which("cmake"), f"-DTEMPLATE={SOURCE}/src/platform/web/page/sw.js", f"-DSITE={root}",
                        "-P", f"{SOURCE}/cmake/web_sw.cmake"], check=True)
        if wasm is not None:
            with open(os.path.join(root, "pisko.wasm"), "ab") as f:
                f.write(wasm)
        # Dated apart, so a server that dates files to the second never
        # answers the browser's question for a newer worker "not modified".
        self.builds = getattr(self, "builds", 0) + 1
        for name in os.listdir(root):
            os.utime(os.path.join(root, name), (time.time() + 100 * self.builds,) * 2)
        with open(os.path.join(root, "sw.js"), encoding="utf-8") as f:
            return re.search(r"var BUILD = '([0-9a-f]+)'", f.read()).group(1)

    def test_a_new_build_is_taken_whole_or_not_at_all(self):
        root = os.path.join(self.work, "site")
        shutil.copytree(h.SITE, root)
        site = h.Site(root)
        self.addCleanup(site.close)
        b = self.browser
        caches = lambda: b.js_async("caches.keys().then(arguments[0])")  # noqa: E731
        shown = "(document.querySelector('meta[name=test-build]') || {}).content"

        one = self.rebuild(root, "one")
        b.open(site.url)
        b.wait_for_worker()
        self.until("the first build's cache alone", lambda: caches() == [f"pisko {one} {site.url}"])

        # The next start is served by the first build; the second, held
        # whole, takes over the page, which starts again from it.
        two = self.rebuild(root, "two")
        b.open(site.url)
        b.wait_for(f"{shown} === 'two' && Module.pisko && Module.pisko.running")
        self.until("the second build's cache alone", lambda: caches() == [f"pisko {two} {site.url}"])

        # A server halfway through an update: the third build's worker with
        # another build's pisko.wasm. The worker is not taken; the page runs
        # the second build whole.
        self.rebuild(root, "three", wasm=b"\0")
        b.open(site.url)
        outcome = b.js_async("""
const done = arguments[0];
navigator.serviceWorker.getRegistration().then(r => {
  const watch = w => ['installed', 'activated', 'redundant'].includes(w.state) ? done(w.state) :
      w.addEventListener('statechange', () => watch(w));
  r.addEventListener('updatefound', () => watch(r.installing));
  if (r.installing) watch(r.installing);
  else r.update().catch(e => done('no update: ' + e));
});""")
        self.assertEqual(outcome, "redundant")
        self.assertEqual(b.js(f"return {shown}"), "two")
        self.assertEqual(caches(), [f"pisko {two} {site.url}"])

    def test_leaving_asks_only_while_work_is_not_saved(self):
        b = self.browser
        cases = (
            # (what is typed from the menu bar, whether the browser asks before the page goes)
            ("nothing", ["alt+a"], False),
            ("a message being typed", ["alt+d", "enter", "c", "q"], True),
            ("a message typed, its box closed", ["alt+d", "enter", "c", "q", "enter", "escape"], True),
            ("a message saved", save_keys("cq", "cq.msg") + ["escape"], False),
            ("the frequency changed", ["alt+p", "enter", "6", "0", "0", "enter", "escape"], True),
        )
        for name, keys, asks in cases:
            self.start()
            b.keys(*keys)
            # Whether the real unload, at the reload below, was held for a question.
            b.js("addEventListener('beforeunload', e => sessionStorage.setItem('asked', e.defaultPrevented))")
            if name == "a message saved":
                self.until_stored("/pisko/cq.msg", b"cq\0")
            b.wait_for("Module._pisko_web_work_unsaved() === " + ("1" if asks else "0"))
            b.reload()
            b.wait_for("Module.pisko && Module.pisko.running")
            self.assertEqual(b.js("return sessionStorage.getItem('asked')"), "true" if asks else "false", name)

    def test_the_first_save_asks_to_keep_the_files_and_the_page_says_what_the_browser_answered(self):
        b = self.browser
        self.start()
        # The browser's answers, and a browser that cannot be asked (None).
        can_ask = b.js("return !!(navigator.storage && navigator.storage.persist)")
        for answer in (False, True) if can_ask else (None,):
            self.start()
            if can_ask:
                b.js("window.asked = 0; const answer = arguments[0];"
                     "navigator.storage.persist = () => { ++window.asked; return Promise.resolve(answer); }", answer)
                self.assertEqual(b.js("return window.asked"), 0, "nothing is asked before a save")
            for n in (1, 2):
                b.keys(*save_keys("cq", f"cq{n}.msg"), "escape")
                self.until_stored(f"/pisko/cq{n}.msg", b"cq\0")
            if can_ask:
                self.assertEqual(b.js("return window.asked"), 1)
            said = "" if answer else \
                "Preglednik cuva ove datoteke samo dok mu ne zatreba mjesto: one koje zelite zadrzati preuzmite."
            b.wait_for("(n => (n.hidden ? '' : n.textContent))(document.getElementById('kept-note')) === " +
                       json.dumps(said))


if __name__ == "__main__":
    sys.exit(h.main(__doc__))

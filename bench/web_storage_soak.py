#!/usr/bin/env python3
"""Soak of the page's files: random saves (some of them refused by the
storage), reloads, listings and loads in two tabs of one browser profile
(PISKO_BROWSER's browser, Chromium unless it names another), each checked
against a model of the folder.

Usage: web_storage_soak.py SITE_DIR [STEPS] [SEED]

After every step: what the program said (saved, or the write fault) is what
the storage did; the storage holds exactly the model; a tab's program sees
the model whenever it lists the folder, loads a file or starts. Prints the
steps of each kind, the mismatches (0 when all is well) and the time taken.
"""
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_harness  # noqa: E402  (the tests' browser and server)
import storage_test  # noqa: E402  (its storage reader and refusal)

NAMES = ["a.msg", "b.msg", "c.msg", "d.msg"]
ROWS = "Array.from(document.querySelectorAll('#reader > div'), d => d.textContent)"
PROMPT = "Unesite ime datoteke:"
WRITE_FAULT = "'Write fault!'"


def answer(row):
    """What the name box's row says of a save: refused, saved (the box gone), or nothing yet."""
    return "refused" if WRITE_FAULT in row else "saved" if PROMPT not in row else None


class Soak:
    def __init__(self, site_dir, seed):
        self.work = tempfile.mkdtemp(prefix="pisko-soak-")
        self.site = page_harness.Site(site_dir)
        self.browser = page_harness.Browser(os.path.join(self.work, "profile"), self.work)
        self.random = random.Random(seed)
        self.model = {}  # path -> bytes: what the storage must hold
        self.counts = {"save": 0, "refused": 0, "reload": 0, "list": 0, "load": 0}
        self.mismatches = []

    def row(self, n):
        return self.browser.js(f"return {ROWS}[{n - 1}]")

    def until(self, what, check, seconds=60):
        deadline = time.monotonic() + seconds
        while True:
            got = check()
            if got:
                return got
            if time.monotonic() > deadline:
                screen = "\n".join(self.browser.js(f"return {ROWS}"))
                raise AssertionError(f"never: {what}\n{screen}\n" + self.browser.console())
            time.sleep(0.02)

    def stored(self):
        kept = self.browser.js_async(storage_test.READ_STORAGE)
        return {path: bytes(data) for path, data in kept.items() if path != "/pisko/pisko.cfg"}

    def memory(self):
        """The program's folder as this tab's memory holds it (messages only)."""
        return {"/pisko/" + n: bytes(self.browser.js("return Array.from(Module.pisko.drive.read(arguments[0]))",
                                                  "/pisko/" + n))
                for n in self.browser.js("return Module.pisko.drive.names('/pisko')") if n.endswith(".msg")}

    def check(self, step, what, got, wanted):
        if got != wanted:
            self.mismatches.append(f"step {step}: {what}: {got!r} != {wanted!r}")

    def start(self):
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.pisko.stored && Module.pisko.running")

    def save(self, step):
        b = self.browser
        name = self.random.choice(NAMES)
        text = "".join(self.random.choice("abcdefgh") for _ in range(self.random.randint(1, 8)))
        refuse = self.random.random() < 0.25
        if refuse:
            b.js(storage_test.REFUSE_NEXT_CHANGE)
        keys = storage_test.save_keys(text, name)
        b.keys(*keys[:-1])
        self.until("the name typed", lambda: PROMPT + " " + name in self.row(21))
        b.keys(keys[-1])
        # What the program says: the write fault in the name box, or the box closed.
        said = self.until("the save answered", lambda: answer(self.row(21)))
        self.check(step, f"the program's answer to {name}", said, "refused" if refuse else "saved")
        if said == "refused":
            self.counts["refused"] += 1
            b.keys("enter")
            self.until("the name asked again", lambda: PROMPT in self.row(21) and WRITE_FAULT not in self.row(21))
            b.keys("enter", "escape")
            self.check(step, "memory after the refusal", self.memory().get("/pisko/" + name),
                       self.model.get("/pisko/" + name))
        else:
            self.counts["save"] += 1
            self.model["/pisko/" + name] = text.encode() + b"\0"
            b.keys("escape")
        self.until("the message box closed", lambda: "Pohrani" not in self.row(15))

    def listing(self, step):
        self.counts["list"] += 1
        self.browser.keys("alt+d", "alt+c")
        self.until("the file browser", lambda: "Popis datoteka" in self.row(4))
        self.check(step, "memory at a listing", self.memory(), self.model)
        self.browser.keys("escape")
        self.until("the menu bar", lambda: "Popis datoteka" not in self.row(4))

    def load(self, step):
        if not self.model:
            return
        self.counts["load"] += 1
        path = self.random.choice(sorted(self.model))
        self.browser.keys("alt+d", "alt+c", "enter", *os.path.basename(path), "enter")
        self.until("the message box", lambda: "Signaliziraj" in self.row(15))
        shown = self.row(5)[8:71].rstrip()
        self.check(step, f"{path} as loaded", shown, self.model[path][:-1].decode())
        self.browser.keys("escape")
        self.until("the menu bar", lambda: "Signaliziraj" not in self.row(15))

    def run(self, steps):
        b = self.browser
        self.start()
        tabs = [b.tab(), b.new_tab()]
        self.start()
        began = time.monotonic()
        for step in range(steps):
            b.to_tab(self.random.choice(tabs))
            roll = self.random.random()
            if roll < 0.55:
                self.save(step)
            elif roll < 0.7:
                self.counts["reload"] += 1
                self.start()
                self.check(step, "memory after a reload", self.memory(), self.model)
            elif roll < 0.85:
                self.listing(step)
            else:
                self.load(step)
            self.check(step, "storage", self.stored(), self.model)
        return time.monotonic() - began

    def close(self):
        self.browser.close()
        self.site.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 26
    reason = page_harness.why_not_runnable(sys.argv[1])
    if reason:
        print(f"web storage soak: skipped: {reason}")
        return 0
    soak = Soak(sys.argv[1], seed)
    try:
        seconds = soak.run(steps)
    finally:
        soak.close()
    c = soak.counts
    print(f"web storage soak: {steps} steps in two tabs (seed {seed}): {c['save']} saves, {c['refused']} refused, "
          f"{c['reload']} reloads, {c['list']} listings, {c['load']} loads; "
          f"{len(soak.mismatches)} mismatches; {seconds:.0f} s")
    for m in soak.mismatches[:20]:
        print("  " + m)
    return 1 if soak.mismatches else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that the folders of src/ form layers.

Reads every #include "..." that names a file under the source root, draws the
graph between folders (the backends of platform/ and the screens of screens/
count as folders of their own) and fails when
  - two or more folders include each other, directly or round a loop, or
  - a folder includes one that the layer table below does not allow it.

Only main/, which wires the real devices, reaches the backends of platform/;
app/ and everything below it know the devices by their interfaces alone.
It also fails when a class of platform/ that implements a device interface
(a class of devices/) is not final: a backend is the end of its line.

Usage: check_layers.py [SOURCE_ROOT]   (default: src)
"""
import os
import re
import sys

# The layers from the bottom up, and what each may include besides itself.
# "screens/*" and "platform/*" stand for every screen and every backend; a
# screen never includes another screen, nor a backend another backend.
# posix_signals, posix_io, text_mode and synth are not backends but what several
# of them share (signals; descriptors and the one safe open of a file written;
# the text screen drawn in pixels; the keying made samples).
LOW = ["base", "devices", "model", "ui", "signal"]
ALLOWED = {
    "base": [],
    "devices": ["base"],
    "model": ["base", "devices"],
    "ui": ["base", "devices", "model"],
    "signal": ["base", "devices", "model", "ui"],
    "screens/common": LOW,
    "screens/*": LOW + ["screens/common"],
    "app": LOW + ["screens/common", "screens/*"],  # the state table and start-up; no backend
    "platform/posix_signals": ["base", "devices"],
    "platform/posix_io": ["base", "devices"],
    "platform/text_mode": ["base", "devices"],
    "platform/synth": ["base", "devices"],
    "platform/*": ["base", "devices", "platform/posix_signals", "platform/posix_io", "platform/text_mode",
                    "platform/synth"],
    "main": None,  # the top: everything, the backends included
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
CLASS = re.compile(r"^\s*(?:class|struct)\s+(\w+)(\s+final)?\s*:([^{;]*)\{", re.MULTILINE)


def folder_of(rel_path):
    parts = rel_path.split("/")
    if parts[0] in ("platform", "screens") and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def rule_for(folder):
    if folder in ALLOWED:
        return folder
    top = folder.split("/")[0]
    if top + "/*" in ALLOWED and "/" in folder:
        return top + "/*"
    return None


def may_include(allowed, target):
    if target in allowed:
        return True
    top = target.split("/")[0]
    return "/" in target and top + "/*" in allowed


def include_graph(root):
    edges = {}  # folder -> {included folder: first file that includes it}
    for directory, _, files in os.walk(root):
        for name in sorted(files):
            path = os.path.join(directory, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            source = folder_of(rel)
            edges.setdefault(source, {})
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                if not os.path.isfile(os.path.join(root, included)):
                    continue  # a system or third-party header
                target = folder_of(included)
                if target != source:
                    edges[source].setdefault(target, rel + " -> " + included)
    return edges


def sources_under(root, folder):
    for directory, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                yield os.path.relpath(path, root).replace(os.sep, "/"), f.read()


def open_backends(root):
    """The backends of platform/ that implement a device interface and are not final."""
    interfaces = {m.group(1) for _, text in sources_under(root, "devices")
                  for m in re.finditer(r"^\s*(?:class|struct)\s+(\w+)", text, re.MULTILINE)}
    faults = []
    for rel, text in sources_under(root, "platform"):
        for name, final, bases in CLASS.findall(text):
            implemented = set(re.findall(r"\w+", bases)) & interfaces
            if implemented and not final:
                faults.append(f"{rel}: {name} implements {', '.join(sorted(implemented))} and is not final")
    return faults


def find_loop(edges):
    """One loop of folders, as a list that starts and ends with the same one, or None."""
    state = {}  # folder -> 1 on the path being walked, 2 done
    path = []

    def walk(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                loop = walk(nxt)
                if loop:
                    return loop
        path.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            loop = walk(node)
            if loop:
                return loop
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "src"
    edges = include_graph(root)
    faults = []
    loop = find_loop(edges)
    if loop:
        steps = [f"  {a} -> {b}  ({edges[a][b]})" for a, b in zip(loop, loop[1:])]
        faults.append("folders include each other:\n" + "\n".join(steps))
    for source in sorted(edges):
        rule = rule_for(source)
        if rule is None:
            faults.append(f"{source}: a folder the layer table does not name")
            continue
        allowed = ALLOWED[rule]
        if allowed is None:
            continue
        for target in sorted(edges[source]):
            if not may_include(allowed, target):
                faults.append(f"{source} may not include {target}  ({edges[source][target]})")
    faults += open_backends(root)
    for source in sorted(edges):
        if edges[source]:
            print(f"{source} -> {', '.join(sorted(edges[source]))}")
    if faults:
        print("\n".join(["", "Layer faults:"] + faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that the engine's includes run one way, from higher layers down.

The layer order is stated once, in the first table under "## Layout" in
docs/design.md: one folder a row, lowest layer first. A source file belongs
to the longest folder of the table that holds it; it may include headers of
its own layer and of earlier rows, and public headers (include/), never a
header of a later row nor one outside the table. The separate library `filter/`
includes nothing of the engine and the engine nothing of it. Folders of the
table that do not exist yet are passed over.

Usage: check_layers.py [ROOT]   (default: the repository holding this file)
Prints one line per broken include, "file: includes "header" (layer a of
layer b)", and exits 1 when there is any, 0 otherwise.
"""

import os
import re
import sys

SEPARATE = ("filter",)
SOURCE_SUFFIXES = (".h", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|")


def read_layers(design):
    """The folders of the Layout table, lowest first."""
    layers = []
    in_layout = False
    in_table = False
    with open(design, encoding="utf-8") as text:
        for line in text:
            if line.startswith("## "):
                if in_layout:
                    break
                in_layout = line.strip() == "## Layout"
                continue
            if not in_layout:
                continue
            if line.startswith("|"):
                in_table = True
                row = ROW.match(line)
                if row:
                    layers.append(row.group(1).strip().rstrip("/"))
            elif in_table:
                break
    return layers


def folder_of(path, folders):
    """The longest folder of `folders` that holds `path`, or None."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def sources_under(root, folder):
    for top, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")


def resolve(root, source, header):
    """The header's path from the root; None for a public header."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), header)).replace(os.sep, "/")
    if "/" not in header and os.path.exists(os.path.join(root, beside)):
        return beside
    if os.path.exists(os.path.join(root, "include", header)):
        return None
    path = os.path.normpath(header).replace(os.sep, "/")
    return None if path.startswith("include/") else path


def check(root):
    design = os.path.join(root, "docs", "design.md")
    layers = read_layers(design) if os.path.isfile(design) else []
    if not layers:
        return ["%s: no Layout table found" % design]
    rank = {folder: i for i, folder in enumerate(layers)}
    problems = []
    tops = sorted({layer.split("/")[0] for layer in layers})
    for top in tops + list(SEPARATE):
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for source in sources_under(root, top):
            separate = top in SEPARATE
            own = None if separate else folder_of(source, layers)
            if not separate and own is None:
                problems.append("%s: lies in no layer of the Layout table" % source)
                continue
            with open(os.path.join(root, source), encoding="latin-1") as text:
                for line in text:
                    found = INCLUDE.match(line)
                    if not found:
                        continue
                    header = resolve(root, source, found.group(1))
                    if header is None:
                        continue
                    if separate:
                        if folder_of(header, layers) is not None:
                            problems.append('%s: includes "%s" (the filter library includes '
                                            "nothing of the engine)" % (source, found.group(1)))
                        continue
                    target = folder_of(header, layers)
                    if target is None:
                        problems.append('%s: includes "%s", outside the engine\'s layers'
                                        % (source, found.group(1)))
                    elif rank[target] > rank[own]:
                        problems.append('%s: includes "%s" (layer %s above layer %s)'
                                        % (source, found.group(1), target, own))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

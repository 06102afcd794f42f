#!/usr/bin/env python3
"""Writes Word for Windows fixtures from the format's layout:
winword1.doc (generation 1, plain text), winword2-fast.doc (generation 2,
fast-saved), winword6-fast.doc (a compound file whose "WordDocument"
stream is a fast-saved generation 6 document), winword97.doc
("WordDocument" and "1Table", generation 8) and winword97-0table.doc (the
same document whose header names "1Table" but whose file holds only
"0Table"). The compound files are packed by `gsf createole` (libgsf-bin).

The header (512 bytes, little-endian): the identifier at 0 (9B A5, DB A5,
DC A5, EC A5), flags at 0x0A (bit 2 fast-saved) and 0x0B (bit 1:
"1Table"), the first and end text offsets at 0x18 and 0x1C, and the piece
table's offset and length (0x11E/0x122 16-bit for generation 2, 0x160/0x164
for 6, 0x1A2/0x1A6 for 8, in the table stream). The piece table is a
skipped record (type 1, 16-bit length, bytes), then type 2, its size, n + 1
character positions and n descriptors (2 bytes, 32-bit offset, 2 bytes).
The pieces are stored in the file last first, so the file order is not the
character order. In generation 8 a piece holds UTF-16 unless bit 30 of its
offset is set (single bytes at half the offset).

Run from this folder: python3 gen_winword.py
"""
import os
import struct
import subprocess
import tempfile

IDENT = {1: 0xA59B, 2: 0xA5DB, 6: 0xA5DC, 8: 0xA5EC}
TABLE_FIELD = {1: 0x112, 2: 0x11E, 6: 0x160, 8: 0x1A2}


def header(generation, flags=0, flags2=0):
    h = bytearray(512)
    struct.pack_into("<HBB", h, 0, IDENT[generation], 0, 0)
    h[0x0A] = flags
    h[0x0B] = flags2
    return h


def plain(generation, text):
    h = header(generation)
    struct.pack_into("<ii", h, 0x18, 512, 512 + len(text))
    return bytes(h) + text


def fast(generation, pieces):
    """pieces: (bytes, two_byte) in character order; returns (main, table)."""
    main = header(generation, 0x04 if generation < 8 else 0, 0x02)
    main += b"\0" * (0x600 - len(main))
    raw = [0] * len(pieces)
    for k in reversed(range(len(pieces))):
        data, two = pieces[k]
        at = len(main)
        main += data + b"\0" * 16
        raw[k] = at if (two or generation < 8) else (at * 2) | 0x40000000
    cps = [0]
    for data, two in pieces:
        cps.append(cps[-1] + (len(data) // 2 if two else len(data)))
    n = len(pieces)
    size = 12 * n + 4
    table = b"\x01" + struct.pack("<H", 3) + b"abc" + b"\x02"
    table += struct.pack("<H" if generation < 6 else "<I", size)
    table += b"".join(struct.pack("<i", cp) for cp in cps)
    table += b"".join(struct.pack("<HIH", 0, r, 0) for r in raw)
    field = TABLE_FIELD[generation]
    width = "<iH" if generation < 6 else "<ii"
    if generation < 8:
        at = len(main)
        main += table
        struct.pack_into(width, main, field, at, len(table))
        return bytes(main), None
    struct.pack_into(width, main, field, 0, len(table))
    return bytes(main), table


def createole(path, streams):
    with tempfile.TemporaryDirectory() as folder:
        names = []
        for name, data in streams:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            names.append(name)
        target = os.path.abspath(path)
        if os.path.exists(target):
            os.remove(target)
        subprocess.run(["gsf", "createole", target] + names, cwd=folder, check=True)


def u16(text):
    return text.encode("utf-16-le")


with open("winword1.doc", "wb") as f:
    f.write(plain(1, b"Word one plain document.\rSecond paragraph.\r"))

main, _ = fast(2, [(b"Word two fast ", False), (b"saved pieces in ", False),
                   (b"character order.\r", False)])
with open("winword2-fast.doc", "wb") as f:
    f.write(main)

main, _ = fast(6, [(b"Word six fast ", False), (b"saved pieces in ", False),
                   (b"character order.\r", False)])
createole("winword6-fast.doc", [("WordDocument", main)])

pieces = [
    (u16("Word ninety seven caf\u00e9 en\u2013dash.\r"), True),
    (u16("See \x13 HYPERLINK \"http://example.org/\" \x14linked words\x15.\r"
         "\x13 TITLE \x14The heading\x15\r"
         "Cell one\x07" "Cell two\x07\x07\r"), True),
    (b"Single bytes end.\r", False),
]
main, table = fast(8, pieces)
createole("winword97.doc", [("WordDocument", main), ("1Table", table)])
createole("winword97-0table.doc", [("WordDocument", main), ("0Table", table)])

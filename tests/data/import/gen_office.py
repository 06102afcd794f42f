#!/usr/bin/env python3
"""Writes the hand-made Excel and PowerPoint streams of the office tests.

Bare streams (no compound file around them), laid out from the published
BIFF and PowerPoint 97 record formats:

- biff8-mends.biff: a BIFF8 workbook stream (BOF version 0x0600): an SST of
  four strings split over two CONTINUE records -- a UTF-16 string with a
  formatting run count and an extension block, split inside its characters
  (the CONTINUE starts with an option byte and goes on compressed), and a
  string that begins a CONTINUE of its own (no option byte); LabelSST cells
  for them; a BIFF8 Label in UTF-16 (U+00E9, U+20AC, U+4E00); a formula
  (0x0006) with the cached number 65, one with TRUE and one with a string
  result followed by its STRING record; a record of 9000 bytes whose data
  looks like a Label record "Hidden", then a Number.
- biff5-cells.biff: a BIFF5 workbook stream (BOF version 0x0500): a Header,
  Labels in Windows-1252, an RK, a MULRK of 1, 2.5 and 3, a formula
  (0x0006) with 12.5 and one stored as 0x0406 with 7.
- biff8-encrypted.biff: BOF, FILEPASS, then an SST and a LabelSST.
- ppt-twoedits.ppt: a PowerPoint Document stream saved twice: the second
  edit writes slide 2 again ("Newer slide" and 3000 characters of UTF-16
  text ending in "Omega") and its persist directory names only that slide;
  the document container (first edit) holds a SlideListWithText with the
  title "Outline title".
- ppt-loop.ppt: the same two edits, but the first edit's previous-edit
  offset names the second, so the chain of edits loops.

Run: python3 gen_office.py (writes beside it).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def rec(rtype, data):
    return struct.pack('<HH', rtype, len(data)) + data


def bof(version):
    return rec(0x0809, struct.pack('<HHHH', version, 0x0005, 0, 0) + b'\0' * (8 if version >= 0x600 else 0))


def cell(row, col):
    return struct.pack('<HHH', row, col, 15)


def biff8_mends():
    s = bof(0x0600)
    # SST: total 6, unique 4.
    body = struct.pack('<II', 6, 4)
    body += struct.pack('<HB', 5, 0) + b'Alpha'
    # UTF-16 "Beta\u00e9Gamma" with 2 runs and a 3-byte extension, split
    # after "Beta" (8 bytes of characters).
    text2 = 'Beta\u00e9Gamma'
    first = text2[:4].encode('utf-16-le')
    rest = text2[4:].encode('latin-1')           # compressed in the CONTINUE
    body += struct.pack('<HBHI', len(text2), 0x0D, 2, 3) + first
    cont1 = bytes([0x00]) + rest + struct.pack('<HHHH', 0, 1, 3, 2) + b'xyz'
    cont1 += struct.pack('<HB', 5, 0) + b'Delta'
    cont2 = struct.pack('<HB', 7, 0) + b'Epsilon'   # starts a CONTINUE: no option byte
    s += rec(0x00FC, body) + rec(0x003C, cont1) + rec(0x003C, cont2)
    for i in range(4):
        s += rec(0x00FD, cell(0, i) + struct.pack('<I', i))
    label = 'Caf\u00e9 \u20ac \u4e00x'
    s += rec(0x0204, cell(1, 0) + struct.pack('<HB', len(label), 1) + label.encode('utf-16-le'))
    fmla = cell(2, 0) + struct.pack('<d', 65.0) + struct.pack('<HI', 0, 0) + b'\x03\x00\x1e\x41\x00'
    s += rec(0x0006, fmla)
    s += rec(0x0006, cell(2, 1) + bytes([1, 0, 1, 0, 0, 0, 0xFF, 0xFF]) + struct.pack('<HI', 0, 0))
    s += rec(0x0006, cell(2, 2) + bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]) + struct.pack('<HI', 0, 0))
    s += rec(0x0207, struct.pack('<HB', 6, 0) + b'Result')
    hidden = rec(0x0204, cell(3, 0) + struct.pack('<HB', 6, 0) + b'Hidden')
    s += rec(0x00EC, (hidden * 1000)[:9000])
    s += rec(0x0203, cell(4, 0) + struct.pack('<d', 3.25))
    s += rec(0x000A, b'')
    return s


def biff5_cells():
    s = bof(0x0500)
    s += rec(0x0014, bytes([6]) + b'Top &P')
    s += rec(0x0204, cell(0, 0) + struct.pack('<H', 6) + 'Caf\xe9 \x80'.encode('latin-1'))
    s += rec(0x027E, cell(0, 1) + struct.pack('<I', 11))
    s += rec(0x00BD, struct.pack('<HH', 1, 0)
             + struct.pack('<HI', 15, (1 << 2) | 2)
             + struct.pack('<HI', 15, 250 << 2 | 3)
             + struct.pack('<HI', 15, (3 << 2) | 2) + struct.pack('<H', 2))
    s += rec(0x0006, cell(2, 0) + struct.pack('<d', 12.5) + struct.pack('<HI', 0, 0) + b'\x00\x00')
    s += rec(0x0406, cell(2, 1) + struct.pack('<d', 7.0) + struct.pack('<HI', 0, 0) + b'\x00\x00')
    s += rec(0x000A, b'')
    return s


def biff8_encrypted():
    s = bof(0x0600)
    s += rec(0x002F, struct.pack('<H', 0) + b'\0' * 4)
    s += rec(0x00FC, struct.pack('<II', 1, 1) + struct.pack('<HB', 6, 0) + b'Secret')
    s += rec(0x00FD, cell(0, 0) + struct.pack('<I', 0))
    s += rec(0x000A, b'')
    return s


def pp(rtype, data, inst=0, container=False):
    ver = 0xF if container else 0
    return struct.pack('<HHI', (inst << 4) | ver, rtype, len(data)) + data


def chars(text):
    return pp(4000, text.encode('utf-16-le'))


def tbytes(text):
    return pp(4008, text.encode('cp1252'))


def slide(text):
    return pp(1006, pp(1007, b'\0' * 24) + pp(3999, struct.pack('<I', 0)) + text, container=True)


def persist_dir(entries):
    # entries: {number: offset}; one run per number.
    words = b''
    for number, offset in sorted(entries.items()):
        words += struct.pack('<II', (1 << 20) | number, offset)
    return pp(6002, words)


def user_edit(previous, directory, document=1):
    return pp(4085, struct.pack('<IHBBIIIIHH', 0x100, 0, 0, 3, previous, directory, document, 3, 1, 0))


def ppt_first_edit(previous=0):
    s = b''
    doc_at = len(s)
    slwt = pp(4080, pp(1011, struct.pack('<IIiII', 2, 0, 1, 0, 0x100)) + pp(3999, struct.pack('<I', 0))
              + tbytes('Outline title'), container=True)
    s += pp(1000, pp(1001, b'\0' * 40) + slwt + pp(1002, b''), container=True)
    slide_at = len(s)
    s += slide(tbytes('Older slide') + chars('Caf\u00e9 \u4e00 old'))
    dir_at = len(s)
    s += persist_dir({1: doc_at, 2: slide_at})
    edit_at = len(s)
    s += user_edit(previous, dir_at)
    return s, edit_at


def ppt_two_edits(loop=False):
    if loop:
        # The first edit's previous-edit offset names the second edit.
        return ppt_two_edits_over(*ppt_first_edit(len(ppt_two_edits()) - 36))
    return ppt_two_edits_over(*ppt_first_edit())


def ppt_two_edits_over(s, first_edit):
    slide_at = len(s)
    long_text = ('Newer ' + 'word ' * 598 + 'Omega')[:3000]
    long_text = long_text[:2995] + 'Omega'
    s += slide(tbytes('Newer slide') + chars(long_text))
    dir_at = len(s)
    s += persist_dir({2: slide_at})
    edit_at = len(s)
    s += user_edit(first_edit, dir_at)
    return s


def main():
    files = {
        'biff8-mends.biff': biff8_mends(),
        'biff5-cells.biff': biff5_cells(),
        'biff8-encrypted.biff': biff8_encrypted(),
        'ppt-twoedits.ppt': ppt_two_edits(),
        'ppt-loop.ppt': ppt_two_edits(loop=True),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()

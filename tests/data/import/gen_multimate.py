#!/usr/bin/env python3
"""Writes multimate.dox and multimate-v4.dox, Multimate documents in the
two layouts, around the text of multimate.source.txt (a copy of the shared
corpus's word97-template.source.txt).

No program on Debian writes Multimate, so the files are built here from the
format's layout:

  block 0 (bytes 0-511)    the header: two dates "mm/dd/yy" at 404 and 412,
                           1 at 510, the layout at 511 (4: version 4)
  block 1 (from 512)       the page table: one byte per page, or in the
                           version-4 layout one 16-bit little-endian number
                           per page; the first block of each page, 0 after
                           the last page
  block n (from n * 512)   a page's block: a link to the page's next block
                           (a signed byte and one more byte, or a 16-bit
                           number; below 2 for the page's last block), then
                           510 bytes of text, 0 bytes after the text's end

The text bytes are ASCII and the format's own control bytes: 0xAE hard
return, 0x09 and 0xAF tab, 0x1A indent to the next tab stop, 0x1D centre,
0x9E skip the next byte, 0xE0 and 0x80 a blank, 0x01 and 0xC1 nothing,
0xB3 and 0xA3 a ruler, 0xFF '!' and 0xFF 0x03 line-drawing mode on and off.

The document has three pages: page 1 (two linked blocks) the centred title,
a ruler and two paragraphs; page 2 (one block) a paragraph and a box in
line drawing; page 3 (three blocks, linked out of order) a ruler alone in
the first block, which ends early in 0 bytes, and three paragraphs. Words cross block boundaries.

Run from this folder: python3 gen_multimate.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "multimate.source.txt")
BLOCK = 512
TEXT = BLOCK - 2                  # text bytes behind a block's 2-byte link

HARD_RETURN = b"\xae"
TAB = b"\xaf"
INDENT = b"\x1a"
CENTRE = b"\x1d"
SKIP_NEXT = b"\x9e"
BLANK = b"\xe0"
NOTHING = b"\x01"
DRAW_ON = b"\xff!"
DRAW_OFF = b"\xff\x03"


def ruler(start):
    """A ruler: its positions count from 1 and every odd one below 75 is
    looked at: '[' the left margin (5), 0xAF tab stops (15, 25, 35, 45),
    0xAE the right margin (the position + 1, so 70) and its end."""
    out = bytearray(b"." * 69)
    out[5 - 1] = ord("[")
    for stop in (15, 25, 35, 45):
        out[stop - 1] = 0xAF
    return start + bytes(out) + b"\xae"


def box():
    """A box in line drawing: a byte below 128 draws the box character of
    its low six bits (0x46 top left, 0x4C horizontal, 0x4A top right, 0x43
    vertical, 0x40 blank, 0x45 bottom left, 0x49 bottom right); one from
    128 on draws a solid block."""
    width = 10
    top = b"F" + b"L" * width + b"J"
    middle = b"C" + b"@" * (width // 2 - 1) + b"\x80\x80" + b"@" * (width // 2 - 1) + b"C"
    bottom = b"E" + b"L" * width + b"I"
    out = b""
    for row in (top, middle, bottom):
        out += DRAW_ON + row + DRAW_OFF + HARD_RETURN
    return out


def paragraph(text):
    return text.encode("ascii") + HARD_RETURN


def pages(lines):
    title, p = lines[0], lines[1:]
    # Page 1: the centred title, a ruler, two paragraphs; a control byte
    # that does nothing sits inside a word ("Lo" 0x01 "rd").
    first = p[0].replace("Lord", "Lo\x01rd", 1)
    page1 = CENTRE + paragraph(title) + ruler(b"\xb3") + INDENT + paragraph(first) + TAB + paragraph(p[1])
    # Page 2: a paragraph with a skipped byte, a blank written as 0xE0 and
    # one as 0x80, then a box.
    words = p[2].split(" ")
    words[3] = words[3] + " " + SKIP_NEXT.decode("latin-1") + "Q"
    words[6] = words[6] + BLANK.decode("latin-1")
    words[9] = words[9] + "\x80"
    page2 = " ".join(words).encode("latin-1") + HARD_RETURN + box()
    # Page 3: a second ruler (0xA3), alone in the page's first block (0
    # bytes after it), and three paragraphs.
    page3 = [ruler(b"\xa3"), paragraph(p[3]) + paragraph(p[4]) + paragraph(p[5])]
    return [[page1], [page2], page3]


def chunks(parts):
    """A page's text cut into blocks: each part starts a new block (the
    block before it ends in 0 bytes)."""
    out = []
    for part in parts:
        for i in range(0, len(part), TEXT):
            out.append(part[i:i + TEXT])
    return out


def header(version4):
    h = bytearray(BLOCK)
    h[0:8] = b"PRAYER  "                  # 0: the document's name, blank-padded
    h[404:412] = b"12/26/26"              # 404: created
    h[412:420] = b"12/26/26"              # 412: last changed
    h[510] = 1                            # 510: always 1
    h[511] = 4 if version4 else 3         # 511: the layout
    return bytes(h)


def build(version4, block_numbers):
    with open(SOURCE, encoding="ascii") as f:
        lines = [l for l in f.read().split("\n") if l]
    page_chunks = [chunks(parts) for parts in pages(lines)]
    blocks = {}
    table = []
    for chunk_list, numbers in zip(page_chunks, block_numbers):
        assert len(chunk_list) == len(numbers), (len(chunk_list), numbers)
        table.append(numbers[0])
        for i, (text, number) in enumerate(zip(chunk_list, numbers)):
            link = numbers[i + 1] if i + 1 < len(numbers) else 0
            if version4:
                head = link.to_bytes(2, "little", signed=True)
            else:
                head = bytes([link & 0xFF, 0])
            blocks[number] = head + text + bytes(TEXT - len(text))
    width = 2 if version4 else 1
    page_table = b"".join(n.to_bytes(width, "little") for n in table)
    page_table += bytes(BLOCK - len(page_table))  # 0 after the last page
    out = bytearray(header(version4) + page_table)
    for number in range(2, max(blocks) + 1):
        out += blocks.get(number, bytes(BLOCK))  # unused blocks stay 0
    return bytes(out)


def main():
    # Page 1 in blocks 2 and 3, page 2 in block 4, page 3 in 7, 5, 6.
    with open(os.path.join(HERE, "multimate.dox"), "wb") as f:
        f.write(build(False, [[2, 3], [4], [7, 5, 6]]))
    # The version-4 file orders its blocks differently: page 3 first.
    with open(os.path.join(HERE, "multimate-v4.dox"), "wb") as f:
        f.write(build(True, [[5, 8], [2], [6, 3, 4]]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the WordStar test documents around text-cp1252-crlf.source.txt.

No program on Debian writes these formats, so the files are built here from
the layouts the readers take (import/dos/importwordstar.h,
import/dos/importws2000.h), every byte commented below:

  wordstar5.ws    WordStar 5 or later: the 5.x header, dot commands (margins,
                  a ruler, tab stops, centring, a page break, an unknown
                  one), soft-flagged words and soft spaces, soft line ends
                  (0x8D 0x8A), escaped Windows-1252 bytes, a footnote and an
                  endnote, two column functions and an unknown function.
  wordstar-old.ws WordStar before 5 (no header): the same text with soft
                  flags, soft line ends and dot commands, no functions.
  ws2000.ws2      WordStar 2000: the header code, two rulers, centre and
                  indent codes, a footnote pair, a page break, a blank code,
                  an unknown code, a tab and the end code (with bytes after
                  it that must not be read).

Run it from anywhere; it rewrites the files beside itself.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "text-cp1252-crlf.source.txt")


def paragraphs():
    """The source's paragraphs, each a list of its lines (Windows-1252)."""
    with open(SOURCE, encoding="utf-8") as f:
        text = f.read()
    out = []
    for block in text.split("\n\n"):
        lines = [line for line in block.split("\n") if line.strip()]
        if lines:
            out.append([line.encode("cp1252") for line in lines])
    return out


def u16(n):
    """A little-endian 16-bit field."""
    return bytes([n & 0xFF, (n >> 8) & 0xFF])


# ---------------------------------------------------------------- WordStar ---

HARD_END = b"\x0d\x0a"      # hard carriage return and line feed: a new line
SOFT_END = b"\x8d\x8a"      # soft (word-wrap) line end: read as one blank
SOFT_SPACE = b"\xa0"        # a blank with the soft flag (justification)
ESC = 0x1B                  # the next byte is taken as it is
EXT = 0x1D                  # an extended function: 1D, length, type, data


def ws_text(line, soft_every=4):
    """One line of text: bytes of 0x80 and above escaped (bit 7 is the soft
    flag of the format), the last letter of every soft_every-th word and
    every second blank soft-flagged."""
    out = bytearray()
    words = line.split(b" ")
    for i, word in enumerate(words):
        if i > 0:
            # A soft space reads as a blank, like a hard one.
            out += SOFT_SPACE if i % 2 == 0 else b" "
        for j, c in enumerate(word):
            if c >= 0x80:
                out += bytes([ESC, c])          # escape + the ANSI byte
            elif j == len(word) - 1 and i % soft_every == 0 and word[-1:].isalpha():
                out.append(c | 0x80)            # the soft flag on the last letter
            else:
                out.append(c)
    return bytes(out)


def ws_paragraph(lines):
    """A paragraph: its lines joined by soft line ends, a hard end after."""
    return SOFT_END.join(ws_text(line) for line in lines) + HARD_END


def ws_dot(command):
    """A dot command line: '.', the command, a hard line end."""
    return b"." + command + HARD_END


def ws_header():
    """The 5.x document header: 1D, length 0x007D, type 0, then 124 bytes
    (printer and page settings in the real format) that the reader skips;
    a few are set so that skipping them is seen."""
    data = bytearray(124)
    data[0:8] = b"PRINTER."            # would read as text if not skipped
    data[20] = EXT                     # would start a function if not skipped
    return bytes([EXT]) + u16(0x7D) + bytes([0]) + bytes(data)


def ws_note(kind, lines):
    """A footnote (type 3) or endnote (type 4): 1D, length L, type, 5 bytes
    (the note's number and flags, carried over by the reader), the note's
    text (document text, L - 10 bytes), 5 closing bytes (two blanks, the
    length again and 1D in the real format). The text ends L - 5 bytes after
    the type byte."""
    text = ws_paragraph(lines)
    frame_in = bytes([0x01, 0x00, 0x00, 0x00, 0x00])
    frame_out = bytes([0x00, 0x00]) + u16(len(text) + 10) + bytes([EXT])
    length = len(frame_in) + len(text) + len(frame_out)
    return bytes([EXT]) + u16(length) + bytes([kind]) + frame_in + text + frame_out


def ws_column(column, soft_space=False):
    """A column function: 1D, length 10, type 9, 9 data bytes; data byte 4
    0xA0 makes it a blank, else data byte 5 is the column to go to."""
    data = bytearray(9)
    data[4] = 0xA0 if soft_space else 0x00
    data[5] = column
    return bytes([EXT]) + u16(10) + bytes([9]) + bytes(data)


def ws_unknown():
    """A function of a type the reader does not know (0x11): 1D, length 9,
    type, 8 bytes skipped whole (letters that must not appear as text)."""
    return bytes([EXT]) + u16(9) + bytes([0x11]) + b"XYZZYQQQ"


def wordstar5(paras):
    out = bytearray(ws_header())
    out += ws_dot(b"LM 2")                     # left margin 2
    out += ws_dot(b"rm70")                     # right margin 70 + 1
    out += ws_dot(b"RR----!-------!-------!-------R")   # a ruler: stops, right margin
    out += ws_dot(b"OC")                       # centring on
    out += ws_paragraph(paras[0])              # the title, centred
    out += ws_dot(b"oc")                       # centring off
    out += HARD_END                            # an empty line
    out += ws_dot(b"TB 8 16 24 32")            # four tab stops
    out += ws_column(6)                        # move the first line to column 6
    out += ws_paragraph(paras[1])
    # A footnote after the second paragraph holds the third.
    out += ws_note(3, paras[2])
    out += ws_dot(b".. a comment line, not a command")
    out += ws_dot(b"PA")                       # page break
    # The fourth paragraph: a soft-space column function between its first
    # two words, an unknown function after the first line.
    first, *rest = paras[3]
    head, _, tail = first.partition(b" ")
    out += ws_text(head) + ws_column(0, soft_space=True) + ws_text(tail)
    out += ws_unknown()
    out += SOFT_END + SOFT_END.join(ws_text(line) for line in rest) + HARD_END
    out += ws_paragraph(paras[4])
    # An endnote holds the sixth paragraph.
    out += ws_note(4, paras[5])
    for p in paras[6:]:
        out += HARD_END + ws_paragraph(p)
    out += b"\x1a"                             # Ctrl-Z: the end of the document
    return bytes(out)


def wordstar_old(paras):
    out = bytearray()
    out += ws_dot(b"LM 5")                     # read, but not applied
    out += ws_dot(b"PA")                       # read, but not applied
    for i, p in enumerate(paras):
        if i == 3:
            out += ws_dot(b"RR---!---!---R")   # a ruler line, dropped
        if i > 0:
            out += HARD_END
        out += ws_paragraph(p)
    out += b"\x1a"
    return bytes(out)


# ----------------------------------------------------------- WordStar 2000 ---

CODE = 0x7F                 # a code: 7F, its kind, a text, the kind, 7F
CRLF = b"\x0d\x0a"          # each of the two bytes makes a new line


def w2_code(kind, text=b""):
    """A code of the given kind: 7F, the kind, its text (never a 0 byte,
    never the kind followed by 7F), the kind again, 7F."""
    assert b"\0" not in text and bytes([kind, CODE]) not in text
    return bytes([CODE, kind]) + text + bytes([kind, CODE])


def w2_header():
    """The header code: kind ' ', a text beginning "WS2000" and 0xFF (the
    signature 7F 20 'WS2000' FF), then a version text."""
    return w2_code(0x20, b"WS2000\xff" + b"3.0 generated")


def w2_ruler(left, right, stops):
    """A ruler: 7F '[', 128 data bytes, 2 more ('[' 7F). Data byte 64 is the
    left margin, 65 the right margin - 1, bytes 67, 69 ... 127 the 31 tab
    stops (0 for none); the other bytes are 0."""
    data = bytearray(128)
    data[64] = left
    data[65] = right - 1
    for i, stop in enumerate(stops[:31]):
        data[67 + 2 * i] = stop
    return bytes([CODE, ord("[")]) + bytes(data) + bytes([ord("["), CODE])


def w2_paragraph(lines):
    """A paragraph on one line (the program wraps it), Windows-1252 bytes
    as they are, ending with a carriage return and line feed."""
    return b" ".join(lines) + CRLF


def ws2000(paras):
    out = bytearray(w2_header())
    out += w2_ruler(2, 72, [6 * (i + 1) for i in range(31)])   # every stop in use
    out += w2_code(0x13) + w2_paragraph(paras[0])              # a centred title
    out += CRLF
    out += w2_code(0x14) + w2_paragraph(paras[1])              # indent to the next stop
    # A footnote pair around the third paragraph.
    out += w2_code(0x1A) + b" ".join(paras[2]) + w2_code(0x1A) + CRLF
    out += w2_code(0x47)                                       # a page break
    out += w2_code(0x15) + w2_paragraph(paras[3])              # both sides in by a stop
    out += w2_ruler(0, 65, [10, 20, 30])                       # a ruler with unused stops
    out += w2_code(0x16) + w2_code(0x17) + w2_paragraph(paras[4])
    # A blank code between the first two words, an unknown code (0x30) with
    # a text that must not be read after the third.
    words = b" ".join(paras[5]).split(b" ")
    out += words[0] + w2_code(0x03) + b" ".join(words[1:3]) + w2_code(0x30, b"XYZZY")
    out += b" " + b" ".join(words[3:]) + CRLF
    for p in paras[6:]:
        out += b"\x09" + w2_paragraph(p)                       # a tab first
    out += w2_code(0x01)                                       # the end of the document
    out += b"JUNK AFTER THE END"
    return bytes(out)


def main():
    paras = paragraphs()
    files = {
        "wordstar5.ws": wordstar5(paras),
        "wordstar-old.ws": wordstar_old(paras),
        "ws2000.ws2": ws2000(paras),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

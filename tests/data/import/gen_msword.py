#!/usr/bin/env python3
"""Writes msdos.doc (Word for DOS), mswrite.wri (Write), msworks-dos.wps and
msworks-win.wps (Works word processor) from the formats' layouts.

Word for DOS and Write share one layout, built here as the smallest file
the formats allow:

  bytes 0-127        the header: 31 BE 00 00 00 AB, at 14 the 32-bit end of
                     the text (128 + its length), at 18 the page of the
                     paragraph information, at 20-28 the pages of the tables
                     that follow it (all the page after the last: none), at
                     96 the count of 128-byte pages (Write) or 0 (DOS)
  bytes 128-         the text, padded with 0 to a 128-byte page
  one page           character information: the first text offset, one
                     entry (end of the text, default properties), the entry
                     count in the last byte
  one page           paragraph information, laid out alike

The Works files follow the reader's layout: byte 0 is 1 (DOS) or 6
(Windows), bytes 1-2 FE 01, at 34 and 38 the 32-bit start and end of the
text, which begins at byte 256.

The text holds a paragraph end (13), a new line (11), an optional hyphen
(31), a tab, a page break, OEM or Windows letters, a dropped field, a text
form field whose result stays, and a stray field begin (19) that is read as
text.

Run from this folder: python3 gen_msword.py
"""
import struct

PAGE = 128


def pad(data, size=PAGE):
    return data + b"\0" * (-len(data) % size)


def info_page(first, end):
    page = bytearray(PAGE)
    struct.pack_into("<I", page, 0, first)
    struct.pack_into("<IH", page, 4, end, 0xFFFF)
    page[127] = 1
    return bytes(page)


def dos_write(text, write):
    end = PAGE + len(text)
    body = pad(text)
    text_pages = len(body) // PAGE
    char_page = 1 + text_pages
    para_page = char_page + 1
    pages = para_page + 1
    header = bytearray(PAGE)
    header[0:6] = b"\x31\xBE\x00\x00\x00\xAB"
    struct.pack_into("<I", header, 14, end)
    struct.pack_into("<H", header, 18, para_page)
    for offset in (20, 22, 24, 26, 28):
        struct.pack_into("<H", header, offset, pages)
    struct.pack_into("<H", header, 96, pages if write else 0)
    return bytes(header) + body + info_page(PAGE, end) + info_page(PAGE, end)


def works(text, windows):
    header = bytearray(256)
    header[0:3] = bytes([6 if windows else 1, 0xFE, 0x01])
    struct.pack_into("<II", header, 34, 256, 256 + len(text))
    return bytes(header) + text + b"\0" * 64


FIELDS = (b"Before \x13 PAGE \x14" b"7\x15 after. "
          b"Name:\x13 FORMTEXTO \x14Kept result\x15. "
          b"Stray \x13 begin stays.\r")


def dos_text():
    return (b"Word for DOS paragraph one.\r\n"
            b"Line\x0bbreak, opt\x1fhyphen\tand tab.\r\n"
            b"Caf\x82 and box\xc4line.\x0c"
            + FIELDS)


def write_text():
    return (b"Write paragraph one.\r\n"
            b"Line\x0bbreak and tab\there.\r\n"
            b"Caf\xe9 it\x92s and dash\xc4line.\r\n"
            + FIELDS)


def works_text(windows):
    accent = b"\xe9" if windows else b"\x82"
    return b"Works paragraph one.\rCaf" + accent + b" second.\r" + FIELDS


with open("msdos.doc", "wb") as f:
    f.write(dos_write(dos_text(), False))
with open("mswrite.wri", "wb") as f:
    f.write(dos_write(write_text(), True))
with open("msworks-dos.wps", "wb") as f:
    f.write(works(works_text(False), False))
with open("msworks-win.wps", "wb") as f:
    f.write(works(works_text(True), True))

#!/usr/bin/env python3
"""Writes the hand-made WordPerfect test documents, byte by byte.

The readers' layouts are in import/wordperfect/importwp42.h, import/wordperfect/importwordperfect.h
and import/wordperfect/wp6file.h; every byte below says what it stands for:

  wp42-notes.wp   WordPerfect 4.2 (no header): text, a footnote, a comment,
                  a hidden 0xD1 region, a tab, an extended character (0xE1),
                  a soft hyphen inside a word and a page break.
  wp6-features.wp WordPerfect 6: the header and an index of packets (a
                  summary with an author and a date field, a packet 6 that
                  replaces default extended characters, a footnote and a
                  header A packet), then text with blanks (0x80), byte 0x20
                  as extended character 32, the footnote and header A
                  functions, a hidden 0xF100..0xF101 region and bold.
  wp6-damaged.wp  WordPerfect 6 whose only function has a trailing length
                  that differs from its leading one.
  wp5-notes.wp    WordPerfect 5.1: the header, a prefix index of two blocks
                  naming a summary packet, then text with a footnote, an
                  endnote, a comment, an extended character, bold and a
                  page break.
  wp5-damage624.wp, wp5-damage628.wp, wp5-damage648.wp
                  WordPerfect 5.1 with one damaged function each: its end
                  past the file, L of 2, a trailing length that differs.

Run it from anywhere; it rewrites the files beside itself.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def wp42_notes():
    b = b"Plain text."
    b += b"\x0d"                                  # 0x0D: a new line
    b += b"Before"
    b += b"\xe2" + b"\x01\x02\x03" + b"\xff"      # footnote: its data up to 0xFF
    b += b"\x00\x00"                              # ... and two more bytes
    b += b"note text"                             # the footnote's own text
    b += b"\xe2"                                  # the footnote's end
    b += b"after."
    b += b"\xf2" + b"\x00\x00\x00\x00"            # comment: four bytes
    b += b"a remark"
    b += b"\xf2"                                  # the comment's end
    b += b"\xd1" + b"hidden words" + b"\xd1"      # 0xD1 hides everything to the next 0xD1
    b += b"\x0d"
    b += b"left" + b"\xc3\x00\x00\x00\x00" + b"right"   # 0xC3: a tab, 5 bytes in all
    b += b"\x0d"
    b += b"Gar" + b"\xe1\x87\xe1" + b"on"         # 0xE1: DOS character 0x87 (c cedilla)
    b += b" sug" + b"\xac" + b"gested"            # 0xAC: a soft hyphen, one word
    b += b"\x0c"                                  # 0x0C: a page break
    b += b"Last page."
    b += b"\x00"                                  # the 0 byte that ends the document
    return b


def wp6_header(text_position, file_length):
    h = b"\xffWPC"                                # signature
    h += u32(text_position)                       # document text position
    h += bytes([1, 10, 2, 1])                     # product 1, file type 10, major 2, minor 1
    h += u16(0)                                   # encryption key: none
    h += u16(0)                                   # index position (0: at 16)
    return h


def wp6_entry(flags, ptype, use_count, length, position):
    # 14 bytes: flags, packet type, use count, reserved, length, position
    return bytes([flags, ptype]) + u16(use_count) + u16(0) + u32(length) + u32(position)


def wp6_chars(text):
    """Two-byte characters {number, set}: ASCII in set 0, then 0,0."""
    out = b""
    for c in text:
        out += bytes([ord(c), 0])
    return out + b"\x00\x00"


def wp6_function(code, sub, data, prefix_ids=()):
    """A variable-length function: code, subfunction, length L, flags
    (0x80 with prefix IDs), the IDs, data, L again and the code."""
    body = b""
    if prefix_ids:
        body += bytes([0x80, len(prefix_ids)])
        for i in prefix_ids:
            body += u16(i) + u16(0)               # IDs at data offsets 2, 6, 10, ...
    else:
        body += b"\x00"
    body += data
    length = 1 + 1 + 2 + len(body) + 2 + 1       # code, sub, L, body, L, code
    return bytes([code, sub]) + u16(length) + body + u16(length) + bytes([code])


def wp6_features(damaged=False):
    entries = 7                                   # entry 0 (the index) and six packets
    index_at = 16
    data_at = index_at + 14 * entries

    # Summary packet (type 18): fields {length, label index, flags, byte, name, value}.
    # A field's length counts its own 6-byte head.
    author_body = wp6_chars("") + wp6_chars("Ann Author")
    author_field = u16(6 + len(author_body)) + u16(5) + b"\x00\x00" + author_body
    date_body = wp6_chars("") + struct.pack("<HBBBBBB", 1995, 3, 14, 10, 30, 0, 0) + b"\x00\x00"
    date_field = u16(6 + len(date_body)) + u16(14) + b"\x04\x00" + date_body   # flag bit 2: a date
    summary = author_field + date_field

    # Packet 6: extended characters for bytes 1..32 (two 16-bit values,
    # values to a 0, first, last, a 16-bit value, a byte count and pairs).
    pairs = bytes([1, 41])                        # byte 2 becomes (set 1, number 41): e acute
    pairs += bytes([4, 3])                        # byte 3 becomes (set 4, number 3): bullet
    packet6 = u16(0) + u16(0) + u16(7) + u16(0) + u16(2) + u16(3) + u16(0) + u16(len(pairs)) + pairs

    # Sub-document packets (type 8): flags bit 1: a count, the 32-bit
    # offset of the text from the packet's position, then its length.
    def subdoc(text, at):
        head = u16(1) + u32(10) + u32(len(text))  # count 1, text 10 bytes on, length
        return head + text

    footnote_text = b"Note\x80body" + b"\x00"
    header_text = b"Running\x80head" + b"\x00"

    packets = [summary, packet6]
    p_summary = data_at
    p_6 = p_summary + len(summary)
    p_foot = p_6 + len(packet6)
    foot = subdoc(footnote_text, p_foot)
    p_head = p_foot + len(foot)
    head = subdoc(header_text, p_head)
    p_text = p_head + len(head)

    text = b"Start" + b"\x80" + b"caf" + b"\x02" + b"\x80" + b"\x03" + b"\x80"
    text += b"x\x20y" + b"\x80"                   # 0x20: extended character 32, not a blank
    text += b"see" + wp6_function(0xD7, 0x00, b"", prefix_ids=(3,))    # footnote, ID 3
    text += b"\x80" + b"top" + wp6_function(0xD6, 0x00, b"", prefix_ids=(4,))   # header A, ID 4
    text += b"\xcc"                               # 0xCC: a new line
    text += b"\xf1\x00\x00\x00\xf1"               # 0xF100: hidden from here (5 bytes)
    text += b"secret"
    text += b"\xf1\x01\x00\x00\xf1"               # 0xF101: shown again
    text += b"shown" + b"\x80"
    text += b"\xf2\x0c\xf2" + b"bold" + b"\xf3\x0c\xf3"   # 0xF20C / 0xF30C: bold on, off
    if damaged:
        f = bytearray(wp6_function(0xD4, 0x01, b"\x00\x00\x00"))
        f[-3] ^= 1                                # the trailing length differs
        text += bytes(f)
    text += b"\xcc" + b"End."
    length = p_text + len(text)

    index = wp6_entry(2, 0, entries, 14 * entries, index_at)   # entry 0: the index itself
    index += wp6_entry(0, 18, 1, len(summary), p_summary)      # ID 1: summary
    index += wp6_entry(0, 6, 1, len(packet6), p_6)             # ID 2: extended characters
    index += wp6_entry(2, 8, 1, len(foot), p_foot)             # ID 3: footnote text
    index += wp6_entry(2, 8, 1, len(head), p_head)             # ID 4: header A text
    index += wp6_entry(0, 0x55, 1, 0, 0)                       # ID 5: unused
    index += wp6_entry(0, 0x55, 1, 0, 0)                       # ID 6: unused
    out = wp6_header(p_text, length) + index + summary + packet6 + foot + head + text
    assert len(out) == length
    return out


def wp5_header(text_position, minor=1):
    h = b"\xffWPC"                                # signature
    h += u32(text_position)                       # document text position
    h += bytes([1, 10, 0, minor])                 # product 1, file type 10, major 0, minor
    h += u16(0)                                   # encryption key: none
    h += u16(0)                                   # reserved
    return h


def wp5_function(code, sub, data):
    """A variable-length function: code, subcode, L, data, L, subcode,
    code; L counts from after the first L to the end."""
    length = len(data) + 4
    return bytes([code, sub]) + u16(length) + data + u16(length) + bytes([sub, code])


def wp5_summary_field(text, size):
    return text.encode("cp1252").ljust(size, b"\x00")


def wp5_document(text):
    # Prefix index at 16: block 1 (header record and one record of an
    # unused packet type) links to block 2 (header and the summary record).
    sizes = [26, 68, 21, 161, 65, 65, 781, 161, 161]
    values = ["", "A short description", "memo", "Quarterly figures", "Ann Author",
              "Ty Pist", "Some comments here", "ACC-1", "alpha beta"]
    summary = b"".join(wp5_summary_field(v, n) for v, n in zip(values, sizes))
    block1 = 16
    block2 = block1 + 20
    summary_at = block2 + 20
    text_at = summary_at + len(summary)
    index = u16(0xFFFB) + u16(2) + u16(20) + u32(block2)         # block 1 header: next block 2
    index += u16(0x55) + u32(0) + u32(0)                          # a packet of another type
    index += u16(0xFFFB) + u16(2) + u16(20) + u32(0)              # block 2 header: no next block
    index += u16(1) + u32(len(summary)) + u32(summary_at)         # packet 1: the summary
    return wp5_header(text_at) + index + summary + text


def wp5_notes():
    t = b"Body text"
    # Footnote 3, flags 0: flags, number, n = 0, then (0 + 1) * 2 + 9 bytes.
    t += wp5_function(0xD6, 0, b"\x00" + u16(3) + b"\x00" + b"\x00" * 11 + b"the foot note")
    t += b" continues."
    t += b"\x0a"                                  # 0x0A: a new line
    t += b"Then"
    t += wp5_function(0xD6, 1, b"\x00" + u16(1) + b"\x00" * 4 + b"an end note")   # endnote 1: 7 bytes
    t += b" and"
    t += wp5_function(0xD9, 2, b"\x00\x00\x00" + b"a comment")   # comment: 3 bytes, the text
    t += b"\x0a"
    t += b"caf" + b"\xc0" + bytes([41, 1]) + b"\xc0"  # extended character (1, 41): e acute
    t += b" " + b"\xc3\x0c\xc3" + b"bold" + b"\xc4\x0c\xc4"   # attribute 12 (bold) on, off
    t += b"\x0d" + b"soft"                         # 0x0D: a blank
    t += wp5_function(0xD4, 0, b"")                # page break
    t += b"Last."
    return wp5_document(t)


def wp5_damaged(kind):
    t = b"Good text "
    if kind == 624:
        t += b"\xd4\x01" + u16(0x7000) + b"abc"     # its end lies past the file
    elif kind == 628:
        t += b"\xd4\x01" + u16(2) + b"\xd4\x01"   # L of 2: too short for its trailer
    else:
        f = bytearray(wp5_function(0xD4, 1, b"abcd"))
        f[-4] ^= 1                                # the trailing length differs
        t += bytes(f)
    t += b"never read"
    return wp5_header(16, minor=0) + t


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


write("wp42-notes.wp", wp42_notes())
write("wp5-notes.wp", wp5_notes())
for code in (624, 628, 648):
    write("wp5-damage%d.wp" % code, wp5_damaged(code))
write("wp6-features.wp", wp6_features())
write("wp6-damaged.wp", wp6_features(damaged=True))

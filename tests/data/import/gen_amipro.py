#!/usr/bin/env python3
"""Writes amipro.sam, an Ami Pro document, around the text of
text-cp1252-crlf.source.txt.

No program on Debian writes Ami Pro, so the file is built here from the
format's layout: a text file of CR LF lines, a header of bracketed section
lines, then the line "[edoc]" and the document text with its formatting in
tags between '<' and '>'.

The text is the source text's paragraphs, re-wrapped the way the word
processor stores them (each line broken after a blank, an empty line
between paragraphs), with every kind of tag and escape the reader knows:
paragraph styles between '@' signs, "@@", "<<", "<;>" and ">>" escapes,
alignment, bold (a '+' tag without alignment and its '-' partner, which is
dropped), indents, extended characters for every byte from 0x80 up,
dropped tags with a nested tag inside, a footnote and a note. The
footnote's and the note's words are our own; they are extra words to the
source text.

Run from this folder: python3 gen_amipro.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "text-cp1252-crlf.source.txt")
OUTPUT = os.path.join(HERE, "amipro.sam")
WRAP = 72          # the stored lines are broken after a blank near here

CRLF = b"\r\n"


def header():
    out = b""
    # Bytes 0-7: "[ver]" CR LF TAB, the signature the viewer registry
    # looks for at offset 0; then the version number line.
    out += b"[ver]" + CRLF + b"\t4" + CRLF
    # The style sheet section: a style count and one style name a line.
    out += b"[sty]" + CRLF + b"\t2" + CRLF + b"\tBody Text" + CRLF + b"\tTitle" + CRLF
    # The layout section: page size and margins in twips, one a line.
    out += b"[lay]" + CRLF + b"\tStandard" + CRLF + b"\t12240" + CRLF + b"\t15840" + CRLF
    # The document text follows the line "[edoc]".
    out += b"[edoc]" + CRLF
    return out


def escape_char(ch):
    """One character of the text as the document stores it."""
    b = ch.encode("cp1252")[0]
    if ch == "<":
        return b"<<"                       # '<' doubled
    if ch == ">":
        return b">>"                       # '>' doubled
    if ch == "@":
        return b"@@"                       # '@' doubled
    if b < 0x80:
        return bytes([b])
    # Extended characters: '*' adds 0xE0, '/' adds 0x40, '\' adds 0x80
    # to the tag's first byte (mod 256).
    if b < 0xA0:
        return b"<*" + bytes([(b - 0xE0) & 0xFF]) + b">"
    if b < 0xC0:
        return b"</" + bytes([b - 0x40]) + b">"
    return b"<\\" + bytes([b - 0x80]) + b">"


def encode(text):
    return b"".join(escape_char(ch) for ch in text)


def wrap(units):
    """Joins encoded words with blanks into lines broken after a blank."""
    lines, line = [], b""
    for u in units:
        if line and len(line) + len(u) > WRAP:
            lines.append(line)             # ends in the blank after a word
            line = b""
        line += u + b" "
    if line:
        lines.append(line)
    return b"".join(l + CRLF for l in lines)


def paragraph(words_bytes, style=b"Body Text"):
    # The paragraph style as "@name@": the reader skips it.
    units = [b"@" + style + b"@" + words_bytes[0]] + words_bytes[1:]
    return wrap(units) + CRLF              # the empty line ends the paragraph


def main():
    with open(SOURCE, encoding="utf-8") as f:
        paragraphs = [" ".join(p.split()) for p in f.read().split("\n\n") if p.strip()]

    body = b""
    # The title, centred ("<+B>"), then left alignment again ("<+C>").
    body += b"<+B>" + CRLF
    body += paragraph([encode(w) for w in paragraphs[0].split()], b"Title")
    body += b"<+C>" + CRLF
    for i, text in enumerate(paragraphs[1:], 1):
        words = [encode(w) for w in text.split()]
        if i == 1:
            # Bold on ("<+!>": no alignment) and off ("<-!>", dropped).
            words[0] = b"<+!>" + words[0] + b"<-!>"
            # A footnote: its text follows the tag, its '>' closes it.
            words[3] += b"<:FOur own footnote about the land of"
            words[4] = b"Canaan>" + words[4]
        if i == 2:
            # An indent: left 720 twips (5 columns), first line 360
            # (2 columns), right 1440 (10 columns); then back to none.
            body += b"<:I720, 360, 0, 1440>"
            words[-1] += b"<:I0, 0, 0, 0>"
        if i == 3:
            # A dropped tag with a tag nested inside it, and right
            # alignment ("<+A>") for one paragraph.
            words[0] = b"<(frame <#inner> data)>" + b"<+A>" + words[0]
            words[-1] += b"<+C>"
        if i == 4:
            # A note: the rest of the tag's line names its author and
            # date; its text follows up to the '>' that closes it.
            body += b"<:N Reviewer, 12/26/26" + CRLF + b"Our own note on the sheaves> "
            # Escapes of the three signs: "<<" and ">>", "<;>" (the byte
            # after ';' is skipped) and "@@".
            words[0] = words[0] + b" <<<;> >>@@"
        body += paragraph(words)
    # A lone '>' that closes nothing ends the document: what follows is
    # never read.
    body += b">" + CRLF + b"Trailing bytes after the end" + CRLF

    with open(OUTPUT, "wb") as f:
        f.write(header() + body)


if __name__ == "__main__":
    main()

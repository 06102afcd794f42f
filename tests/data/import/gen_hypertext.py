#!/usr/bin/env python3
"""Writes hypertext.htx, a document in the engine's own hypertext format,
around the text of text-cp1252-crlf.source.txt.

The format is the engine's own, so no other program writes it: a text file
whose first line carries "TEXTROVA HYPERTEXT", one paragraph a line, link
text between two link marks ('@' to start with), the link's target between
two target marks ('^'), and command lines that begin with '.': ".title",
".LinkMark" and ".TargMark" (the line's last character becomes the mark),
".Ascii" (OEM text from here on) and ".Ansi" (ANSI text again).

The file holds every one of them: the title, links with their targets,
marks changed and changed back, a link whose text runs over two lines, a
target holding '{', '}' and '\\' (which must not end the hidden target),
one paragraph in code page 437 after ".Ascii", and CR LF line ends with a
few LF-only ones. The words of the signature line and of the targets are
extra words to the source text.

Run from this folder: python3 gen_hypertext.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "text-cp1252-crlf.source.txt")
OUTPUT = os.path.join(HERE, "hypertext.htx")


def link(text, phrase, target, mark="@", targ="^"):
    assert phrase in text, phrase
    return text.replace(phrase, mark + phrase + mark + targ + target + targ, 1)


def main():
    with open(SOURCE, encoding="utf-8") as f:
        paragraphs = [" ".join(p.split()) for p in f.read().split("\n\n") if p.strip()]

    out = []   # (bytes of one line, line end)

    def line(text, encoding="cp1252", end=b"\r\n"):
        out.append((text.encode(encoding), end))

    line("TEXTROVA HYPERTEXT")
    line(".title " + paragraphs[0])
    for i, text in enumerate(paragraphs):
        if i == 1:
            line(link(text, "land of Canaan", "canaan.htx"))
        elif i == 2:
            # Other marks for one paragraph, then the first ones again.
            line(".LinkMark #")
            line(".TargMark |")
            line(link(text, "coat of many colours", "coat.htx {part \\2}", "#", "|"))
            line(".linkmark @", end=b"\n")
            line(".TARGMARK ^", end=b"\n")
        elif i == 3:
            # The link's text starts on one line and ends on the next.
            at = text.index("dreamed a dream") + len("dreamed a")
            line(text[:at].replace("dreamed a", "@dreamed a"))
            line(text[at + 1:].replace("dream,", "dream@^dreams.htx^,", 1))
        elif "Zürich" in text:
            line(".Ascii")
            line(link(text, "Zürich", "zurich.htx"), "cp437")
            line(".Ansi")
        else:
            line(text)

    with open(OUTPUT, "wb") as f:
        f.write(b"".join(text + end for text, end in out))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes regexcases.txt: patterns of the engine's regular-expression language
that mean the same in Python's re module, text lines from two Debian files,
and the leftmost match Python finds for every pair.

Texts: the first 40 lines of /usr/share/common-licenses/GPL-3 (base-files) and
the first 8 lines holding bytes of 0x80 and above from
/usr/share/doc/libharfbuzz0b/changelog.gz (libharfbuzz0b), plus an empty line.

Output lines:
  T <hex of the text>
  P <hex of the pattern>   # the pattern as written
  R <pattern index> <text index> <offset> <length>   (offset -1: no match)
"""
import gzip
import re
import sys

PATTERNS = [
    rb"the", rb"The", rb"GNU", rb"Licen[cs]e", rb"^The", rb"^ +", rb"e$",
    rb"[0-9]+", rb"[A-Z][a-z]+", rb"[^a-z ]+", rb"s.f", rb"so*f", rb"of+",
    rb"colou?r", rb"[aeiou][aeiou]+", rb"\.", rb",$", rb"G.*L", rb"[-a]",
    rb"[a-c]x", rb"[^a-c]x", rb"a?ab", rb"\x41", rb"\101", rb"\t", rb"^$",
    rb"x*", rb"x*$", rb".*", rb"^.*$", rb"[0-9]*", rb"e?$", rb"w.*e",
    rb"[a-z]+ [a-z]+", rb"^[A-Z]", rb"[\xc0-\xff]+", rb"[^\x20-\x7e]+",
    rb"\xc3\xa9", rb"[a-z]*\xc3", rb"o?u?r", rb"s+ +t", rb"--*",
    rb"[-0-9]+", rb"<[^>]*>", rb"i.?e", rb"[Ff]ree", rb"n$", rb".$",
    rb"\x2e\x2E", rb"p*r*o*g", rb"[\x41-\x5a]+",
]


def texts():
    lines = []
    with open("/usr/share/common-licenses/GPL-3", "rb") as f:
        for i, line in enumerate(f):
            if i >= 40:
                break
            lines.append(line.rstrip(b"\r\n"))
    eight_bit = []
    with gzip.open("/usr/share/doc/libharfbuzz0b/changelog.gz", "rb") as f:
        for line in f:
            if any(b >= 0x80 for b in line):
                eight_bit.append(line.rstrip(b"\r\n"))
                if len(eight_bit) == 8:
                    break
    lines.extend(eight_bit)
    lines.append(b"")
    return lines


def main(out_path):
    all_texts = texts()
    with open(out_path, "w", encoding="ascii") as out:
        out.write("# Made by gen_regexcases.py with Python %s re; do not edit.\n"
                  % sys.version.split()[0])
        for t in all_texts:
            out.write("T %s\n" % t.hex())
        for p in PATTERNS:
            out.write("P %s   # %s\n" % (p.hex(), p.decode("latin-1")))
        for pi, p in enumerate(PATTERNS):
            compiled = re.compile(p)
            for ti, t in enumerate(all_texts):
                m = compiled.search(t)
                if m is None:
                    out.write("R %d %d -1 0\n" % (pi, ti))
                else:
                    out.write("R %d %d %d %d\n" % (pi, ti, m.start(), m.end() - m.start()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "regexcases.txt")

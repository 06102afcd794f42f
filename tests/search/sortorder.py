#!/usr/bin/env python3
"""Sorts the records of a tab-separated table the way results files are
sorted, independently of the engine: prints the record numbers in order.

Usage: sortorder.py KEY ASCENDING TABLE
Each line of TABLE: number, year, month, day, hour, minute, second, score,
short name. KEY 8 sorts by date, 16 by score, anything else by name; the
primary key descends unless ASCENDING is 1, and the short name (byte order,
increasing) breaks ties of a date or score sort; equal records keep their
order.
"""
import sys


def dos(y, mo, d, h, mi, s):
    return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s // 2)


def main():
    key, ascending, table = int(sys.argv[1]), sys.argv[2] == "1", sys.argv[3]
    rows = []
    with open(table, "rb") as text:
        for line in text:
            f = line.rstrip(b"\n").split(b"\t")
            nums = [int(x) for x in f[:8]]
            rows.append((nums[0], dos(*nums[1:7]), nums[7], f[8]))
    # Stable sorts, least significant key first.
    if key in (8, 16):
        rows.sort(key=lambda r: r[3])
        primary = 1 if key == 8 else 2
        rows.sort(key=lambda r: r[primary], reverse=not ascending)
    else:
        rows.sort(key=lambda r: r[3], reverse=not ascending)
    print("\n".join(str(r[0]) for r in rows))


main()

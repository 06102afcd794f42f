#!/usr/bin/env python3
"""Writes the hand-made compound files of the compound-file tests.

A small writer of the published compound file layout (header, FAT, DIFAT,
MiniFAT, mini stream, a directory whose entries are chained as right
siblings under the root), then damage applied to the bytes it wrote:

- cf-v4-4096.cfb: version 4, 4096-byte sectors; "WordDocument" of 10000
  bytes (regular sectors), "Notes" of 300 bytes (mini stream) and
  "\\x05SummaryInformation" of 200 bytes.
- cf-ole10native-bm.cfb, cf-ole10native-text.cfb: an embedded native
  object "\\x01Ole10Native" whose data after its 4-byte length begins with
  "BM" (a bitmap) or with text, beside "WordDocument".
- cf-dirloop.cfb: six streams, so the directory takes two sectors; the
  FAT entry of the second directory sector points back at the first.
- cf-difatloop.cfb: 128-byte sectors; the header counts 3 DIFAT sectors
  and the only one, appended at the end, names itself as the next; the
  stream "Big" (8192 bytes) starts at sector 4480, whose successor is in
  FAT sector 140, named by the second DIFAT sector.
- cf-pastend.cfb: "WordDocument" of 5000 bytes whose third sector's FAT
  entry names sector 100000, past the end of the file.

Contents are bytes (i * 7 + stream number) mod 251, so a test can rebuild
any stream from its size. Run: python3 gen_compound.py (writes beside it).
"""
import os
import struct

FREE, END, FATSECT, DIFSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFC
HERE = os.path.dirname(os.path.abspath(__file__))


def content(size, number):
    return bytes((i * 7 + number) % 251 for i in range(size))


def entry(name, kind, start, size, right=0xFFFFFFFF, child=0xFFFFFFFF):
    units = name.encode('utf-16-le') + b'\0\0'
    e = units.ljust(64, b'\0')
    e += struct.pack('<HBB', len(units), kind, 1)
    e += struct.pack('<III', 0xFFFFFFFF, right, child)
    e += b'\0' * 16 + b'\0' * 4 + b'\0' * 16
    e += struct.pack('<III', start & 0xFFFFFFFF, size, 0)
    assert len(e) == 128
    return e


def build(streams, shift=9, version=3, cutoff=4096):
    """streams: list of (name, bytes). Returns (bytes of the file, layout)."""
    ss = 1 << shift
    mini = 64
    sectors = []          # payload of each sector
    fat = []              # next links

    def add_chain(data, n=None):
        if not data:
            return END
        count = (len(data) + ss - 1) // ss
        first = len(sectors)
        for i in range(count):
            sectors.append(data[i * ss:(i + 1) * ss].ljust(ss, b'\0'))
            fat.append(first + i + 1 if i + 1 < count else END)
        return first

    ministream = b''
    minifat = []
    entries = []
    for number, (name, data) in enumerate(streams, 1):
        if len(data) < cutoff:
            start = len(ministream) // mini
            count = (len(data) + mini - 1) // mini
            for i in range(count):
                minifat.append(start + i + 1 if i + 1 < count else END)
            ministream += data.ljust(count * mini, b'\0')
            entries.append((name, start if data else END, len(data)))
        else:
            entries.append((name, add_chain(data), len(data)))
    root_start = add_chain(ministream)
    minifat_bytes = b''.join(struct.pack('<I', x) for x in minifat)
    minifat_start = add_chain(minifat_bytes) if minifat else END
    directory = entry('Root Entry', 5, root_start if ministream else END, len(ministream), child=1 if entries else 0xFFFFFFFF)
    for i, (name, start, size) in enumerate(entries, 1):
        directory += entry(name, 2, start, size, right=i + 1 if i < len(entries) else 0xFFFFFFFF)
    per_dir = ss // 128
    while len(directory) % ss:
        directory += entry('', 0, 0, 0)[:64] + b'\0' * 64
    dir_start = add_chain(directory)
    # FAT and DIFAT sectors: grow until they cover every sector.
    per = ss // 4
    nfat = ndif = 0
    while True:
        total = len(sectors) + nfat + ndif
        need_fat = (total + per - 1) // per
        need_dif = max(0, (need_fat - 109 + per - 2) // (per - 1)) if need_fat > 109 else 0
        if need_fat == nfat and need_dif == ndif:
            break
        nfat, ndif = need_fat, need_dif
    fat_first = len(sectors)
    fat += [FATSECT] * nfat
    dif_first = fat_first + nfat
    fat += [DIFSECT] * ndif
    fat += [FREE] * (nfat * per - len(fat))
    fat_bytes = b''.join(struct.pack('<I', x) for x in fat)
    for i in range(nfat):
        sectors.append(fat_bytes[i * ss:(i + 1) * ss])
    fat_sectors = list(range(fat_first, fat_first + nfat))
    rest = fat_sectors[109:]
    for d in range(ndif):
        chunk = rest[d * (per - 1):(d + 1) * (per - 1)]
        chunk += [FREE] * (per - 1 - len(chunk))
        link = dif_first + d + 1 if d + 1 < ndif else END
        sectors.append(b''.join(struct.pack('<I', x) for x in chunk + [link]))
    header = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16
    header += struct.pack('<HHHHH', 0x3E, version, 0xFFFE, shift, 6)
    header += b'\0' * 6
    header += struct.pack('<IIIIIIIII', nfat if version == 4 else 0, nfat, dir_start, 0, cutoff,
                          minifat_start, len(minifat_bytes) // ss + (1 if len(minifat_bytes) % ss else 0),
                          dif_first if ndif else END, ndif)
    difat = fat_sectors[:109] + [FREE] * (109 - min(109, nfat))
    header += b''.join(struct.pack('<I', x) for x in difat)
    assert len(header) == 512
    header = header.ljust(ss, b'\0')
    layout = {'ss': ss, 'dir_start': dir_start, 'fat_first': fat_first, 'dif_first': dif_first,
              'entries': entries, 'per_dir': per_dir}
    return bytearray(header + b''.join(sectors)), layout


def sector_offset(ss, n):
    # The header fills the first sector; smaller sectors begin behind it.
    return max(512, ss) + n * ss


def set_fat(data, layout, sector, value):
    ss = layout['ss']
    per = ss // 4
    fat_sector = layout['fat_first'] + sector // per
    pos = sector_offset(ss, fat_sector) + 4 * (sector % per)
    data[pos:pos + 4] = struct.pack('<I', value)


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(bytes(data))


def main():
    data, _ = build([('WordDocument', content(10000, 1)), ('Notes', content(300, 2)),
                     ('\x05SummaryInformation', content(200, 3))], shift=12, version=4)
    write('cf-v4-4096.cfb', data)
    for suffix, head in (('bm', b'BM'), ('text', b'He')):
        native = struct.pack('<I', 40) + head + content(38, 2)
        data, _ = build([('WordDocument', content(600, 1)), ('\x01Ole10Native', native)])
        write('cf-ole10native-%s.cfb' % suffix, data)
    data, layout = build([('S%d' % i, content(100 * i, i)) for i in range(1, 7)])
    second = layout['dir_start'] + 1
    set_fat(data, layout, second, layout['dir_start'])
    write('cf-dirloop.cfb', data)
    # 128-byte sectors: 32 FAT entries a sector, 31 FAT sector numbers a
    # DIFAT sector. Sector 4480 lies in FAT sector 140, the first that the
    # second DIFAT sector names.
    data, layout = build([('Big', content(8192, 1))], shift=7, cutoff=4096)
    dif = (len(data) - 512) // 128
    data += struct.pack('<31I', *([FREE] * 31)) + struct.pack('<I', dif)
    struct.pack_into('<II', data, 0x44, dif, 3)
    struct.pack_into('<I', data, sector_offset(128, layout['dir_start'] + 1) + 0x74, 4480)
    write('cf-difatloop.cfb', data)
    data, layout = build([('WordDocument', content(5000, 1))])
    start = layout['entries'][0][1]
    set_fat(data, layout, start + 2, 100000)
    write('cf-pastend.cfb', data)


if __name__ == '__main__':
    main()

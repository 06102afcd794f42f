#!/usr/bin/env python3
"""What the indexer must leave in an index for the given files, computed
apart from the engine. Documents are the files in the order given (ids 1,
2, ...). A word is a run of ASCII letters, digits and '_' (the alphabet's
letters for ASCII text); a single '-' between two such characters stays at
the end of the word before it. Words are folded to lower case and numbered
from 1 in their file. Words of the noise list (argument 1, one a line) are
not recorded but keep their numbers; the others are cut at MAXLEN bytes. A
word that begins with a digit is also recorded as "!i" and its leading
number in 8 lower-case hex digits (held at 2^31 - 1). "xfirstword" is at 1,
"xlastword" at the word count (1 for an empty file). At position 1: "!n"
and the folded full name, "!n" and the folded name part, "!s" and the size
in 8 hex digits, "!d" and "!c" and the modification and birth (else
status-change) time in the MS-DOS form as zipfile packs it (date in the
high half, time in the low). Prints one line per distinct word in byte
order: word, total positions, documents, then each document (highest id
first) as id:positions (highest first), tab-separated."""
import os
import re
import struct
import subprocess
import sys
import time
import zipfile

MAXLEN = 32
noise_file, files = sys.argv[1], sys.argv[2:]
with open(noise_file, 'rb') as f:
    noise = {line.strip().lower() for line in f if line.strip()}

words = {}


def record(word, doc_id, position):
    words.setdefault(word, {}).setdefault(doc_id, set()).add(position)


def dos(seconds):
    info = zipfile.ZipInfo('x', time.localtime(seconds)[:6])
    info.CRC = info.compress_size = info.file_size = 0
    header = info.FileHeader()
    mod_time, mod_date = struct.unpack('<HH', header[10:14])
    return b'%08x' % ((mod_date << 16) | mod_time)


token = re.compile(rb'[A-Za-z0-9_]+(?:-(?=[A-Za-z0-9_]))?')
for doc_id, path in enumerate(files, start=1):
    with open(path, 'rb') as f:
        data = f.read()
    count = 0
    record(b'xfirstword', doc_id, 1)
    for number, match in enumerate(token.finditer(data), start=1):
        count = number
        word = match.group().lower()
        if word in noise:
            continue
        record(word[:MAXLEN], doc_id, number)
        if word[:1].isdigit():
            value = min(int(re.match(rb'[0-9]+', word).group()), 0x7fffffff)
            record(b'!i%08x' % value, doc_id, number)
    record(b'xlastword', doc_id, max(count, 1))
    full = os.path.abspath(path).encode()
    record(b'!n' + full.lower(), doc_id, 1)
    record(b'!n' + os.path.basename(full).lower(), doc_id, 1)
    st = os.stat(path)
    record(b'!s%08x' % st.st_size, doc_id, 1)
    record(b'!d' + dos(st.st_mtime), doc_id, 1)
    birth, change = subprocess.run(['stat', '-c', '%W %Z', path], capture_output=True,
                                   check=True).stdout.split()
    record(b'!c' + dos(int(birth) if int(birth) > 0 else int(change)), doc_id, 1)

out = sys.stdout.buffer
for word in sorted(words):
    docs = words[word]
    cites = sum(len(p) for p in docs.values())
    fields = [word, str(cites).encode(), str(len(docs)).encode()]
    for doc_id in sorted(docs, reverse=True):
        positions = ','.join(str(p) for p in sorted(docs[doc_id], reverse=True))
        fields.append(('%d:%s' % (doc_id, positions)).encode())
    out.write(b'\t'.join(fields) + b'\n')

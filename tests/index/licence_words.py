#!/usr/bin/env python3
"""What an index of the given files must hold, computed apart from the
engine: documents are the files in the order given (ids 1, 2, ...), words
are runs of ASCII letters and digits, a word's position is its number in
its file (from 1). Prints one line per distinct word in byte order:
word, total positions, documents, then each document (highest id first)
as id:positions (highest first), tab-separated."""
import re
import sys

words = {}
for doc_id, path in enumerate(sys.argv[1:], start=1):
    with open(path, 'rb') as f:
        data = f.read()
    for number, match in enumerate(re.finditer(rb'[A-Za-z0-9]+', data), start=1):
        words.setdefault(match.group(), {}).setdefault(doc_id, []).append(number)

out = sys.stdout.buffer
for word in sorted(words):
    docs = words[word]
    cites = sum(len(p) for p in docs.values())
    fields = [word, str(cites).encode(), str(len(docs)).encode()]
    for doc_id in sorted(docs, reverse=True):
        positions = ','.join(str(p) for p in sorted(docs[doc_id], reverse=True))
        fields.append(('%d:%s' % (doc_id, positions)).encode())
    out.write(b'\t'.join(fields) + b'\n')

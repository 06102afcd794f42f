#!/usr/bin/env python3
"""What the engine's search must find in a folder of plain-text files,
computed apart from the engine.

    oracle.py table [--hyphens=keep|space] FOLDER
    oracle.py words [--hyphens=keep|space] FOLDER
    oracle.py peers [--hyphens=keep|space] CORPUSDIR QUERYFILE

Words are broken as the engine's default alphabet breaks Windows-1252 text:
a word starts at a letter (a character of the code page that is a Unicode
letter or decimal digit, '_' or '@') and runs over letters and over the
characters that are neither letters, spaces nor hyphens (such as the
quotation marks and dashes of bytes 0x80-0x9F, '%' or the no-break space),
which the key then leaves out. Blanks, line ends and most ASCII punctuation
end a word. A hyphen ends a word like a blank (--hyphens=space, what the
default options make of it); with --hyphens=keep (the alphabet as it stands
before any options are applied) a single '-' after a word stays at its
end. Keys are folded to lower case and cut at 32 characters; positions are
word numbers from 1. A document in UTF-8 (marked, or unmarked and valid) is
first decoded to Windows-1252 as the engine decodes it. Every document also holds "xfirstword" at 1 and
"xlastword" at its last word (1 when it has none).

table: picks words of document frequency 1, 2, 10, 100 (the nearest there
is), about half the documents and the highest, and prints one line per
request: where it holds ("both": the index and the unindexed scan; "index"
or "scan" would mark an answer for one of them only), whether hit counts are compared
(1, else 0), the request, and the matching documents as path:hits in path
order, all tab-separated. Hit counts follow the engine: the positions of
every matching term for words, AND, OR and wildcards; the positions the
phrase occurrences cover for phrases; the positions of the first operand for
'a AND NOT b'; 0 for 'NOT a'; for 'a W/n b' the positions of every
occurrence of either side (a phrase with all its words) that has a word
within n of a word of the other side. A quoted text is the phrase of its
words, a quoted word folded like any other; the markers named in a request
are found where the index keeps them.

words: every key of the folder's documents in byte order with the number
of documents holding it and its number of positions, tab-separated.

peers: for each query of the bench-peers query file, the number of
documents that match under the engine's rule and under the peers' rule
(Unicode alphanumerics of the decoded text, lower-cased), tab-separated with
the query line, then, in the documents only the peers' rule finds, the
engine's commonest words (as the text has them) that the peers' rule
splits into the query's first word and more.
"""
import codecs
import importlib.util
import os
import re
import sys
import unicodedata

_spec = importlib.util.spec_from_file_location(
    'gen_codepages', os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'platform',
                                  'gen_codepages.py'))
_pages = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_pages)

MAXLEN = 32
CONNECTORS = {'xfilter', 'nlq', 'word', 'phrase', 'contains', 'and', 'or', 'not', 'to', 'notwithin',
              'wi'}
DEFAULT_SPACES = b' \t\n\r~`@#$^&*-+=|{[}]<>/\\"\':;!?(),.\x0c'
UNDEFINED_1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D}
MARKERS = (b'xfirstword', b'xlastword')


def ansi_char(b):
    return chr(b) if b in UNDEFINED_1252 else bytes([b]).decode('cp1252')


def lower_byte(b):
    low = ansi_char(b).lower()
    if len(low) != 1:
        return b
    for c in range(256):
        if ansi_char(c) == low:
            return c
    return b


def is_letter(b):
    if b in (ord('_'), ord('@')):
        return True
    cat = unicodedata.category(ansi_char(b))
    return cat.startswith('L') or cat == 'Nd'


def engine_tables(hyphens):
    letters, material, key = set(), set(), {}
    for b in range(1, 256):
        if is_letter(b):
            letters.add(b)
            material.add(b)
            key[b] = lower_byte(b)
        elif b == ord('-'):
            key[b] = b if hyphens == 'keep' else None
        elif b in DEFAULT_SPACES:
            key[b] = None
        else:
            # Ignored characters: inside a word, dropped from its key.
            if b > 13 and b not in (25, 26):
                material.add(b)
            key[b] = None
    cls = lambda s: b'[' + b''.join(re.escape(bytes([c])) for c in sorted(s)) + b']'
    tail = b'(?:-(?!-))?' if hyphens == 'keep' else b''
    word = re.compile(cls(letters) + cls(material) + b'*' + tail)
    table = bytes(key[b] if key.get(b) is not None else 0 for b in range(256))
    drop = bytes(b for b in range(256) if key.get(b) is None)
    return word, table, drop


SNIFF = 4096


def is_utf8(data, cut):
    """Well-formed UTF-8 with a non-ASCII character (a sequence the end
    cuts short allowed with cut)."""
    try:
        codecs.getincrementaldecoder('utf-8')().decode(data, final=not cut)
    except UnicodeDecodeError:
        return False
    return any(b >= 0x80 for b in data)


def engine_bytes(data):
    """A plain-text document as the engine reads it: UTF-8 after its mark,
    or unmarked when its first 4096 bytes are UTF-8 (all of them when that is
    the whole document), decoded to Windows-1252 by the engine's best fit;
    bytes of ill-formed sequences stay. Other documents are their bytes."""
    marked = data.startswith(b'\xef\xbb\xbf')
    if marked:
        data = data[3:]
    elif not (is_utf8(data[:SNIFF], True) and (len(data) > SNIFF or is_utf8(data, False))):
        return data
    out = bytearray()
    for ch in data.decode('utf-8', errors='surrogateescape'):
        cp = ord(ch)
        if 0xDC80 <= cp <= 0xDCFF:
            out.append(cp - 0xDC00)
        else:
            out.append(_pages.best_fit(ch, 'cp1252') if cp <= 0xFFFF else ord('?'))
    return bytes(out)


def engine_words(data, rule):
    word, table, drop = rule
    return [m.group().translate(table, drop)[:MAXLEN] for m in word.finditer(data)]


PEER_WORD = re.compile(r'[^\W_]+')


def peer_words(data):
    return PEER_WORD.findall(data.decode('cp1252', errors='replace').lower())


class Doc:
    def __init__(self, path, words):
        self.path = path
        self.words = words
        self.positions = {}
        for n, w in enumerate(words, start=1):
            self.positions.setdefault(w, []).append(n)
        self.positions.setdefault(b'xfirstword', []).insert(0, 1)
        self.positions.setdefault(b'xlastword', []).append(max(len(words), 1))

    def hits(self, word):
        return len(self.positions.get(word, ()))

    def phrase(self, words):
        """Positions covered by the phrase's occurrences."""
        covered = set()
        n = len(words)
        for start in self.positions.get(words[0], ()):
            if start <= 0:
                continue
            seq = self.words[start - 1:start - 1 + n]
            if seq == list(words):
                covered.update(range(start, start + n))
        return covered

    def occurrences(self, words):
        """Each occurrence of a word or phrase as the set of its positions."""
        n = len(words)
        return [set(range(start, start + n)) for start in self.positions.get(words[0], ())
                if start > 0 and (n == 1 or self.words[start - 1:start - 1 + n] == list(words))]

    def within(self, a, b, n):
        """Positions of 'a W/n b': every occurrence of either side with a word
        within n of a word of the other side, with all its words."""
        sides = (self.occurrences(a), self.occurrences(b))
        words = [set().union(*side) for side in sides]
        out = set()
        for i, side in enumerate(sides):
            for occ in side:
                if any(abs(p - q) <= n for p in occ for q in words[1 - i]):
                    out |= occ
        return out

    def prefix(self, head):
        keys = {w for w in self.positions if w.startswith(head) and w not in MARKERS}
        return len({p for w in keys for p in self.positions[w]}), keys


def read_folder(folder, rule):
    docs = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                docs.append(Doc(os.path.abspath(path), engine_words(engine_bytes(f.read()), rule)))
    docs.sort(key=lambda d: d.path)
    return docs


def plain(word):
    return re.fullmatch(rb'[a-z]{3,20}', word) is not None and word.decode() not in CONNECTORS


def pick_words(docs):
    df = {}
    for d in docs:
        for w in d.positions:
            if plain(w) and w not in MARKERS:
                df[w] = df.get(w, 0) + 1
    by_df = sorted(df.items(), key=lambda kv: (kv[1], kv[0]))
    highest = max(df.values())

    def nearest(target, taken):
        best = min((abs(v - target), v) for w, v in by_df if w not in taken)[1]
        return next(w for w, v in by_df if v == best and w not in taken)

    taken = []
    for target in (1, 2, 10, 100, len(docs) // 2, highest):
        taken.append(nearest(target, taken))
    return taken, df


def common_phrase(docs, n, df_target, exclude):
    counts = {}
    for d in docs:
        seen = set()
        for i in range(len(d.words) - n + 1):
            seq = tuple(d.words[i:i + n])
            if all(plain(w) for w in seq):
                seen.add(seq)
        for s in seen:
            counts[s] = counts.get(s, 0) + 1
    cands = sorted((abs(c - df_target), s) for s, c in counts.items() if s not in exclude)
    return cands[0][1]


def connector_phrase(docs, df_target):
    """A phrase of three words with a connector word in its middle."""
    counts = {}
    for d in docs:
        seen = set()
        for i in range(len(d.words) - 2):
            seq = tuple(d.words[i:i + 3])
            if seq[1] in (b'and', b'or') and plain(seq[0]) and plain(seq[2]):
                seen.add(seq)
        for seq in seen:
            counts[seq] = counts.get(seq, 0) + 1
    return min((abs(c - df_target), seq) for seq, c in counts.items())[1]


def neighbour(docs, words, n, length):
    """The plain words (length of them in a row) that stand apart from the
    phrase and within n of it in most documents."""
    counts = {}
    for d in docs:
        seen = set()
        for occ in d.occurrences(words):
            lo, hi = min(occ), max(occ)
            for start in range(max(1, lo - n - length + 1), hi + n + 1):
                seq = tuple(d.words[start - 1:start - 1 + length])
                span = set(range(start, start + length))
                if len(seq) == length and not span & occ and all(plain(w) for w in seq) and \
                        not set(seq) & set(words):
                    seen.add(seq)
        for seq in seen:
            counts[seq] = counts.get(seq, 0) + 1
    return min(counts, key=lambda seq: (-counts[seq], seq))


def table(folder, rule):
    docs = read_folder(folder, rule)
    (w1, w2, w10, w100, whalf, wtop), df = pick_words(docs)
    s = lambda w: w.decode()
    lines = []

    def emit(where, compare, request, found):
        cells = ['%s:%d' % (d.path, h) for d, h in found]
        lines.append('\t'.join([where, str(compare), request] + cells))

    for w in (w1, w2, w10, w100, whalf, wtop):
        emit('both', 1, s(w), [(d, d.hits(w)) for d in docs if d.hits(w)])
    for a, b in ((w10, w100), (w2, wtop), (whalf, wtop), (w1, w2), (w1, wtop)):
        emit('both', 1, '%s AND %s' % (s(a), s(b)),
             [(d, d.hits(a) + d.hits(b)) for d in docs if d.hits(a) and d.hits(b)])
    for terms in ((w1, w2, w10), (w100, whalf, wtop)):
        emit('both', 1, ' OR '.join(s(t) for t in terms),
             [(d, sum(d.hits(t) for t in terms)) for d in docs if any(d.hits(t) for t in terms)])
    phrases = [common_phrase(docs, 2, len(docs) // 2, ()), common_phrase(docs, 2, 10, ()),
               common_phrase(docs, 3, 10, ())]
    # Two words that occur often but never side by side.
    nowhere = next((a, b) for a in (wtop, whalf, w100) for b in (w100, whalf, wtop, w10)
                   if a != b and not any(d.phrase((a, b)) for d in docs))
    phrases.append(nowhere)
    for p in phrases:
        found = [(d, len(d.phrase(p))) for d in docs]
        emit('both', 1, ' '.join(s(w) for w in p), [(d, h) for d, h in found if h])
    for head in (b'lic', b'x'):
        # A wildcard matches words of the text, never the marker words.
        found = [(d, d.prefix(head)[0]) for d in docs]
        emit('both', 1, s(head) + '*', [(d, h) for d, h in found if h])
    # A quoted text of several words is the phrase of its words, connector
    # words among them; a quoted word is folded as the index folds words.
    quoted = [phrases[0], phrases[2], connector_phrase(docs, 10), (wtop,), (w10,)]
    for p in quoted:
        found = [(d, len(d.phrase(p))) for d in docs]
        emit('both', 1, '"%s"' % ' '.join(s(w) for w in p), [(d, h) for d, h in found if h])
    for p in (quoted[0], quoted[3]):
        found = [(d, len(d.phrase(p))) for d in docs]
        emit('both', 1, '"%s"' % ' '.join(s(w) for w in p).upper(), [(d, h) for d, h in found if h])
    found = [(d, len(d.phrase(phrases[1]))) for d in docs]
    emit('both', 1, '%s "%s"' % (s(phrases[1][0]), s(phrases[1][1])), [(d, h) for d, h in found if h])
    # The markers, named in a request, are found at the first and the last
    # word, alone and near other words.
    for marker, edge in zip(MARKERS, (slice(0, 3), slice(-3, None))):
        emit('both', 1, s(marker), [(d, 1) for d in docs])
        emit('both', 1, s(marker).upper(), [(d, 1) for d in docs])
        at_edge = {}
        for d in docs:
            for w in set(d.words[edge]):
                if plain(w):
                    at_edge[w] = at_edge.get(w, 0) + 1
        common = sorted(at_edge, key=lambda w: (-at_edge[w], w))
        for w, n in ((common[0], 3), (common[1], 10)):
            found = [(d, len(d.within((w,), (marker,), n))) for d in docs]
            emit('both', 1, '%s W/%d %s' % (s(w), n, s(marker)), [(d, h) for d, h in found if h])
    # W/N with a phrase on either side: a near phrase gives all its words.
    for a, b, n in (((wtop,), phrases[0], 6), (phrases[2], neighbour(docs, phrases[2], 4, 1), 4),
                    (phrases[0], neighbour(docs, phrases[0], 8, 2), 8)):
        found = [(d, len(d.within(a, b, n))) for d in docs]
        emit('both', 1, '%s W/%d %s' % (' '.join(s(w) for w in a), n, ' '.join(s(w) for w in b)),
             [(d, h) for d, h in found if h])
    # A term longer than the keys: looked up by the part the index keeps.
    full = b''
    for d in docs:
        with open(d.path, 'rb') as f:
            for m in rule[0].finditer(engine_bytes(f.read())):
                w = m.group().translate(rule[1], rule[2])
                if len(w) > len(full) and re.fullmatch(rb'[a-z0-9_]+', w):
                    full = w
    if len(full) > MAXLEN:
        key = full[:MAXLEN]
        emit('both', 1, s(full), [(d, d.hits(key)) for d in docs if d.hits(key)])
    emit('both', 1, 'NOT %s' % s(w100), [(d, 0) for d in docs if not d.hits(w100)])
    emit('both', 1, '%s AND NOT %s' % (s(wtop), s(w100)),
         [(d, d.hits(wtop)) for d in docs if d.hits(wtop) and not d.hits(w100)])
    sys.stdout.write('\n'.join(lines) + '\n')


def words(folder, rule):
    keys = {}
    for d in read_folder(folder, rule):
        for w, positions in d.positions.items():
            k = keys.setdefault(w, [0, 0])
            k[0] += 1
            k[1] += len(positions)
    out = sys.stdout.buffer
    for w in sorted(keys):
        out.write(b'%s\t%d\t%d\n' % (w, keys[w][0], keys[w][1]))


def parse_query(line):
    parts = line.split()
    return parts[0], [p.encode() for p in parts[1:]]


def matches(kind, terms, wordset, joined, prefix_words):
    if kind == 'WORD':
        return terms[0] in wordset
    if kind == 'AND':
        return all(t in wordset for t in terms)
    if kind == 'OR':
        return any(t in wordset for t in terms)
    if kind == 'PHRASE':
        return b' ' + b' '.join(terms) + b' ' in joined
    if kind == 'PREFIX':
        return any(w.startswith(terms[0]) for w in prefix_words)
    return False


def peers(corpus, query_file, rule):
    queries = []
    with open(query_file) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                queries.append((line,) + parse_query(line))
    engine = [0] * len(queries)
    peer = [0] * len(queries)
    # Where the peers find a document and the engine does not: the engine's
    # words there that hold the query's first word, by documents.
    why = [{} for _ in queries]
    for root, dirs, files in os.walk(corpus):
        dirs.sort()
        for name in sorted(files):
            with open(os.path.join(root, name), 'rb') as f:
                data = f.read()
            text = engine_bytes(data)
            mine = engine_words(text, rule)
            theirs = [w.encode('cp1252', errors='replace') for w in peer_words(data)]
            found = {}
            for side, counts, words in ((0, engine, mine), (1, peer, theirs)):
                wordset = set(words)
                joined = b' ' + b' '.join(words) + b' '
                for i, (line, kind, terms) in enumerate(queries):
                    if matches(kind, terms, wordset, joined, wordset):
                        counts[i] += 1
                        found[(side, i)] = True
            spans = None
            for i, (line, kind, terms) in enumerate(queries):
                if found.get((1, i)) and not found.get((0, i)):
                    if spans is None:
                        spans = [m.group() for m in rule[0].finditer(text)]
                    head = terms[0].decode()
                    for w in {w for w in spans if terms[0] in w.lower()}:
                        parts = peer_words(w)
                        if kind == 'PREFIX':
                            split = any(p.startswith(head) for p in parts) and not \
                                w.translate(rule[1], rule[2])[:MAXLEN].startswith(terms[0])
                        else:
                            split = head in parts and w.translate(rule[1], rule[2])[:MAXLEN] != terms[0]
                        if split:
                            why[i][w] = why[i].get(w, 0) + 1
    print('query\tengine_rule\tpeer_rule\tengine words the peers split into the first word and more')
    for i, (line, kind, terms) in enumerate(queries):
        top = sorted(why[i].items(), key=lambda kv: (-kv[1], kv[0]))[:4]
        words = ', '.join('%s (%d)' % (w.decode('cp1252', errors='replace'), n) for w, n in top)
        print('%s\t%d\t%d\t%s' % (line, engine[i], peer[i], words))


def main(argv):
    hyphens = 'space'
    args = []
    for a in argv[1:]:
        if a.startswith('--hyphens='):
            hyphens = a.split('=', 1)[1]
        else:
            args.append(a)
    rule = engine_tables(hyphens)
    if len(args) == 2 and args[0] == 'table':
        table(args[1], rule)
        return 0
    if len(args) == 2 and args[0] == 'words':
        words(args[1], rule)
        return 0
    if len(args) == 3 and args[0] == 'peers':
        peers(args[1], args[2], rule)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))

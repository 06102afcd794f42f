"""Writes NAME.htmlparser.txt beside each HTML document of tests/data/import:
what Python's html.parser reads from it, one item a line, TAB-separated:

  TITLE  the <title> text, blanks collapsed
  HREF   each <a href> value, in order
  META   name (NAME, else HTTP-EQUIV, else "Meta") and CONTENT, when CONTENT is not blank
  H1/H2  the words of each such heading, blanks collapsed

Run: python3 tests/import/gen_htmlexpect.py
"""
import html.parser
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', 'data', 'import')
NAMES = ['handmade-html4', 'lo-export', 'abiword-export']


def collapse(text):
    return re.sub(r'\s+', ' ', text).strip()


class Reader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.items = []
        self.title = None
        self.in_title = False
        self.heading = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'title' and self.title is None:
            self.in_title = True
            self.title = ''
        elif tag == 'a' and a.get('href') is not None:
            self.items.append(('HREF', a['href']))
        elif tag == 'meta':
            content = a.get('content') or ''
            name = a.get('name') if 'name' in a else a.get('http-equiv')
            if not (name or '').strip():
                name = 'Meta'
            if content.strip():
                self.items.append(('META', name, content))
        elif tag in ('h1', 'h2'):
            self.heading = [tag.upper(), '']

    def handle_endtag(self, tag):
        if tag == 'title':
            self.in_title = False
        elif tag in ('h1', 'h2') and self.heading is not None:
            self.items.append((self.heading[0], collapse(self.heading[1])))
            self.heading = None

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        if self.heading is not None:
            self.heading[1] += data


for name in NAMES:
    with open(os.path.join(DATA, name + '.html'), 'rb') as f:
        raw = f.read()
    encoding = 'utf-8' if b'charset=utf-8' in raw.lower() or b'charset="utf-8"' in raw.lower() else 'cp1252'
    reader = Reader()
    reader.feed(raw.decode(encoding))
    reader.close()
    lines = ['TITLE\t' + collapse(reader.title or '')]
    lines += ['\t'.join(item) for item in reader.items]
    with open(os.path.join(DATA, name + '.htmlparser.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')

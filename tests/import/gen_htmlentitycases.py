"""Writes tests/import/htmlentitycases.h: entity texts and the bytes Python's
html.unescape gives for them, mapped to Windows-1252 by the rule of
platform/gen_codepages.py (the page's byte, else the unaccented letter, else
'?'), except where the reader keeps forms of its own, listed in OWN; among
them every entity of HTML 4.

Run: python3 tests/import/gen_htmlentitycases.py > tests/import/htmlentitycases.h
"""
import html
import html.entities
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    'gen_codepages', os.path.join(HERE, '..', '..', 'platform', 'gen_codepages.py'))
pages = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pages)

LETTERS = ('Aacute Agrave Acirc Atilde Aring Auml AElig Ccedil Eacute Egrave Ecirc Euml '
           'Iacute Igrave Icirc Iuml ETH Ntilde Oacute Ograve Ocirc Otilde Ouml Oslash '
           'Uacute Ugrave Ucirc Uuml Yacute THORN szlig aacute agrave acirc atilde auml '
           'aring aelig ccedil eacute egrave ecirc euml iacute igrave icirc iuml eth ntilde '
           'oacute ograve ocirc otilde ouml oslash uacute ugrave ucirc uuml yacute thorn yuml').split()

# The reader's own forms: what it gives where html.unescape differs.
OWN = {
    '&reg;': b'(r)', '&trade;': b'(tm)', '&copy;': b'(c)', '&nbsp;': b' ',
    '&Amp;': b'&Amp;', '&foo;': b'&foo;', '&notanentity;': b'&notanentity;',
    # A name beyond the reader's own rows needs its ';' (html.unescape
    # takes the start of this one for the legacy 'not').
    '&notin': b'&notin',
    '&#0;': b' ', '&#;': b' ', '&#x;': b' ', '&#x10FFFF;': b'?',
}


def ansi(text):
    return bytes(pages.best_fit(ch, 'cp1252') for ch in text)


def cases():
    texts = ['&%s;' % n for n in ['lt', 'gt', 'amp', 'quot'] + LETTERS]
    texts += ['&%s' % n for n in ['lt', 'gt', 'amp', 'quot', 'eacute', 'Ouml', 'szlig']]
    texts += ['&ampx', '&lt;b', '&#233;', '&#233', '&#65;', '&#x41;', '&#X41;', '&#xe9;', '&#xE9',
              '&#8217;', '&#x2019;', '&#8364;', '&#x20AC;', '&#x1F600;', '&#1234567890123;',
              '&#99999999999;', '&#xD800;', '&#x110000;', '&#x10FFFF;', '&#338;', '&#x161;',
              '&#233abc', '&#x41g', '&#32;', '& b', '&;', '&&amp;', 'R&D']
    texts += ['&#%d;' % v for v in range(128, 160) if v not in pages.UNDEFINED_1252]
    texts += ['&#%d' % v for v in (150, 151, 160, 255)]
    # Every entity of HTML 4 (html.entities' name2codepoint holds their 252
    # names), with its ';' and, for a few, without.
    texts += ['&%s;' % n for n in sorted(html.entities.name2codepoint)]
    texts += ['&hellip', '&rsquo', '&notin']
    texts += ['bash&rsquo;s', '&euro;5', '&Alpha;&alpha;']
    texts += list(OWN)
    seen = set()
    for t in texts:
        if t in seen:
            continue
        seen.add(t)
        yield t, OWN.get(t, ansi(html.unescape(t)))


def c_text(b):
    out = ''
    for x in b:
        ch = chr(x)
        if ch in '"\\?':
            out += '\\' + ch
        elif 32 <= x < 127:
            out += ch
        else:
            out += '\\x%02x""' % x
    return '"' + out + '"'


print('// Written by tests/import/gen_htmlentitycases.py; do not edit.')
print('#ifndef TESTS_IMPORT_HTMLENTITYCASES_H')
print('#define TESTS_IMPORT_HTMLENTITYCASES_H')
print()
print('struct HtmlEntityCase {')
print('    const char *text;     // an entity text as it stands in a document')
print('    const char *expected; // its bytes in Windows-1252')
print('};')
print()
print('inline const HtmlEntityCase kHtmlEntityCases[] = {')
for t, b in cases():
    print('    {%s, %s},' % (c_text(t.encode('latin-1')), c_text(b)))
print('};')
print()
print('// The 62 letter entities and their code points, as html.entities has them.')
print('struct HtmlLetterEntity {')
print('    const char *name;')
print('    int code;')
print('};')
print()
print('inline const HtmlLetterEntity kHtmlLetterEntities[] = {')
import html.entities
for n in LETTERS:
    print('    {"%s", %d},' % (n, html.entities.name2codepoint[n]))
print('};')
print()
print('#endif')

// TextEncoding: how the bytes of a plain-text or HTML document carry their
// characters, told from its first bytes: a UTF-8 or UTF-16 byte-order mark,
// or (where the reader allows it) bytes that hold non-ASCII characters and
// are valid UTF-8 throughout; everything else is text of the 8-bit page.
// The readers decode what is not 8-bit text to Windows-1252 through the
// engine's Unicode map (platform/codepage.h).
#ifndef IMPORT_TEXTENCODING_H
#define IMPORT_TEXTENCODING_H

#include <cstddef>
#include <cstdint>

enum class TextEncoding { kBytes, kUtf8, kUtf16LE, kUtf16BE };

struct SniffedEncoding {
    TextEncoding encoding = TextEncoding::kBytes;
    int32_t markLength = 0;  // bytes of the byte-order mark before the text
};

// The encoding of a document whose first n bytes are `bytes` (a sample:
// a sequence cut by its end counts as valid). Unmarked UTF-8 is taken only
// with `unmarkedUtf8`.
SniffedEncoding sniffEncoding(const unsigned char *bytes, size_t n, bool unmarkedUtf8);

// True when the n bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF) and hold at least one non-ASCII
// character; with `cutAtEnd` a sequence that the end cuts short counts.
bool isUtf8Text(const unsigned char *bytes, size_t n, bool cutAtEnd);

// The number of bytes after a UTF-8 lead byte (1 to 3), or -1 for a byte
// that leads no sequence; `low` and `high` bound the first byte after it.
int utf8Trail(unsigned char lead, unsigned char &low, unsigned char &high);

// Reads the UTF-8 sequence that `lead` (0x80 or above) begins, its further
// bytes from `next` (-1 at the end; a value above 0xFF, what a reader has
// already decoded, belongs to no sequence). Well formed: returns its length,
// its bytes in `bytes`, lead first. Ill formed: returns 0, and bytes[1] to
// bytes[count] are the values read after the lead, for the caller to read
// again (the end is not among them).
template <typename Next>
int readUtf8Sequence(int lead, Next next, int (&bytes)[4], int &count)
{
    unsigned char low;
    unsigned char high;
    const int trail = utf8Trail(static_cast<unsigned char>(lead), low, high);
    bytes[0] = lead;
    count = 0;
    for (int k = 1; k <= trail; ++k) {
        const int b = next();
        if (b < 0)
            return 0;
        bytes[k] = b;
        count = k;
        if (b < low || b > high)
            return 0;
        low = 0x80;
        high = 0xBF;
    }
    return trail < 0 ? 0 : trail + 1;
}

// The UTF-16 code unit of two bytes, little-endian or big-endian.
inline int32_t utf16Unit(int first, int second, bool littleEndian)
{
    return littleEndian ? first | (second << 8) : (first << 8) | second;
}

// The character that the UTF-16 unit `unit` begins, further units from
// `next` (-1 at the end): a unit of the Basic Multilingual Plane is itself,
// a surrogate pair (a character beyond the page) and a lone half are '?'.
// A unit read after a lone high half is a character of its own: it goes to
// `again` for the caller to read again, else `again` is -1.
template <typename Next>
uint32_t readUtf16Character(int32_t unit, Next next, int32_t &again)
{
    again = -1;
    if (unit < 0xD800 || unit > 0xDFFF)
        return static_cast<uint32_t>(unit);
    if (unit <= 0xDBFF) {
        const int32_t low = next();
        if (low >= 0 && (low < 0xDC00 || low > 0xDFFF))
            again = low;
    }
    return '?';
}

// A well-formed sequence that readUtf8Sequence gave, as Windows-1252 (its
// best fit or '?'); its bytes also go to `text` (room for 4).
unsigned char utf8SequenceToAnsi(const int (&bytes)[4], int length, char *text);

#endif

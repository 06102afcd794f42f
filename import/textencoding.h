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

#endif

/*
 * Tells from a document's first bytes whether they are UTF-8, UTF-16 or 8-bit text, and turns
 * single UTF-8 characters into the 8-bit page. sniffEncoding looks for byte-order marks first and
 * falls back on isUtf8Text, which checks each sequence against the bounds that utf8Trail sets.
 * readUtf8Sequence in the header uses the same bounds, so both accept the same sequences. Nothing
 * is kept between calls.
 */
#include "import/textencoding.h"

#include "platform/codepage.h"

#include <cstdint>
#include <cstring>

// The narrowed bounds exclude what the length alone would let through: overlong forms after 0xE0
// and 0xF0, surrogates after 0xED, values above U+10FFFF after 0xF4. 0xC0 and 0xC1 could begin
// only overlong forms and give -1.
int utf8Trail(unsigned char lead, unsigned char &low, unsigned char &high)
{
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
        return 3;
    }
    return -1;
}

bool isUtf8Text(const unsigned char *bytes, size_t n, bool cutAtEnd)
{
    if (bytes == nullptr)
        return false;
    bool nonAscii = false;
    size_t i = 0;
    while (i < n) {
        // Runs of ASCII eight bytes at a time.
        for (uint64_t v; i + 8 <= n; i += 8) {
            std::memcpy(&v, bytes + i, sizeof v);
            if (v & 0x8080808080808080ULL)
                break;
        }
        if (i >= n)
            break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        unsigned char low;
        unsigned char high;
        const int trail = utf8Trail(lead, low, high);
        if (trail < 0)
            return false;
        for (int k = 1; k <= trail; ++k) {
            // The lead byte is itself non-ASCII, so a cut sequence can answer true without
            // nonAscii having been set.
            if (i + static_cast<size_t>(k) >= n)
                return cutAtEnd;
            const unsigned char b = bytes[i + static_cast<size_t>(k)];
            if (b < low || b > high)
                return false;
            low = 0x80;
            high = 0xBF;
        }
        nonAscii = true;
        i += static_cast<size_t>(trail) + 1;
    }
    return nonAscii;
}

SniffedEncoding sniffEncoding(const unsigned char *bytes, size_t n, bool unmarkedUtf8)
{
    SniffedEncoding out;
    if (bytes == nullptr)
        return out;
    if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        out.encoding = TextEncoding::kUtf8;
        out.markLength = 3;
    } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        out.encoding = TextEncoding::kUtf16LE;
        out.markLength = 2;
    } else if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        out.encoding = TextEncoding::kUtf16BE;
        out.markLength = 2;
    } else if (unmarkedUtf8 && isUtf8Text(bytes, n, true)) {
        // markLength stays 0, since all the bytes are text.
        out.encoding = TextEncoding::kUtf8;
    }
    return out;
}

unsigned char utf8SequenceToAnsi(const int (&bytes)[4], int length, char *text)
{
    for (int i = 0; i < length; ++i)
        text[i] = static_cast<char>(bytes[i]);
    // The '?' stands if the conversion stores nothing.
    char out = '?';
    utf8ToAnsi(text, static_cast<size_t>(length), &out, 1);
    return static_cast<unsigned char>(out);
}

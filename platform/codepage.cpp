/*
 * Converts, classifies and compares single-byte text by table lookup, so results don't depend on
 * the process locale. The buffer functions share two loops that take the table as a parameter, and
 * the classifiers test bits of one class table. UTF-16 and UTF-8 input is first decoded to code
 * points, and unicodeToAnsi then picks the byte for each. Both decoders stop at the output
 * capacity and add no terminator.
 */
#include "platform/codepage.h"

#include "platform/codepagetables.h"

namespace {

// Where char is signed, bytes from 0x80 up would otherwise become negative table indexes.
inline unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

uint32_t mapInPlace(char *text, uint32_t length, const unsigned char *map)
{
    if (text == nullptr)
        return 0;
    for (uint32_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(map[byteOf(text[i])]);
    return length;
}

bool mapCopy(const char *source, char *target, uint32_t length, const unsigned char *map)
{
    if (source == nullptr || target == nullptr)
        return false;
    for (uint32_t i = 0; i < length; ++i)
        target[i] = static_cast<char>(map[byteOf(source[i])]);
    return true;
}

inline bool hasClass(char c, unsigned char bits)
{
    return (codepage::kAnsiClass[byteOf(c)] & bits) != 0;
}

}  // namespace

uint32_t CharUpperBuffA(char *text, uint32_t length)
{
    return mapInPlace(text, length, codepage::kAnsiUpper);
}

uint32_t CharLowerBuffA(char *text, uint32_t length)
{
    return mapInPlace(text, length, codepage::kAnsiLower);
}

bool CharToOemBuffA(const char *source, char *target, uint32_t length)
{
    return mapCopy(source, target, length, codepage::kAnsiToOem);
}

bool OemToCharBuffA(const char *source, char *target, uint32_t length)
{
    return mapCopy(source, target, length, codepage::kOemToAnsi);
}

bool IsCharAlphaA(char c) { return hasClass(c, codepage::kClassAlpha); }

bool IsCharAlphaNumericA(char c)
{
    return hasClass(c, codepage::kClassAlpha | codepage::kClassDigit);
}

bool IsCharUpperA(char c) { return hasClass(c, codepage::kClassUpper); }

bool IsCharLowerA(char c) { return hasClass(c, codepage::kClassLower); }

int lstrcmpiA(const char *a, const char *b)
{
    // Two nulls compare equal; a single null gives -1 or 1, so it sorts even before an empty text.
    if (a == nullptr || b == nullptr)
        return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    for (;; ++a, ++b) {
        const int ca = codepage::kAnsiLower[byteOf(*a)];
        const int cb = codepage::kAnsiLower[byteOf(*b)];
        if (ca != cb)
            return ca - cb;
        // The mapped bytes are equal here, so one zero test covers the end of both texts.
        if (ca == 0)
            return 0;
    }
}

unsigned char unicodeToAnsi(uint32_t codePoint)
{
    // This bound also keeps the index below at 0xFF or less.
    if (codePoint > 0xFFFF)
        return '?';
    // The high byte selects a page and the low byte an entry in it: 0x20AC reads index entry 0x20,
    // then entry 0xAC of that page.
    return codepage::kUnicodePages[codepage::kUnicodePageIndex[codePoint >> 8]][codePoint & 0xFF];
}

uint32_t ansiToUnicode(unsigned char c)
{
    static constexpr uint16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    // Only 0x80 to 0x9F need the table, as the other bytes equal their code points: 0x80 gives
    // 0x20AC, 0xE9 stays 0xE9.
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

namespace {

const unsigned char *pageTable(int32_t codePage)
{
    if (codePage == 437)
        return codepage::kOemToAnsi;
    for (int i = 0; i < codepage::kOtherPageCount; ++i)
        if (codepage::kOtherPageNumbers[i] == codePage)
            return codepage::kOtherPagesToAnsi[i];
    return nullptr;
}

}  // namespace

// 1252 is tested by itself because it is the target page and needs no conversion table.
bool hasCodePage(int32_t codePage) { return codePage == 1252 || pageTable(codePage) != nullptr; }

unsigned char codePageToAnsi(int32_t codePage, unsigned char byte)
{
    const unsigned char *table = pageTable(codePage);
    return table != nullptr ? table[byte] : byte;
}

size_t utf16ToAnsi(const unsigned char *bytes, size_t units, char *out, size_t capacity)
{
    if (bytes == nullptr || out == nullptr)
        return 0;
    size_t written = 0;
    for (size_t i = 0; i < units && written < capacity; ++i) {
        const uint32_t unit = bytes[2 * i] | (static_cast<uint32_t>(bytes[2 * i + 1]) << 8);
        // A high surrogate swallows the low one after it and is then converted itself, giving one
        // '?' for the pair. Without a low surrogate behind it, the next unit is converted on its
        // own.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const uint32_t low = bytes[2 * i + 2] | (static_cast<uint32_t>(bytes[2 * i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF)
                ++i;
        }
        out[written++] = static_cast<char>(unicodeToAnsi(unit));
    }
    return written;
}

size_t utf8ToAnsi(const char *text, size_t length, char *out, size_t capacity)
{
    if (text == nullptr || out == nullptr)
        return 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    size_t written = 0;
    size_t i = 0;
    while (i < length && written < capacity) {
        const unsigned char lead = p[i];
        int extra;
        uint32_t cp;
        // The smallest code point that needs this sequence length; a lower result means an
        // overlong form.
        uint32_t least;
        if (lead < 0x80) {
            extra = 0, cp = lead, least = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07, least = 0x10000;
        } else {
            out[written++] = '?';
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= static_cast<size_t>(extra); ++k) {
            if (i + k >= length || (p[i + k] & 0xC0) != 0x80)
                break;
            // Each continuation byte adds six bits: E2 82 AC grows from 0x2 through 0x82 to
            // 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (k <= static_cast<size_t>(extra) || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // The lead and the continuation bytes seen belong to no character.
            out[written++] = '?';
            // k counts the lead and the continuation bytes accepted, so the byte that broke the
            // sequence is decoded afresh: E2 82 41 gives '?' and then 'A'.
            i += k;
            continue;
        }
        out[written++] = static_cast<char>(unicodeToAnsi(cp));
        i += k;
    }
    return written;
}

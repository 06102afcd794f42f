#include "platform/codepage.h"

#include "platform/codepagetables.h"

namespace {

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
    if (a == nullptr || b == nullptr)
        return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    for (;; ++a, ++b) {
        const int ca = codepage::kAnsiLower[byteOf(*a)];
        const int cb = codepage::kAnsiLower[byteOf(*b)];
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

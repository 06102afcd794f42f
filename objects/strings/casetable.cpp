/*
 * Converts single characters, texts and byte blocks by looking each byte up in one of four
 * 256-byte maps. All lookups go through CaseTable::map, which reaches one shared Tables object
 * that is filled on the first call and only read after that.
 */
#include "objects/strings/casetable.h"

#include "platform/codepage.h"

namespace {

struct Tables {
    uint8_t maps[4][256];

    Tables()
    {
        // Each map starts as the identity, since the platform calls below convert in place: the
        // byte at position i must hold i beforehand to hold its mapped value afterwards. They take
        // a count, so the zero at position 0 does not end them.
        for (int m = 0; m < 4; ++m)
            for (int i = 0; i < 256; ++i)
                maps[m][i] = static_cast<uint8_t>(i);
        CharUpperBuffA(reinterpret_cast<char *>(maps[CaseTable::kUpper]), 256);
        CharLowerBuffA(reinterpret_cast<char *>(maps[CaseTable::kLower]), 256);
        char *toOem = reinterpret_cast<char *>(maps[CaseTable::kAnsiToOem]);
        CharToOemBuffA(toOem, toOem, 256);
        char *toAnsi = reinterpret_cast<char *>(maps[CaseTable::kOemToAnsi]);
        OemToCharBuffA(toAnsi, toAnsi, 256);
    }
};

const Tables &tables()
{
    // A function-local static is initialized once, even when several threads make the first call
    // together.
    static const Tables instance;
    return instance;
}

// Where char is signed, codes above 127 would otherwise become negative indexes.
inline uint8_t byteOf(char c) { return static_cast<uint8_t>(c); }

inline char mapped(CaseTable::Map which, char c)
{
    return static_cast<char>(CaseTable::map(which)[byteOf(c)]);
}

}  // namespace

const uint8_t *CaseTable::map(Map which)
{
    const int32_t index = (which >= kUpper && which <= kOemToAnsi) ? which : kUpper;
    return tables().maps[index];
}

char CaseTable::upper(char c) { return mapped(kUpper, c); }
char CaseTable::lower(char c) { return mapped(kLower, c); }
char CaseTable::ansiToOem(char c) { return mapped(kAnsiToOem, c); }
char CaseTable::oemToAnsi(char c) { return mapped(kOemToAnsi, c); }

void CaseTable::translate(char *text, Map which)
{
    if (text == nullptr)
        return;
    const uint8_t *m = map(which);
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(m[byteOf(*text)]);
}

void CaseTable::translateBytes(void *bytes, int32_t count, Map which)
{
    if (bytes == nullptr || count <= 0)
        return;
    const uint8_t *m = map(which);
    uint8_t *p = static_cast<uint8_t *>(bytes);
    for (int32_t i = 0; i < count; ++i)
        p[i] = m[p[i]];
}

bool CaseTable::isLetter(char c) { return upper(c) != lower(c); }
// A character without case, such as '5', maps to itself both ways, so isUpper and isLower are both
// true for it while isLetter is false.
bool CaseTable::isUpper(char c) { return c == upper(c); }
bool CaseTable::isLower(char c) { return c == lower(c); }

void CaseTable::build() { tables(); }

char ansiToOemChar(char c) { return CaseTable::ansiToOem(c); }
char oemToAnsiChar(char c) { return CaseTable::oemToAnsi(c); }

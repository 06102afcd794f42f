// wnDataLocation: where a synset's line lies in the WordNet data files (the
// part-of-speech letter that picks the file, the byte offset of the line).
// The indexes hand vectors of them to WordNet; the fast index packs each
// into one 32-bit value.
#ifndef SEARCH_WNDATALOCATION_H
#define SEARCH_WNDATALOCATION_H

#include "h/arrayasvector.h"

#include <cstdint>

#pragma pack(push, 1)
struct wnDataLocation {
    char partOfSpeech = ' ';   // 'n', 'v', 'a', 's', 'r'; a blank when unset
    int32_t offset = 0;        // 0 when unset

    wnDataLocation() = default;
    wnDataLocation(char letter, int32_t at) : partOfSpeech(letter), offset(at) {}
    bool operator==(const wnDataLocation &other) const
    {
        return partOfSpeech == other.partOfSpeech && offset == other.offset;
    }

    // The fast index's form: (code << 28) | offset with the codes 1 'n',
    // 2 'v', 3 'r', 4 'a' and 's', 0 for anything else. 0 (an empty slot)
    // for an offset that does not fit the low 28 bits.
    uint32_t pack() const;
    // The letter for codes 1 to 4 ('a' for 4), a blank otherwise.
    static wnDataLocation unpack(uint32_t value);
};
#pragma pack(pop)
static_assert(sizeof(wnDataLocation) == 5, "wnDataLocation packs into 5 bytes");

using wnLocations = ArrayAsVector<wnDataLocation>;

inline uint32_t wnDataLocation::pack() const
{
    if (offset < 0 || offset >= (1 << 28))
        return 0;
    uint32_t code = 0;
    switch (partOfSpeech) {
    case 'n': code = 1; break;
    case 'v': code = 2; break;
    case 'r': code = 3; break;
    case 'a':
    case 's': code = 4; break;
    default: break;
    }
    return (code << 28) | static_cast<uint32_t>(offset);
}

inline wnDataLocation wnDataLocation::unpack(uint32_t value)
{
    static const char kLetters[] = " nvra";
    const uint32_t code = value >> 28;
    return wnDataLocation(code >= 1 && code <= 4 ? kLetters[code] : ' ',
                          static_cast<int32_t>(value & 0x0FFFFFFFu));
}

#endif

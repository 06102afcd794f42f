// Keys of the trie key file and the bit arithmetic of its crit-bit trie.
// A key is 1 to 511 bytes without a zero byte; keys order by unsigned bytes,
// a shorter key before a longer one with the same beginning. Bit 0 is 0x80
// of the first byte. Every function here takes a key with its length and
// reads bytes past the length as zero, so no caller needs a padded buffer.
// Used by the leaf and record pages and by TrieFile.
#ifndef TRIE_TRIEKEY_H
#define TRIE_TRIEKEY_H

#include <cstdint>
#include <cstring>

constexpr int32_t kTrieMaxKeyLength = 511;   // longer keys are cut to this
constexpr int32_t kTrieKeyBufferSize = 512;  // key and terminator
constexpr int32_t kTrieValueSize = 12;       // three 32-bit values
constexpr int32_t kTrieLimitBit = 4096;      // a walk with this limit reaches a leaf

// Eight key bytes from p as one number that orders as the bytes do.
inline uint64_t trieKeyWord(const uint8_t *p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// <0, 0 or >0 as a sorts before, with or after b. Every lookup compares a
// key some dozen times and keys are short: a word at a time, in line,
// instead of a library call per comparison.
inline int trieCompareKeys(const uint8_t *a, int32_t aLength, const uint8_t *b, int32_t bLength)
{
    const int32_t common = aLength < bLength ? aLength : bLength;
    int32_t i = 0;
    for (; i + 8 <= common; i += 8) {
        const uint64_t x = trieKeyWord(a + i);
        const uint64_t y = trieKeyWord(b + i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    for (; i < common; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// True when one of the length bytes at p is zero.
inline bool trieHasZeroByte(const uint8_t *p, int32_t length)
{
    constexpr uint64_t kLow = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    int32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if (((word - kLow) & ~word & kHigh) != 0)
            return true;
    }
    for (; i < length; ++i)
        if (p[i] == 0)
            return true;
    return false;
}

inline uint8_t trieKeyByte(const uint8_t *key, int32_t length, int32_t index)
{
    return index >= 0 && index < length ? key[index] : 0;
}

// Bit `bit` (0 = 0x80 of byte 0) of a key: 0 or 1.
inline int trieKeyBit(const uint8_t *key, int32_t length, int32_t bit)
{
    if (bit < 0)
        return 0;
    return (trieKeyByte(key, length, bit / 8) & (0x80 >> (bit % 8))) != 0 ? 1 : 0;
}

// The first bit at which a and b differ, looking at whole bytes from the
// byte of `from` up to the byte before that of `last`, then at the byte of
// `last`, where only a bit not above `last` counts. -1 when there is none
// (last = -1 checks nothing). In line: a walk asks it at every node.
inline int32_t trieFirstDifferingBit(const uint8_t *a, int32_t aLength, const uint8_t *b, int32_t bLength,
                                     int32_t from, int32_t last)
{
    // Number of the highest set bit of a nonzero byte, 0x80 counting as 0.
    const auto highestBit = [](uint8_t value) { return __builtin_clz(static_cast<unsigned>(value)) - 24; };
    const int32_t firstByte = from / 8;
    const int32_t lastByte = last / 8;
    // Past both keys every byte reads zero, so nothing can differ there.
    const int32_t longer = aLength > bLength ? aLength : bLength;
    const int32_t wholeEnd = lastByte < longer ? lastByte : longer;
    // The bytes inside both keys are read directly, only those past the
    // shorter one through the zero padding.
    const int32_t shorter = aLength < bLength ? aLength : bLength;
    const int32_t direct = wholeEnd < shorter ? wholeEnd : shorter;
    int32_t i = firstByte < 0 ? 0 : firstByte;
    for (; i < direct; ++i) {
        const uint8_t diff = static_cast<uint8_t>(a[i] ^ b[i]);
        if (diff != 0)
            return 8 * i + highestBit(diff);
    }
    for (; i < wholeEnd; ++i) {
        const uint8_t diff = static_cast<uint8_t>(trieKeyByte(a, aLength, i) ^ trieKeyByte(b, bLength, i));
        if (diff != 0)
            return 8 * i + highestBit(diff);
    }
    // No key or prefix reaches byte 512 (the limit bit 4096 lies there).
    if (lastByte < 0 || lastByte >= longer || lastByte >= kTrieKeyBufferSize)
        return -1;
    const uint8_t diff = static_cast<uint8_t>(trieKeyByte(a, aLength, lastByte) ^ trieKeyByte(b, bLength, lastByte));
    if (diff == 0)
        return -1;
    const int32_t bit = 8 * lastByte + highestBit(diff);
    return bit <= last ? bit : -1;
}

// One key the way a leaf entry holds it: length, value area and the key
// bytes, zero-padded to the end of the buffer. A plain value: it lives on
// the caller's stack, so insertion and lookup take no lock and no memory.
struct TempKeyInfo {
    int16_t length = 0;
    uint8_t values[kTrieValueSize] = {};
    uint8_t key[kTrieKeyBufferSize] = {};

    // Copies at most 511 bytes of text (to its first zero byte) and clears
    // the value area, or copies `valueArea` when given.
    void set(const char *text, const uint8_t *valueArea = nullptr);
    // The same from bytes with a length; the copy stops at a zero byte.
    void set(const uint8_t *bytes, int32_t byteCount, const uint8_t *valueArea = nullptr);
};

// The three 32-bit values of a value area, little-endian.
void trieStoreValues(uint8_t *area, const int32_t values[3]);
void trieLoadValues(const uint8_t *area, int32_t values[3]);

#endif

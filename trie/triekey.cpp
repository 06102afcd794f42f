/*
 * Fills the fixed-size key buffer that insertion and lookup work from, cutting the input at its
 * first zero byte or at 511 bytes, and converts value areas to and from three integers.
 */
#include "trie/triekey.h"

#include "platform/byteorder.h"

void TempKeyInfo::set(const char *text, const uint8_t *valueArea)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(text);
    int32_t n = 0;
    // A null text leaves n at 0 and gives an empty key.
    if (bytes != nullptr)
        while (n < kTrieMaxKeyLength && bytes[n] != 0)
            ++n;
    set(bytes, n, valueArea);
}

void TempKeyInfo::set(const uint8_t *bytes, int32_t byteCount, const uint8_t *valueArea)
{
    int32_t n = 0;
    if (bytes != nullptr && byteCount > 0) {
        const int32_t limit = byteCount < kTrieMaxKeyLength ? byteCount : kTrieMaxKeyLength;
        const void *zero = std::memchr(bytes, 0, static_cast<size_t>(limit));
        n = zero != nullptr ? static_cast<int32_t>(static_cast<const uint8_t *>(zero) - bytes) : limit;
        std::memcpy(key, bytes, static_cast<size_t>(n));
    }
    // Clearing the whole tail wipes what a longer earlier key left behind; n is at most 511, so at
    // least one zero byte ends the key.
    std::memset(key + n, 0, sizeof key - static_cast<size_t>(n));
    length = static_cast<int16_t>(n);
    if (valueArea != nullptr)
        std::memcpy(values, valueArea, sizeof values);
    else
        std::memset(values, 0, sizeof values);
}

void trieStoreValues(uint8_t *area, const int32_t values[3])
{
    const uint8_t *end = area + kTrieValueSize;
    for (int i = 0; i < 3; ++i)
        putI32(area + 4 * i, end, values[i]);
}

void trieLoadValues(const uint8_t *area, int32_t values[3])
{
    const uint8_t *end = area + kTrieValueSize;
    for (int i = 0; i < 3; ++i)
        values[i] = getI32(area + 4 * i, end);
}

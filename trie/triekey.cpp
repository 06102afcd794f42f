#include "trie/triekey.h"

#include "platform/byteorder.h"

namespace {

// Number of the highest set bit of a nonzero byte, 0x80 counting as 0.
int32_t highestBit(uint8_t value) { return __builtin_clz(static_cast<unsigned>(value)) - 24; }

} // namespace

int32_t trieFirstDifferingBit(const uint8_t *a, int32_t aLength, const uint8_t *b, int32_t bLength,
                              int32_t from, int32_t last)
{
    const int32_t firstByte = from / 8;
    const int32_t lastByte = last / 8;
    // Past both keys every byte reads zero, so nothing can differ there.
    const int32_t longer = aLength > bLength ? aLength : bLength;
    const int32_t wholeEnd = lastByte < longer ? lastByte : longer;
    // A walk asks this at every node: the bytes inside both keys are read
    // directly, only those past the shorter one through the zero padding.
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
    if (lastByte < 0 || lastByte >= longer)
        return -1;
    const uint8_t diff = static_cast<uint8_t>(trieKeyByte(a, aLength, lastByte) ^ trieKeyByte(b, bLength, lastByte));
    if (diff == 0)
        return -1;
    const int32_t bit = 8 * lastByte + highestBit(diff);
    return bit <= last ? bit : -1;
}

void TempKeyInfo::set(const char *text, const uint8_t *valueArea)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(text);
    int32_t n = 0;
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

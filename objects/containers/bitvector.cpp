/*
 * Stores a set of non-negative integers as an array of 32-bit words, combines such sets word by
 * word and walks their members in rising order. Storage comes from resize, and good_ gates access
 * to it, because release leaves the bit and word counts in place. Whole-word operations that can
 * raise bits past the bit count finish with clearPadding; count and the iterator scan the spare
 * word too and depend on that. The iterator reads the vector's words through a pointer, so the
 * vector must outlive it.
 */
#include "objects/containers/bitvector.h"

#include "objects/memory/enginealloc.h"
#include "objects/memory/safenewhooks.h"

#include <cstring>

namespace {

const char kModule[] = "objects\\BITVECT";

int32_t wordsFor(int32_t bits)
{
    // The sum is done in 64 bits so that a count near the int32_t limit cannot overflow. 0 bits
    // give 1 word, 32 give 2 and 33 give 3, so data_[0] exists in every good vector.
    return static_cast<int32_t>((static_cast<int64_t>(bits) + 31) / 32 + 1);
}

int32_t popCount(uint32_t word)
{
    return __builtin_popcount(word);
}

}  // namespace

BitVector::BitVector(int32_t bits)
{
    if (bits != 0)
        resize(bits);
}

BitVector::BitVector(const BitVector &other) : SafeObject()
{
    // The assignment does nothing without good storage and never changes the size, so the words
    // must be allocated first.
    resize(other.bits_);
    *this = other;
}

BitVector::~BitVector()
{
    release();
    bits_ = words_ = 0;
}

void BitVector::release()
{
    if (data_ != nullptr) {
        SafeNew::setCaller(kModule, __LINE__);
        engineFree(data_);
    }
    data_ = nullptr;
    good_ = 0;
}

void BitVector::resize(int32_t bits)
{
    release();
    if (bits < 0)
        bits = 0;
    bits_ = bits;
    words_ = wordsFor(bits);
    data_ = static_cast<uint32_t *>(
        engineAlloc(static_cast<std::size_t>(words_) * sizeof(uint32_t), kModule, __LINE__));
    good_ = data_ != nullptr ? 1 : 0;
    if (good_)
        std::memset(data_, 0, static_cast<std::size_t>(words_) * sizeof(uint32_t));
}

bool BitVector::requireGood() const
{
    if (good_ && data_ != nullptr)
        return true;
    hookAssertFailed("good", kModule, __LINE__);
    return false;
}

// Bits at or beyond the bit count are never set, so the iterator and the
// count stay within the set.
void BitVector::clearPadding()
{
    if (!good_)
        return;
    for (int32_t w = 0; w < words_; ++w) {
        // With 40 bits there are 3 words: word 0 stays whole, word 1 starts at bit 32 and keeps
        // its low 8 bits, word 2 starts at bit 64 and is zeroed. The masking shift is always 1 to
        // 31.
        const int64_t firstBit = static_cast<int64_t>(w) * 32;
        if (firstBit >= bits_)
            data_[w] = 0;
        else if (firstBit + 32 > bits_)
            data_[w] &= (1u << (bits_ - firstBit)) - 1u;
    }
}

BitVector &BitVector::operator=(const BitVector &other)
{
    if (this == &other || !good_)
        return *this;
    const int32_t otherWords = other.good_ ? other.words_ : 0;
    const int32_t n = otherWords < words_ ? otherWords : words_;
    for (int32_t w = 0; w < n; ++w)
        data_[w] = other.data_[w];
    for (int32_t w = n; w < words_; ++w)
        data_[w] = 0;
    // A larger source can bring in bits past this vector's own count.
    clearPadding();
    return *this;
}

BitVector &BitVector::operator&=(const BitVector &other)
{
    if (!requireGood())
        return *this;
    const int32_t otherWords = other.good_ ? other.words_ : 0;
    const int32_t n = otherWords < words_ ? otherWords : words_;
    for (int32_t w = 0; w < n; ++w)
        data_[w] &= other.data_[w];
    for (int32_t w = n; w < words_; ++w)
        data_[w] = 0;
    // AND can only clear bits, so the padding stays zero without another pass.
    return *this;
}

BitVector &BitVector::operator|=(const BitVector &other)
{
    if (!requireGood())
        return *this;
    const int32_t otherWords = other.good_ ? other.words_ : 0;
    const int32_t n = otherWords < words_ ? otherWords : words_;
    for (int32_t w = 0; w < n; ++w)
        data_[w] |= other.data_[w];
    clearPadding();
    return *this;
}

void BitVector::invert()
{
    if (!good_)
        return;
    for (int32_t w = 0; w < words_; ++w)
        data_[w] = ~data_[w];
    clearPadding();
}

void BitVector::clearAll()
{
    if (!requireGood())
        return;
    std::memset(data_, 0, static_cast<std::size_t>(words_) * sizeof(uint32_t));
}

void BitVector::setAll()
{
    if (!requireGood())
        return;
    std::memset(data_, 0xFF, static_cast<std::size_t>(words_) * sizeof(uint32_t));
    clearPadding();
}

void BitVector::set(int32_t i)
{
    if (good_ && i >= 0 && i < bits_)
        data_[i / 32] |= 1u << (i % 32);
}

void BitVector::clear(int32_t i)
{
    if (good_ && i >= 0 && i < bits_)
        data_[i / 32] &= ~(1u << (i % 32));
}

void BitVector::setRange(int32_t from, int32_t to)
{
    // Clipping also keeps the loop counter from overflowing when the upper end is the largest
    // int32_t.
    if (to >= bits_)
        to = bits_ - 1;
    if (from < 0)
        from = 0;
    for (int32_t i = from; i <= to; ++i)
        set(i);
}

uint32_t BitVector::test(int32_t i) const
{
    if (!good_ || i < 0 || i >= bits_)
        return 0;
    // The result is the mask bit, not 1: bit 35, when set, gives 8.
    return data_[i / 32] & (1u << (i % 32));
}

int32_t BitVector::count() const
{
    if (!good_)
        return 0;
    int32_t n = 0;
    for (int32_t w = 0; w < words_; ++w)
        n += popCount(data_[w]);
    return n - ((data_[0] & 1u) != 0 ? 1 : 0);
}

int32_t BitVectorIter::first()
{
    word_ = 0;
    bit_ = 0;
    return next();
}

int32_t BitVectorIter::next()
{
    const BitVector &v = *vector_;
    if (!v.good_)
        return 0;
    for (;;) {
        // Stepping before looking makes the walk start at bit 1 and keeps a bit from being
        // reported twice.
        ++bit_;
        if (bit_ >= 32) {
            bit_ = 0;
            ++word_;
        }
        if (word_ >= v.words_)
            return 0;
        const uint32_t rest = v.data_[word_] >> bit_;
        // The count of trailing zeros is undefined for 0, so empty remainders are skipped first.
        // If only bit 35 is set, word 0 is skipped, word 1 has 3 trailing zeros, and 32 + 3 is
        // returned.
        if (rest == 0) {
            bit_ = 31;  // on to the next word
            continue;
        }
        bit_ += __builtin_ctz(rest);
        return word_ * 32 + bit_;
    }
}

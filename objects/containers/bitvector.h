// BitVector: a bit set over document numbers and similar indexes, used by
// the search and index code. Bit i lives in word i / 32 under the mask
// 1 << (i mod 32); one word more than the bits need is allocated.
// BitVectorIter walks the set bits from bit 1 upward; 0 marks its end, so
// bit 0 is never reported.
#ifndef OBJECTS_BITVECTOR_H
#define OBJECTS_BITVECTOR_H

#include "objects/memory/safenew.h"

#include <cstdint>

class BitVector : public SafeObject {
public:
    BitVector() = default;
    // resize(bits) when bits is not 0.
    explicit BitVector(int32_t bits);
    // Same bit count, then operator=.
    BitVector(const BitVector &other);
    ~BitVector();

    // Frees the words; the bit and word counts stay, good becomes 0. A
    // released vector ignores every change and tests every bit as 0.
    void release();

    // Releases, allocates (bits + 31) / 32 + 1 words and clears them; good
    // tells whether that worked. A negative count is taken as 0.
    void resize(int32_t bits);

    // Copies the first min(words) words of the other and zeroes the rest;
    // the size does not change.
    BitVector &operator=(const BitVector &other);
    // AND / OR over the first min(words) words; AND zeroes the rest.
    // REQUIRES: good storage (else the assertion "good" is raised and
    // nothing changes).
    BitVector &operator&=(const BitVector &other);
    BitVector &operator|=(const BitVector &other);

    // Every bit of the set flipped; bits at or beyond the bit count stay 0.
    void invert();
    // REQUIRES: good storage (else the assertion "good", nothing changes).
    void clearAll();
    void setAll();

    // Ignored at or beyond the bit count (and for negative indexes).
    void set(int32_t i);
    void clear(int32_t i);
    // Sets from..to (to cut to the last bit) when from <= to.
    void setRange(int32_t from, int32_t to);
    // Nonzero when the bit is set; 0 at or beyond the bit count.
    uint32_t test(int32_t i) const;

    int32_t size() const { return bits_; }
    int32_t wordCount() const { return words_; }
    int32_t isGood() const { return good_; }
    const uint32_t *data() const { return data_; }
    // The number of set bits that the iterator reports (bit 0 not counted).
    int32_t count() const;

private:
    friend class BitVectorIter;
    bool requireGood() const;
    void clearPadding();

    int32_t bits_ = 0;           // bits the set holds
    int32_t words_ = 0;          // 32-bit words allocated
    uint32_t *data_ = nullptr;
    int32_t good_ = 0;           // 1 when the words are allocated
};

class BitVectorIter : public SafeObject {
public:
    explicit BitVectorIter(const BitVector &vector) : vector_(&vector) {}

    // The first set bit from bit 1, or 0 when there is none.
    int32_t first();
    // The next set bit, or 0 at the end.
    int32_t next();

private:
    int32_t word_ = 0;
    int32_t bit_ = 0;
    const BitVector *vector_;
};

#endif

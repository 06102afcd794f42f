/*
 * Checks a bit set in which bit 0 can be stored but is left out of counting and iteration, because
 * the iterator returns 0 to mean the end. The tests read a set back through setBits and count, so
 * most expected lists start above 0. Assertion reports go through a hook into a shared list, which
 * the test that installs the hook clears first and uninstalls again before it ends.
 */
#include "objects/containers/bitvector.h"

#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int32_t> setBits(const BitVector &v)
{
    std::vector<int32_t> out;
    BitVectorIter it(v);
    for (int32_t i = it.first(); i != 0; i = it.next())
        out.push_back(i);
    return out;
}

// At file level so that the plain function given to the hook can reach it; it keeps growing until
// a test clears it.
std::vector<std::string> assertions;
void recordAssertion(const char *condition, const char *module, int32_t)
{
    assertions.push_back(std::string(condition) + " in " + module);
}

TEST(BitVector, SizeWordsAndBounds)
{
    // A nonempty set has one word more than its bits need: 33 bits need two words and get 3, 1000
    // need 32 and get 33. The constructor makes no words for 0 bits, while resize(0) still makes
    // the one extra.
    struct Case {
        int32_t bits, words;
    } cases[] = {{0, 0}, {1, 2}, {31, 2}, {32, 2}, {33, 3}, {64, 3}, {1000, 33}};
    for (const Case &c : cases) {
        BitVector v(c.bits);
        EXPECT_EQ(v.wordCount(), c.words) << c.bits;
        EXPECT_EQ(v.size(), c.bits);
    }
    EXPECT_EQ(BitVector(0).isGood(), 0);
    BitVector zero;
    zero.resize(0);
    EXPECT_EQ(zero.wordCount(), 1);
    BitVector v(64);
    EXPECT_EQ(v.isGood(), 1);
    v.set(64);
    v.set(-1);
    EXPECT_EQ(v.count(), 0);
    EXPECT_EQ(v.test(64), 0u);
    v.set(63);
    EXPECT_NE(v.test(63), 0u);
    v.clear(63);
    EXPECT_EQ(v.test(63), 0u);
}

TEST(BitVector, IteratorAndCountSkipBitZero)
{
    BitVector v(100);
    for (int32_t i : {0, 5, 40, 31, 32, 99})
        v.set(i);
    EXPECT_EQ(setBits(v), (std::vector<int32_t>{5, 31, 32, 40, 99}));
    EXPECT_EQ(v.count(), 5);
    BitVector empty(10);
    EXPECT_EQ(setBits(empty), std::vector<int32_t>{});
    // The range is cut at the last bit, 99. Bits 90 to 99 are ten, and 99 was set already, hence 5
    // - 1 + 10.
    v.setRange(90, 500);
    EXPECT_EQ(v.count(), 5 - 1 + 10);
    v.setRange(20, 10);  // from > to: nothing
    EXPECT_EQ(v.test(15), 0u);
}

TEST(BitVector, SetAllAndInvertStayInsideTheSet)
{
    BitVector v(40);
    v.setAll();
    EXPECT_EQ(v.count(), 39);
    EXPECT_EQ(setBits(v).back(), 39);
    v.clear(10);
    v.invert();
    EXPECT_EQ(setBits(v), (std::vector<int32_t>{10}));
    EXPECT_EQ(v.test(0), 0u);
    v.clearAll();
    EXPECT_EQ(v.count(), 0);
}

TEST(BitVector, CombiningVectorsOfDifferentSizes)
{
    BitVector small(40), large(200);
    small.set(3);
    small.set(35);
    large.set(3);
    large.set(150);
    large.set(36);

    BitVector a(small);
    // The left side keeps its size of 40: bit 36 fits and is taken over, bit 150 is dropped.
    a |= large;
    EXPECT_EQ(setBits(a), (std::vector<int32_t>{3, 35, 36}));
    BitVector b(large);
    b &= small;
    EXPECT_EQ(setBits(b), (std::vector<int32_t>{3}));
    BitVector c(large);
    c = small;  // size stays, the rest zeroed
    EXPECT_EQ(c.size(), 200);
    EXPECT_EQ(setBits(c), (std::vector<int32_t>{3, 35}));
    BitVector d(large);
    d |= small;
    EXPECT_EQ(setBits(d), (std::vector<int32_t>{3, 35, 36, 150}));
}

TEST(BitVector, ReleasedVectorIsNeverWritten)
{
    SafeNewHooks hooks;
    hooks.assertFailed = recordAssertion;
    installSafeNewHooks(hooks);
    assertions.clear();
    BitVector v(64);
    v.set(5);
    v.release();
    EXPECT_EQ(v.isGood(), 0);
    EXPECT_EQ(v.size(), 64);  // the counts stay
    v.set(5);
    v.clear(5);
    v.setRange(0, 63);
    v.invert();
    EXPECT_EQ(v.test(5), 0u);
    EXPECT_EQ(v.count(), 0);
    EXPECT_EQ(setBits(v), std::vector<int32_t>{});
    BitVector other(64);
    v = other;
    v.clearAll();
    v.setAll();
    v &= other;
    v |= other;
    other |= v;  // a released operand counts as empty
    // Of the calls made since release, exactly four report; the others do nothing silently or
    // return 0.
    EXPECT_EQ(assertions, (std::vector<std::string>(4, "good in objects\\BITVECT")));
    BitVector never;
    EXPECT_EQ(never.isGood(), 0);
    never.set(0);
    installSafeNewHooks(SafeNewHooks());
    // resize gives a released vector new words, so it can be used again.
    v.resize(10);
    v.set(9);
    EXPECT_EQ(setBits(v), (std::vector<int32_t>{9}));
}

}  // namespace

/*
 * Checks the key primitives that work on bytes and single bits: key order, reading a bit, finding
 * where two keys part, and the fixed key buffer. Small helpers turn string literals into pointer
 * and length pairs for the calls. A key reads as if zero bits followed it, which lets keys of
 * unequal length be compared bit by bit.
 */
#include "trie/triekey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t *bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }
int32_t len(const std::string &s) { return static_cast<int32_t>(s.size()); }

// Folds the result to -1, 0 or 1, so the tests rest on its sign and not on its size.
int compare(const std::string &a, const std::string &b)
{
    const int order = trieCompareKeys(bytes(a), len(a), bytes(b), len(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int32_t differ(const std::string &a, const std::string &b, int32_t from, int32_t last)
{
    return trieFirstDifferingBit(bytes(a), len(a), bytes(b), len(b), from, last);
}

} // namespace

TEST(TrieKey, OrderIsUnsignedBytesShorterFirst)
{
    EXPECT_EQ(compare("ab", "abc"), -1);
    EXPECT_EQ(compare("abc", "ab"), 1);
    EXPECT_EQ(compare("abc", "abc"), 0);
    EXPECT_EQ(compare("\xE9t\xE9", "zzz"), 1);  // 0xE9 sorts after every byte below 0x80
    EXPECT_EQ(compare("\x01", "\xFF"), -1);
}

TEST(TrieKey, BitsCountFromTheTopOfTheFirstByte)
{
    const std::string key = "\x80\x01";
    EXPECT_EQ(trieKeyBit(bytes(key), 2, 0), 1);
    EXPECT_EQ(trieKeyBit(bytes(key), 2, 1), 0);
    EXPECT_EQ(trieKeyBit(bytes(key), 2, 15), 1);
    EXPECT_EQ(trieKeyBit(bytes(key), 2, 16), 0);    // past the key reads zero
    EXPECT_EQ(trieKeyBit(bytes(key), 2, 4096), 0);
}

// The search covers `from` to `last`, both included. For "abc" and "abd" the third bytes give 0x63
// ^ 0x64 = 0x07, whose highest set bit is bit 5 of that byte, hence 16 + 5 = 21.
TEST(TrieKey, FirstDifferingBit)
{
    struct Case {
        const char *a;
        const char *b;
        int32_t from;
        int32_t last;
        int32_t expected;
    } cases[] = {
        {"a", "a", 0, 4096, -1},
        {"a", "b", 0, 4096, 6},          // 0x61 ^ 0x62 = 0x03
        {"ab", "abc", 0, 4096, 17},       // 'c' = 0x63 against the terminator
        {"\x01", "\xFF", 0, 4096, 0},
        {"abc", "abd", 0, 20, -1},        // differs at bit 21, beyond last
        {"abc", "abd", 0, 21, 21},
        {"abc", "abd", 0, -1, -1},        // last -1 checks nothing
        {"xbc", "abd", 8, 4096, 21},      // bytes before `from` are not looked at
    };
    for (const Case &c : cases)
        EXPECT_EQ(differ(c.a, c.b, c.from, c.last), c.expected) << c.a << " / " << c.b;
}

TEST(TrieKey, TempKeyInfoCutsAt511AndAtZero)
{
    TempKeyInfo info;
    const std::string longKey(600, 'x');
    info.set(longKey.c_str());
    EXPECT_EQ(info.length, 511);
    EXPECT_EQ(info.key[510], 'x');
    EXPECT_EQ(info.key[511], 0);

    const uint8_t values[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    const uint8_t withZero[] = {'a', 'b', 0, 'c'};
    // Although length 4 is passed, the key ends at the zero byte in position 2.
    info.set(withZero, 4, values);
    EXPECT_EQ(info.length, 2);
    int32_t v[3];
    trieLoadValues(info.values, v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    info.set(static_cast<const char *>(nullptr));
    EXPECT_EQ(info.length, 0);
}

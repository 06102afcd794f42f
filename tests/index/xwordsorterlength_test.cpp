// A word given to the sorter ends at its first zero byte or after the
// length it is given, whichever comes first, wherever in its bytes that
// falls: each case's word is recorded under exactly that text, and once for
// two givings that end at the same text.
#include "index/xwordsorter.h"

#include "mergefixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace mergefixture;

namespace {

struct Case {
    const char *bytes;   // 16 bytes
    int16_t length;
    const char *word;    // what the key file holds
};

TEST(XWordSorterLength, WordEndsAtItsZeroByteOrLength)
{
    static const Case kCases[] = {
        {"abcdefghijklmnop", 16, "abcdefghijklmnop"},
        {"abcdefghijklmnop", 1, "a"},
        {"abcdefghijklmnop", 3, "abc"},
        {"abcdefghijklmnop", 4, "abcd"},
        {"abcdefghijklmnop", 5, "abcde"},
        {"abcdefghijklmnop", 8, "abcdefgh"},
        {"abcdefghijklmnop", 9, "abcdefghi"},
        {"ab\0defghijklmnop", 16, "ab"},
        {"abc\0efghijklmnop", 16, "abc"},
        {"abcd\0fghijklmnop", 16, "abcd"},
        {"abcde\0ghijklmnop", 16, "abcde"},
        {"abcdefg\0ijklmnop", 16, "abcdefg"},
        {"abcdefgh\0jklmnop", 16, "abcdefgh"},
        {"abcdefghijk\0mnop", 16, "abcdefghijk"},
        {"abcdefghijk\0mnop", 6, "abcdef"},
        {"\0bcdefghijklmnop", 16, ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.word) + " of length " + std::to_string(c.length));
        TestIndex index;
        OpenIndexFiles target{index.keys, index.refs};
        {
            XWordSorter sorter(target, nullptr);
            ASSERT_TRUE(sorter.isGood());
            ASSERT_EQ(sorter.addWord(c.bytes, c.length, 1, 1), 0);
            // The same text given with its end at the length.
            const std::string word(c.word);
            ASSERT_EQ(sorter.addWord(word.c_str(), static_cast<int16_t>(word.size()), 1, 2), 0);
            ASSERT_EQ(sorter.merge(), 0);
        }
        if (*c.word == '\0') {
            EXPECT_EQ(index.keys.getCount(0), 0) << "an empty word is not written";
            continue;
        }
        EXPECT_EQ(index.keys.getCount(0), 1);
        Entry e;
        ASSERT_TRUE(index.entry(c.word, e));
        EXPECT_EQ(e.cites, 2);
        EXPECT_EQ(e.docs, 1);
    }
}

} // namespace

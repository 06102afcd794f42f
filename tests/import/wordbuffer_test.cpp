/*
 * Exercises the word list that import code fills and the hyphenation step that reads from it, by
 * comparing whole lists at once. wordsOf copies a buffer into Word values, so one comparison
 * covers text, position, field and order. The hyphenator is read with the same helper, because its
 * output is itself a word list. Its joins depend on call order: a part held back by one join is
 * completed by the next.
 */
#include "import/wordbuffer.h"

#include "import/hyphenator.h"
#include "objects/text/alphabet.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Word {
    std::string text;
    int32_t position;
    int32_t field;
    bool operator==(const Word &o) const { return text == o.text && position == o.position && field == o.field; }
};

std::ostream &operator<<(std::ostream &out, const Word &w)
{
    return out << '{' << w.text << ' ' << w.position << ' ' << w.field << '}';
}

std::vector<Word> wordsOf(const WordBuffer &buffer)
{
    std::vector<Word> out;
    for (int32_t i = 0; i < buffer.getCount(); ++i) {
        const InputWord &w = buffer.at(i);
        // An entry whose stored length disagrees with its terminating zero fails here.
        EXPECT_EQ(static_cast<int32_t>(std::string(w.text).size()), w.length);
        out.push_back({std::string(w.text, static_cast<size_t>(w.length)), w.position, w.field});
    }
    return out;
}

TEST(WordBufferTest, GrowsKeepingEveryWord)
{
    WordBuffer buffer;
    std::vector<Word> expected;
    for (int32_t i = 0; i < 2000; ++i) {
        // Text lengths vary: i = 9 gives "word9xx" at position 10 with field 0.
        const std::string text = "word" + std::to_string(i) + std::string(static_cast<size_t>(i % 7), 'x');
        ASSERT_EQ(buffer.add(text.c_str(), static_cast<int32_t>(text.size()), i + 1, i % 3), 0);
        expected.push_back({text, i + 1, i % 3});
    }
    EXPECT_EQ(wordsOf(buffer), expected);
    EXPECT_EQ(buffer.hasFieldWords(), 1);

    WordBuffer copy(buffer);
    EXPECT_EQ(wordsOf(copy), expected);
    copy.shiftPositions(10);
    EXPECT_EQ(copy.at(0).position, 11);
    EXPECT_EQ(copy.at(5000).length, 0);   // outside: an empty word

    buffer.clear();
    EXPECT_EQ(buffer.getCount(), 0);
    EXPECT_EQ(buffer.hasFieldWords(), 0);
    buffer.add("one", 3, 1, 0);
    // The field flag must follow a later setField too, not just the field given to add.
    buffer.setField(0, 2);
    EXPECT_EQ(buffer.hasFieldWords(), 1);
    EXPECT_EQ(wordsOf(buffer), (std::vector<Word>{{"one", 1, 2}}));
}

TEST(WordBufferTest, NormalizesAndTagsFields)
{
    Alphabet alphabet;
    alphabet.setFoldUpper(true);
    WordBuffer line;
    line.add("Hello", 5, 1, 0);
    line.add("W\x01or\x02ld", 7, 2, 3);    // dropped characters
    line.add("\x01\x02", 2, 3, 0);         // becomes empty, still a word
    line.add("x", 1, 4, 26);
    line.normalize(alphabet);
    EXPECT_EQ(wordsOf(line), (std::vector<Word>{{"HELLO", 1, 0}, {"WORLD", 2, 3}, {"", 3, 0}, {"X", 4, 26}}));

    WordBuffer tagged;
    tagged.tagFields(line);
    // A field moves into the text as 0x04 and its number in hex, so 26 becomes "1a", and the field
    // itself drops to 0. Field 0 adds nothing.
    EXPECT_EQ(wordsOf(tagged), (std::vector<Word>{{"HELLO", 1, 0}, {"WORLD\x04" "3", 2, 0}, {"", 3, 0}, {"X\x04" "1a", 4, 0}}));
    EXPECT_EQ(tagged.hasFieldWords(), 0);
}

TEST(HyphenatorTest, JoinsAWordSplitAtTheLineEnd)
{
    Alphabet alphabet;
    Hyphenator hyphenator;
    WordBuffer first;
    first.add("the", 3, 7, 0);
    first.add("data-", 5, 8, 0);
    hyphenator.join(first, alphabet);
    EXPECT_EQ(wordsOf(hyphenator), (std::vector<Word>{{"the", 7, 0}, {"data", 8, 0}}));
    EXPECT_TRUE(hyphenator.hasPending());

    WordBuffer second;
    second.add("base", 4, 9, 2);
    second.add("is", 2, 10, 0);
    hyphenator.join(second, alphabet);
    // Both spellings stand at positions 8 and 9, so they are adjacent to "the" at 7 as well as to
    // "is" at 10. They take field 2 from the second half.
    EXPECT_EQ(wordsOf(hyphenator), (std::vector<Word>{{"data-base", 8, 2},
                                                      {"database", 8, 2},
                                                      {"data-base", 9, 2},
                                                      {"database", 9, 2},
                                                      {"base", 9, 2},
                                                      {"is", 10, 0}}));
    EXPECT_FALSE(hyphenator.hasPending());

    hyphenator.join(first, alphabet);
    hyphenator.resetPending();
    // With the held part dropped, "base" and "is" come out alone.
    hyphenator.join(second, alphabet);
    EXPECT_EQ(hyphenator.getCount(), 2);
}

} // namespace

/*
 * Checks how a search term with marks is parsed into a SearchWord, written back as text and
 * copied. The constructor strips the marks from the term and keeps their meaning in public fields;
 * format turns the fields into marks again and may change the fuzzy fields as it does so. The mark
 * characters are shared state in SearchChars, so a test that changes them must put them back
 * before other tests parse a term. The helpers for field suffixes and synonym marks are checked on
 * plain strings.
 */
#include "objects/text/searchword.h"

#include "objects/text/searchchars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SearchWord, ParsesMarks)
{
    // fuzzyStart is a position in the text without marks, and fuzzyCount adds up the marks
    // wherever they stand: "a%p%p" gives "app", 1 and 2. The field number after \x04 is
    // hexadecimal, so "1F" is 31; with no digits it is 0, while -1 means no field. A weight sign
    // without digits gives 0, and too large a number stops at the int32_t limit. The literals are
    // split after \x04 because a hex escape would swallow the digits that follow.
    struct Case {
        const char *term;
        const char *text;
        int32_t fieldId, fuzzyStart, fuzzyCount, phonic, stemming, synonyms, weight;
    } cases[] = {
        {"  apple  ", "apple", -1, -1, 0, 0, 0, 0, 1},
        {"ap%%ple", "apple", -1, 2, 2, 0, 0, 0, 1},
        {"a%p%p", "app", -1, 1, 2, 0, 0, 0, 1},
        {"apple~", "apple", -1, -1, 0, 0, 1, 0, 1},
        {"~apple", "apple", -1, -1, 0, 0, 1, 0, 1},
        {"app~le~", "app~le", -1, -1, 0, 0, 1, 0, 1},   // only the last mark
        {"apple~~banana", "apple~~banana", -1, -1, 0, 0, 0, 0, 1},
        {"apple~~", "apple~~", -1, -1, 0, 0, 0, 0, 1},
        {"#robert", "robert", -1, -1, 0, 1, 0, 0, 1},
        {"rob#ert#", "robert#", -1, -1, 0, 1, 0, 0, 1},
        {"car&", "car", -1, -1, 0, 0, 0, 1, 1},
        {"word:-3", "word", -1, -1, 0, 0, 0, 0, -3},
        {"word:25x", "wordx", -1, -1, 0, 0, 0, 0, 25},
        {"word:", "word", -1, -1, 0, 0, 0, 0, 0},
        {"word:-", "word", -1, -1, 0, 0, 0, 0, 0},
        {"word:99999999999999999999999999999999999999999999", "word", -1, -1, 0, 0, 0, 0, INT32_MAX},
        {"word:-99999999999999999999999999999999999999999999", "word", -1, -1, 0, 0, 0, 0, INT32_MIN},
        {"title\x04" "1F", "title", 31, -1, 0, 0, 0, 0, 1},
        {"title\x04" "2ax", "title", 42, -1, 0, 0, 0, 0, 1},
        {"title\x04", "title", 0, -1, 0, 0, 0, 0, 1},
        {"#ap%ple~&:2\x04" "a", "apple", 10, 2, 1, 1, 1, 1, 2},
        // Terms made only of marks leave an empty word.
        {"~", "", -1, -1, 0, 0, 1, 0, 1},
        {"%%%", "", -1, 0, 3, 0, 0, 0, 1},
        {"#", "", -1, -1, 0, 1, 0, 0, 1},
        {"#&:~%", "", -1, 0, 1, 1, 1, 1, 0},
        {"", "", -1, -1, 0, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        const SearchWord w(c.term);
        EXPECT_STREQ(w.text().c_str(), c.text) << c.term;
        EXPECT_EQ(w.fieldId, c.fieldId) << c.term;
        EXPECT_EQ(w.fuzzyStart, c.fuzzyStart) << c.term;
        EXPECT_EQ(w.fuzzyCount, c.fuzzyCount) << c.term;
        EXPECT_EQ(w.phonic, c.phonic) << c.term;
        EXPECT_EQ(w.stemming, c.stemming) << c.term;
        EXPECT_EQ(w.synonyms, c.synonyms) << c.term;
        EXPECT_EQ(w.weight, c.weight) << c.term;
        // Parsing records marks as start and count and leaves the level at 0.
        EXPECT_EQ(w.fuzziness, 0) << c.term;
    }
    // A default-built word has weight 0, unlike one parsed from an empty term, which has weight 1.
    const SearchWord empty;
    EXPECT_EQ(empty.weight, 0);
    EXPECT_EQ(empty.fieldId, -1);
}

TEST(SearchWord, FuzzyMarksSwitchedOff)
{
    // A zero character turns the mark off, so "%" stays in the text and fuzzyStart is 0 instead of
    // the usual -1. The constructor does the parsing, so the character can be restored before the
    // checks.
    SearchChars::setFuzzyChar('\0');
    const SearchWord w("ap%ple");
    SearchChars::setFuzzyChar('%');
    EXPECT_STREQ(w.text().c_str(), "ap%ple");
    EXPECT_EQ(w.fuzzyStart, 0);
    EXPECT_EQ(w.fuzzyCount, 0);
}

TEST(SearchWord, OtherMarkCharacters)
{
    SearchChars::setStemmingChar('$');
    SearchChars::setWeightChar('^');
    const SearchWord w("walk$^4");
    const SearchWord range("a$$b");
    // A doubled stemming character marks a range, here at position 1, and does not ask for
    // stemming. The call has to come while "$" is still the stemming character.
    EXPECT_EQ(SearchChars::findRange("a$$b"), 1);
    SearchChars::setStemmingChar('~');
    SearchChars::setWeightChar(':');
    EXPECT_STREQ(w.text().c_str(), "walk");
    EXPECT_EQ(w.stemming, 1);
    EXPECT_EQ(w.weight, 4);
    EXPECT_EQ(range.stemming, 0);
}

TEST(SearchWord, FormatsTermsBack)
{
    // Marks come back in a fixed order after the word, so a leading "#" moves behind it, while
    // fuzzy marks keep their place. A weight of 1 is not written, but 0 is. A range loses its
    // weight: ":3" is gone.
    struct Case { const char *term; const char *formatted; } cases[] = {
        {"apple", "apple"},
        {"ap%%ple", "ap%%ple"},
        {"#ap%ple~&:-2\x04" "1f", "ap%ple#~&:-2\x04" "1f"},
        {"apple~~banana:3", "apple~~banana"},     // a range: its text unchanged
        {"word:", "word:0"},
    };
    for (const Case &c : cases) {
        SearchWord w(c.term);
        XString out;
        w.format(out);
        EXPECT_STREQ(out.c_str(), c.formatted) << c.term;
        // Formatted text must be stable: parsing and formatting it again gives the same string.
        SearchWord again(out.c_str());
        XString twice;
        again.format(twice);
        EXPECT_STREQ(twice.c_str(), out.c_str()) << c.term;
    }
}

TEST(SearchWord, FuzzinessLevelsBecomeMarks)
{
    // The level is turned into a number of marks that grows with the word's length, by integer
    // division: 12 x 2 / 7 is 3. Short words have their level capped first, and the count stops at
    // 8. With no marks to write, fuzzyStart becomes 99.
    struct Case {
        const char *word;
        int32_t level;
        const char *formatted;
        int32_t fuzzyStart, fuzzyCount;
    } cases[] = {
        {"abcdefg", 5, "a%%bcdefg", 1, 2},        // 7 x 2 / 7
        {"abc", 9, "ab%c", 2, 1},                 // capped to level 3
        {"abcd", 9, "ab%cd", 2, 1},
        {"abcde", 9, "a%%%bcde", 1, 3},           // capped to level 6
        {"ab", 9, "ab", 99, 0},                   // capped to 0: too short
        {"abcdefghijklmn", 9, "%%%%%%%%abcdefghijklmn", 0, 8},  // 14 x 5 / 7 = 10, cap 8
        {"abcdefghijkl", 4, "ab%%%cdefghijkl", 2, 3},           // 12 x 2 / 7 = 3
        {"abcd", -2, "abcd", 99, 0},
        {"abcd", 1, "abcd%", 4, 1},               // start 4 = L: mark at the end
    };
    for (const Case &c : cases) {
        SearchWord w(c.word);
        // Set after construction, since parsing leaves it at 0.
        w.fuzziness = c.level;
        XString out;
        w.format(out);
        EXPECT_STREQ(out.c_str(), c.formatted) << c.word << " level " << c.level;
        // format stores the start and count it worked out in the word itself, so these are read
        // after the call.
        EXPECT_EQ(w.fuzzyStart, c.fuzzyStart) << c.word << " level " << c.level;
        EXPECT_EQ(w.fuzzyCount, c.fuzzyCount) << c.word << " level " << c.level;
    }
    // Explicit marks win over a level.
    SearchWord marked("ap%ple");
    marked.fuzziness = 9;
    XString out;
    marked.format(out);
    EXPECT_STREQ(out.c_str(), "ap%ple");
    // The unused level reads 0 after formatting.
    EXPECT_EQ(marked.fuzziness, 0);
    // Counts outside 0..9 write no marks.
    SearchWord many("a%%%%%%%%%%%b");
    // The marks vanish but the text stays, and the earlier content of out is replaced.
    many.format(out);
    EXPECT_STREQ(out.c_str(), "ab");
}

TEST(SearchWord, FieldsAndSynonymMarks)
{
    XString key;
    SearchWord::encodeField(key, "title", 0x1f);
    EXPECT_STREQ(key.c_str(), "title\x04" "1f");
    // The preset text shows whether splitField wrote to the field: a key without \x04 must leave
    // it alone.
    XString word, field("unchanged");
    SearchWord::splitField(word, field, key.c_str());
    EXPECT_STREQ(word.c_str(), "title");
    EXPECT_STREQ(field.c_str(), "1f");
    field = "unchanged";
    SearchWord::splitField(word, field, "plain");
    EXPECT_STREQ(word.c_str(), "plain");
    EXPECT_STREQ(field.c_str(), "unchanged");

    EXPECT_TRUE(hasSynonymMark("car&"));
    EXPECT_FALSE(hasSynonymMark("car"));
    EXPECT_FALSE(hasSynonymMark(nullptr));
    // The first mark after the opening character goes and later ones stay, so "c&a&r" becomes
    // "ca&r". A mark in front is kept.
    XString a("car&"), b("&car"), c("c&a&r");
    removeSynonymMark(a);
    removeSynonymMark(b);
    removeSynonymMark(c);
    EXPECT_STREQ(a.c_str(), "car");
    EXPECT_STREQ(b.c_str(), "&car");
    EXPECT_STREQ(c.c_str(), "ca&r");
}

TEST(SearchWord, CopiesCarryEveryField)
{
    SearchWord w("#ap%ple~&:2\x04" "a");
    // The term sets each mark, so the expected values differ from those of a default-built word
    // and cannot be there by chance.
    w.fuzziness = 3;
    SearchWord copy(w);
    SearchWord assigned;
    assigned = w;
    for (const SearchWord *c : {&copy, &assigned}) {
        EXPECT_STREQ(c->text().c_str(), "apple");
        EXPECT_EQ(c->fieldId, 10);
        EXPECT_EQ(c->fuzziness, 3);
        EXPECT_EQ(c->fuzzyStart, 2);
        EXPECT_EQ(c->weight, 2);
        // Each of the three flags is 1 after parsing, so a lost one would lower the sum.
        EXPECT_EQ(c->phonic + c->stemming + c->synonyms, 3);
    }
}

}  // namespace

/*
 * Checks the regular expression class with tables of patterns and expected matches, patterns it
 * must refuse, the size limit of a compiled pattern, a fixture of known results and random input.
 * The constructor compiles the pattern and leaves a status; match then returns the offset, or -1,
 * and writes the length through its second argument. The table tests check the status before they
 * trust a match, since a refused pattern also answers -1 and would look like a plain miss.
 * regexSearch and regexFind take the pattern as text, so compiling and matching happen in a single
 * call.
 */
#include "objects/text/regularexpression.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The offset counts from the start of the text and is -1 for no match, with length 0. An empty
// match has length 0 too but a real offset: "x*" on "abc" gives 0 and 0.
struct Case {
    const char *pattern;
    const char *text;
    int32_t offset;
    int32_t length;
};

TEST(RegularExpression, MatchesTheLanguage)
{
    // A reversed range such as [c-a] works like [a-c], a newline ends the pattern, and "$" also
    // matches before a newline in the text. "b*$" on "abb" cannot match at offset 0, where b*
    // takes nothing and "a" is not the end, so the result is 1 and 2. The 8-bit rows keep 0xe1
    // apart from "a", 0x61, which differs from it only in the top bit.
    const Case cases[] = {
        {"ab*c", "xacx", 1, 2},
        {"ab*c", "abbbc", 0, 5},
        {"ab+c", "ac", -1, 0},
        {"ab+c", "zabcz", 1, 3},
        {"^abc", "abcabc", 0, 3},
        {"^abc", "xabc", -1, 0},
        {"abc$", "abcabc", 3, 3},
        {"abc$", "abc\nmore", 0, 3},
        {"abc$", "abcd", -1, 0},
        {"[a-c]x", "zbx", 1, 2},
        {"[c-a]x", "zbx", 1, 2},
        {"[^a-c]x", "bxdx", 2, 2},
        {"[^a-c]x", "bx", -1, 0},
        {"[-a]", "x-", 1, 1},
        {"\\x41", "zA", 1, 1},
        {"\\101", "zA", 1, 1},
        {"\\t", "a\tb", 1, 1},
        {"\\S\\E", "a \x1b", 1, 2},
        {"\\^A", "x\x01", 1, 1},
        {"a\\.b", "axb a.b", 4, 3},
        {"a^b$c", "a^b$c", 0, 5},
        {"x.z", "axyz", 1, 3},
        {".", "\n", -1, 0},
        {"a?ab", "ab", 0, 2},
        {"colou?r", "my color", 3, 5},
        {"abc\\", "abc\\", 0, 4},
        {"abc\ndef", "xabcdef", 1, 3},
        {"x*", "abc", 0, 0},
        {"b*$", "abb", 1, 2},
        {"[\\x80-\\xff]+", "ab\xe9\xe8z", 2, 2},
        {"\xe9t\xe9", "l'\xe9t\xe9", 2, 3},
        {"[^a]", "a\xe1", 1, 1},
        {"[\xe1]", "a", -1, 0},
        {"\xe1", "a", -1, 0},
        {"^$", "", 0, 0},
        {"$", "", 0, 0},
        {"\\x00", "a", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' text '" + c.text + "'");
        const RegularExpression expression(c.pattern);
        ASSERT_EQ(expression.status(), RegularExpression::kCompiled);
        // No match can have length -7, so the check below also shows that match writes the length
        // when it finds nothing.
        int32_t length = -7;
        EXPECT_EQ(expression.match(c.text, length), c.offset);
        EXPECT_EQ(length, c.length);
    }
}

TEST(RegularExpression, RefusesBadPatterns)
{
    // A repetition sign with nothing before it makes the pattern count as empty, while one that
    // follows another repetition or a leading "^" makes it bad.
    const struct {
        const char *pattern;
        int32_t status;
    } cases[] = {
        {"", RegularExpression::kEmptyPattern},
        {nullptr, RegularExpression::kEmptyPattern},
        {"*a", RegularExpression::kEmptyPattern},
        {"+a", RegularExpression::kEmptyPattern},
        {"?a", RegularExpression::kEmptyPattern},
        {"\nabc", RegularExpression::kEmptyPattern},
        {"a**", RegularExpression::kBadPattern},
        {"a*?", RegularExpression::kBadPattern},
        {"^*", RegularExpression::kBadPattern},
        {"a$*", RegularExpression::kCompiled},   // "$" not last: a literal
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern != nullptr ? c.pattern : "(null)");
        const RegularExpression expression(c.pattern);
        EXPECT_EQ(expression.status(), c.status);
        if (c.status != RegularExpression::kCompiled) {
            int32_t length = 5;
            // The text holds "a**" and "*a" as plain characters, so reading a refused pattern
            // literally would find them. The preset 5 must be replaced by 0.
            EXPECT_EQ(expression.match("aaa**a", length), -1);
            EXPECT_EQ(length, 0);
            EXPECT_EQ(regexSearch("aaa**a", c.pattern), nullptr);
        }
    }
}

std::string repeat(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A program may count 128 bytes with its terminator: one byte an element
// (8-bit literals too), seventeen a class. Patterns at the limit compile and
// match; one element more is refused.
TEST(RegularExpression, ProgramSizeIsBounded)
{
    // Seven classes and a dash take 7 x 17 + 1 = 120 bytes, 121 with the terminator.
    const std::string phone = "[0-9][0-9][0-9]-[0-9][0-9][0-9][0-9]";
    const std::string sevenClasses = repeat("[a-z]", 7);    // 119 bytes
    const std::string high(127, '\xe9');
    // Holds strings rather than the pointers of the outer Case, because these patterns are built
    // at run time and need an owner.
    struct Case {
        std::string pattern;
        std::string text;          // holds one match of the pattern
        int32_t offset;            // where it lies in the text
        int32_t length;
    };
    // In the row with a class at the end, six classes take 102 bytes, eight letters bring that to
    // 110 and the last class to 127, leaving byte 128 for the terminator. In the "[^a]?" row the
    // six optional classes could take "xy1234", but "1234567" must still follow, so they may keep
    // just "xy": 2 + 7 = 9.
    const Case fitting[] = {
        {"[a-z][a-z][a-z][a-z]", "12 word 34", 3, 4},
        {phone, "call 555-1234", 5, 8},
        {std::string(127, 'a'), "x" + std::string(127, 'a'), 1, 127},
        {repeat("a*", 63) + "b", "aab", 0, 3},                                  // 127 bytes
        {sevenClasses + "abcdefgh", "1" + std::string(7, 'q') + "abcdefgh", 1, 15},    // 128 exactly
        {repeat("[a-z]", 6) + "abcdefgh" + "[0-9]", "qqqqqqabcdefgh7", 0, 15},       // class ends at 127
        {repeat("[^a]?", 6) + "1234567", "xy1234567", 0, 9},
        {high, "<" + high + ">", 1, 127},
        {"[\xe0-\xef]" + std::string(110, 'a'), "\xe5" + std::string(110, 'a'), 0, 111},
    };
    for (const Case &c : fitting) {
        const RegularExpression expression(c.pattern.c_str());
        ASSERT_EQ(expression.status(), RegularExpression::kCompiled) << c.pattern;
        int32_t length = 0;
        EXPECT_EQ(expression.match(c.text.c_str(), length), c.offset) << c.pattern;
        EXPECT_EQ(length, c.length) << c.pattern;
    }
    // The first five rows and the last need 129 bytes, one too many; for example 63 x 2 + 2 + 1.
    // Eight classes need 8 x 17 + 1 = 137.
    const std::string overLimit[] = {
        std::string(128, 'a'),
        std::string(127, 'a') + "*",                 // a repetition needs a byte of its own
        repeat("a*", 63) + "bc",
        sevenClasses + "abcdefghi",
        repeat("[a-z]", 6) + "abcdefghi" + "[0-9]",  // the class would end at 128
        repeat("[a-z]", 8),
        high + "\xe9",
    };
    for (const std::string &pattern : overLimit) {
        const RegularExpression expression(pattern.c_str());
        EXPECT_EQ(expression.status(), RegularExpression::kBadPattern) << pattern;
    }
    EXPECT_NE(regexSearch("call 555-1234", phone.c_str()), nullptr);
}

TEST(RegularExpression, StartOffsetAndCopy)
{
    const RegularExpression expression("a+");
    // The matches below run on the copy, so copying must carry the compiled program along.
    const RegularExpression copy(expression);
    int32_t length = 0;
    // The third argument is where the search starts, but the result still counts from the start of
    // the text: from 2, the next run of "a" is reported at 5.
    EXPECT_EQ(copy.match("aa b aaa", length, 1), 1);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(copy.match("aa b aaa", length, 2), 5);
    EXPECT_EQ(length, 3);
    // A start beyond the end of the text or below zero finds nothing, and so does a null text.
    EXPECT_EQ(copy.match("aa", length, 3), -1);
    EXPECT_EQ(copy.match("aa", length, -1), -1);
    EXPECT_EQ(copy.match(nullptr, length), -1);
    EXPECT_EQ(regexFind("xxaay", "a+y", length, 0), 2);
    EXPECT_EQ(length, 3);
    const char *text = "axyz";
    // The result points into the caller's own text, not into a copy.
    EXPECT_EQ(regexSearch(text, "x.z"), text + 1);
    EXPECT_EQ(regexSearch(nullptr, "x"), nullptr);
}

std::string fromHex(const std::string &hex)
{
    // Two digits make one byte, so "e9" becomes 0xe9. Writing the bound as i + 1 keeps an empty
    // string from wrapping around and drops an odd last digit.
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

// The table was written by Python's re module (gen_regexcases.py) for
// patterns that mean the same in both languages.
TEST(RegularExpression, AgreesWithPythonOverRealLines)
{
    std::ifstream in(TRV_TEST_DATA_DIR "/objects/regexcases.txt");
    ASSERT_TRUE(in) << "missing fixture";
    // Result rows name patterns and texts by their position here, so a T or P row must come before
    // the R rows that use it.
    std::vector<std::string> texts, patterns;
    std::string line;
    int32_t checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "T") {
            // When nothing follows the kind, the read fails and hex stays empty, which stores an
            // empty text and keeps the numbering intact.
            std::string hex;
            fields >> hex;
            texts.push_back(fromHex(hex));
        } else if (kind == "P") {
            std::string hex;
            fields >> hex;
            patterns.push_back(fromHex(hex));
        } else if (kind == "R") {
            std::size_t pi = 0, ti = 0;
            int32_t offset = 0, length = 0;
            fields >> pi >> ti >> offset >> length;
            ASSERT_LT(pi, patterns.size());
            ASSERT_LT(ti, texts.size());
            const RegularExpression expression(patterns[pi].c_str());
            ASSERT_EQ(expression.status(), RegularExpression::kCompiled) << patterns[pi];
            int32_t gotLength = -1;
            const int32_t got = expression.match(texts[ti].c_str(), gotLength);
            EXPECT_EQ(got, offset) << "pattern " << patterns[pi] << " text " << texts[ti];
            EXPECT_EQ(gotLength, length) << "pattern " << patterns[pi] << " text " << texts[ti];
            ++checked;
        }
    }
    // Without this a nearly empty fixture would pass, as the loop would have little to compare.
    EXPECT_GT(checked, 2000);
}

// Random patterns and texts, bytes of every value included: compiling and
// matching stay inside the program and the text (checked by the sanitizers).
TEST(RegularExpression, RandomPatternsStayInBounds)
{
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 random(20261221);
    const char alphabet[] = "ab.*+?[]^$-\\x7e\x80\xff\n";
    for (int round = 0; round < 20000; ++round) {
        std::string pattern;
        const int n = static_cast<int>(random() % 40);
        // About a quarter of the characters come from 1 to 255 and the rest from the alphabet,
        // which is rich in pattern signs. Zero is left out in both cases, as it would cut the C
        // string short; the - 1 skips the alphabet's own terminator.
        for (int i = 0; i < n; ++i) {
            if (random() % 4 == 0)
                pattern.push_back(static_cast<char>(1 + random() % 255));
            else
                pattern.push_back(alphabet[random() % (sizeof alphabet - 1)]);
        }
        std::string text;
        const int m = static_cast<int>(random() % 30);
        for (int i = 0; i < m; ++i)
            text.push_back(static_cast<char>(1 + random() % 255));
        const RegularExpression expression(pattern.c_str());
        int32_t length = 0;
        const int32_t offset = expression.match(text.c_str(), length);
        // Many of these patterns are refused and give -1, which is fine here. An empty match at
        // the very end is allowed, hence LE and not LT.
        if (offset >= 0) {
            EXPECT_LE(offset + length, static_cast<int32_t>(text.size()));
            EXPECT_GE(length, 0);
        }
    }
}

}  // namespace

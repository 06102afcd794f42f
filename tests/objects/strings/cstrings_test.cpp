/*
 * Checks the character-array helpers in four groups: copying and trimming, matching, number
 * handling, and token scanning. Most tests run a table of inputs with expected results and print
 * the failing input. Shared expectations run through them: a destination size counts the
 * terminator, null text is accepted where it is tried, and arithmetic that does not fit 32 bits
 * gives the nearest limit instead of wrapping.
 */
#include "objects/strings/cstrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/memory/enginealloc.h"

// ------------------------------------------------------------- copying ---

TEST(CStringsCopy, StrCopyIsBounded)
{
    char buffer[4];
    const char *source = "abcdef";
    // Size 4 leaves room for three characters and the terminator, so the result points at 'd', the
    // first character not copied. When everything fits, it points at the source's terminator
    // instead.
    EXPECT_EQ(strCopy(buffer, source, 4), source + 3);
    EXPECT_STREQ(buffer, "abc");
    const char *fits = "ab";
    const char *stop = strCopy(buffer, fits, 4);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(*stop, '\0');
    EXPECT_EQ(strCopy(buffer, nullptr, 4), nullptr);
    EXPECT_STREQ(buffer, "");
    char one = 'x';
    strCopy(&one, "abc", 1);
    EXPECT_EQ(one, '\0');
    char untouched = 'x';
    // With size 0 there is no room even for a terminator, so nothing may be written.
    strCopy(&untouched, "abc", 0);
    EXPECT_EQ(untouched, 'x');
    strCopy(nullptr, "abc", 5);
}

TEST(CStringsCopy, DupAndAppend)
{
    char *copy = strDup("hello");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hello");
    engineFree(copy);
    EXPECT_EQ(strDup(nullptr), nullptr);

    char buffer[8] = "abc";
    // Four of the eight letters fit after "abc", giving seven characters and the terminator. The
    // next append finds the buffer full and must leave it as it is.
    strAppend(buffer, "defghijk", sizeof buffer);
    EXPECT_STREQ(buffer, "abcdefg");
    strAppend(buffer, "x", sizeof buffer);
    EXPECT_STREQ(buffer, "abcdefg");
    // No terminator lies within the four bytes, so the search for the end has to stop at the size.
    // The last byte is then overwritten to end the text.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    strAppend(unterminated, "x", 4);
    EXPECT_EQ(unterminated[3], '\0');
}

TEST(CStringsCopy, TrimQuotesAndRemove)
{
    struct Case {
        const char *input;
        // The three helpers edit in place and share this signature, so one table can drive them
        // all.
        void (*apply)(char *);
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"   x ", strTrimLeft, "x "},
        {"   ", strTrimLeft, ""},
        {" x \t\r\n", strTrimRight, " x"},
        {"", strTrimRight, ""},
        {"\"abc", stripQuotesC, "abc"},
        {"\"abc\"", stripQuotesC, "abc"},
        {"abc\"", stripQuotesC, "abc\""},
        {"\"", stripQuotesC, ""},
        {"\"\"", stripQuotesC, ""},
    };
    for (const Case &c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.input);
        c.apply(buffer);
        EXPECT_STREQ(buffer, c.expected) << "'" << c.input << "'";
    }
    char text[] = "a-b_c-";
    strRemoveChars(text, "-_");
    EXPECT_STREQ(text, "abc");
    strTrimLeft(nullptr);
    strTrimRight(nullptr);
    stripQuotesC(nullptr);
}

TEST(CStringsCopy, PackSpacesIsBounded)
{
    struct Case {
        const char *input;
        int32_t size;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"  a \t b\n\nc  ", 32, "a b c "},
        {"", 32, ""},
        {"   ", 32, ""},
        {"abcdefgh", 5, "abcd"},
        {"a    b    c", 4, "a b"},
        {"abc", 1, ""},
    };
    for (const Case &c : cases) {
        char buffer[40];
        // The filler makes a stray write visible: the byte just after the allowed size must still
        // be '#'. The buffer is larger than the biggest size in the table, so that index stays
        // inside it.
        std::memset(buffer, '#', sizeof buffer);
        strCopyPackSpaces(buffer, c.input, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.input;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the destination for " << c.input;
    }
    strCopyPackSpaces(nullptr, "x", 4);
}

TEST(CStringsCopy, OverlayAndCompareNull)
{
    char line[] = "1234567";
    // A space in the overlay keeps the character below it. Here 'a', 'c' and 'f' replace 1, 3 and
    // 6, while 7 stays because the overlay is shorter than the line.
    strOverlay(line, "a c  f");
    EXPECT_STREQ(line, "a2c45f7");
    // Null sorts before any text, and two nulls are equal.
    EXPECT_LT(strCompareNull(nullptr, "a"), 0);
    EXPECT_GT(strCompareNull("a", nullptr), 0);
    EXPECT_EQ(strCompareNull(nullptr, nullptr), 0);
    EXPECT_LT(strCompareNull("a", "b"), 0);
    EXPECT_EQ(strCompareNull("a", "a"), 0);
}

// ------------------------------------------------------------ matching ---

TEST(CStringsMatch, WildcardMatch)
{
    struct Case {
        const char *name;
        const char *pattern;
        bool match;
    };
    // A single trailing star accepts nothing after "a", but a doubled one wants at least one more
    // character, so "a" fails against "a**" and "ab" passes. A blank name or pattern facing a
    // non-blank one never matches, not even with "*".
    const std::vector<Case> cases = {
        {"a.TXT", "*.txt", true},
        {"abc", "a?c", true},
        {"a", "a*", true},
        {"a", "a**", false},
        {"ab", "a**", true},
        {"abc", "*", true},
        {"abc", "a*c", true},
        {"abc", "a*b", false},
        {"abcbc", "a*bc", true},
        {"abc", "?", false},
        {"abc", "???", true},
        {"abc", "????", false},
        {"", "", true},
        {nullptr, nullptr, true},
        {"  ", "", false},            // both blank: walked as they are
        {"abc", "", false},           // exactly one blank
        {"", "*", false},
        {nullptr, "a", false},
        {"\xE4pfel", "\xC4*", true},  // case through the ANSI table
        {"report.doc", "*.do?", true},
        {"report.docx", "*.do?", false},
        {"a*b", "a*b", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wildcardMatch(c.name, c.pattern), c.match)
            << (c.name ? c.name : "(null)") << " ~ " << (c.pattern ? c.pattern : "(null)");
}

TEST(CStringsMatch, ManyStarsStayFast)
{
    // Without remembering failed positions this takes exponential time.
    const std::string name(200, 'a');
    // Forty "*a" groups can be spread over the 200 letters in a huge number of ways, and all of
    // them fail at the final "*b". Adding one 'b' to the name makes the same pattern match.
    std::string pattern;
    for (int i = 0; i < 40; ++i)
        pattern += "*a";
    pattern += "*b";
    EXPECT_FALSE(wildcardMatch(name.c_str(), pattern.c_str()));
    EXPECT_TRUE(wildcardMatch((name + "b").c_str(), pattern.c_str()));
}

TEST(CStringsMatch, WildcardCompare)
{
    struct Case {
        const char *text;
        const char *pattern;
        int expected;
    };
    // The result is an ordering, -1, 0 or 1, in which a matching wildcard counts as equal. A text
    // that ends before the pattern's plain characters sorts first, as "ab" does against "abc".
    const std::vector<Case> cases = {
        {"abc", "abc", 0}, {"abc", "ab?", 0}, {"abc", "a*", 0}, {"abc", "abd", -1},
        {"abd", "abc", 1}, {"ab", "abc", -1}, {"ab", "ab*", 0}, {"abc", "ab", 1},
        {"\xE4", "a", 1},  {"", "", 0},       {"", "*", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wildcardCompare(c.text, c.pattern), c.expected) << c.text << " vs " << c.pattern;
}

TEST(CStringsMatch, FindAndBalance)
{
    const char *text = "Hello World";
    EXPECT_EQ(strFindNoCase(text, "WORLD"), text + 6);
    EXPECT_EQ(strFindNoCase(text, "xyz"), nullptr);
    EXPECT_EQ(strFindNoCase(text, ""), nullptr);
    EXPECT_EQ(strFindNoCase(static_cast<const char *>(nullptr), "a"), nullptr);
    EXPECT_EQ(strFindNoCase(text, "world!"), nullptr);
    char writable[] = "abcABC";
    EXPECT_EQ(strFindNoCase(writable, "cA"), writable + 2);

    // The zero at index 1 must not end the search, because the length alone marks the end of the
    // buffer. "needle" fills indexes 2 to 7, so a length of 7 cuts off its last letter.
    const char buffer[] = {'x', '\0', 'n', 'e', 'e', 'd', 'l', 'e', 'z'};
    EXPECT_EQ(memFindText(buffer, sizeof buffer, "needle"), buffer + 2);
    EXPECT_EQ(memFindText(buffer, 7, "needle"), nullptr);   // past the given length
    EXPECT_EQ(memFindText(buffer, sizeof buffer, ""), nullptr);

    // Three opening brackets less two closing ones leave 1. Surplus closing brackets give a
    // negative result.
    EXPECT_EQ(bracketBalance("((a)(b)", '('), 1);
    EXPECT_EQ(bracketBalance("a)", '('), -1);
    EXPECT_EQ(bracketBalance(nullptr, '('), 0);
}

// ------------------------------------------------------------- numbers ---

TEST(CStringsNumbers, Clamp32SaturatesAtBothEnds)
{
    const std::vector<std::pair<int64_t, int32_t>> cases = {
        {0, 0}, {-5, -5}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN},
        {int64_t{INT32_MAX} + 1, INT32_MAX}, {int64_t{INT32_MIN} - 1, INT32_MIN},
        {INT64_MAX, INT32_MAX}, {INT64_MIN, INT32_MIN}};
    for (const auto &c : cases)
        EXPECT_EQ(clamp32(c.first), c.second) << c.first;
}

TEST(CStringsNumbers, Log2AndDivisions)
{
    // The result is the number of bits the magnitude needs, not the mathematical logarithm: 1
    // gives 1, 3 gives 2 and 0 gives 0. INT32_MIN has the magnitude 2^31, which takes 32 bits.
    const std::vector<std::pair<int32_t, int32_t>> bits = {
        {0, 0}, {1, 1}, {-1, 1}, {2, 2}, {3, 2}, {0x60000000, 31}, {INT32_MIN, 32}, {INT32_MAX, 31}};
    for (const auto &b : bits)
        EXPECT_EQ(log2(b.first), b.second) << b.first;
    EXPECT_EQ(safeDiv(7, 2), 3);
    EXPECT_EQ(safeDiv(7, 0), 0);
    // The true quotient is 2147483648, one more than an int32_t can hold.
    EXPECT_EQ(safeDiv(INT32_MIN, -1), INT32_MAX);
}

TEST(CStringsNumbers, MulDiv)
{
    struct Case {
        int32_t a, b, c, expected;
    };
    // The product may exceed 32 bits as long as the quotient fits: 50000 * 50000 is 2500000000,
    // yet divided by 50 it gives 50000000. A zero divisor gives 0.
    const std::vector<Case> cases = {
        {2, 5, 10, 1},
        {0, 0, 0, 0},
        {-1, -1, -1, -1},
        {100, 0x7fffffff, 0x7fffffff, 100},
        {100, 0x40000000, 0x20000000, 200},
        {50000, 50000, 50, 50000000},
        {1000000, 3000, 1000, 3000000},
        {7, 9, 0, 0},
        // These looped forever in the halving scheme: a quotient that does
        // not fit, and a large negative factor.
        {50000, 50000, 1, INT32_MAX},
        {-100, INT32_MIN, 2, INT32_MAX},
        {-100000, 100000, 10, -1000000000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(CStringsNumbers, ScalingAndPercentages)
{
    // The second argument is the divisor here, unlike in mulDiv: 10 * 30 / 20 = 15.
    EXPECT_EQ(scaledMulDiv(10, 20, 30), 15);
    EXPECT_EQ(scaledMulDiv(2000000000, 1000000000, 10), 20);
    EXPECT_EQ(scaledMulDiv(5, 0, 10), 0);
    // Unscaled, this would be 2000000 * 10 / 1000 = 20000. Scaling turns the divisor 1000 into 0,
    // and a zero divisor gives 0.
    EXPECT_EQ(scaledMulDiv(2000000, 1000, 10), 0);   // b scaled to 0

    EXPECT_EQ(percentOf(2000000, 50), 1000000);
    EXPECT_EQ(percentOf(200, 50), 100);
    EXPECT_EQ(percentOf(12345, 100), 12345);
    EXPECT_EQ(percentOf(12345, 0), 0);
    EXPECT_EQ(percentOf(2000000000, 150), INT32_MAX);   // clamped, never wrapped

    EXPECT_EQ(percentage(50, 200), 25);
    EXPECT_EQ(percentage(5, 0), 0);
    // Division by 1024 leaves 1464843 and 1953125. The first loses its fraction, so the ratio
    // falls just short of 75 percent and is cut to 74.
    EXPECT_EQ(percentage(1500000000, 2000000000), 74);   // scaled by 1024 first
    EXPECT_EQ(percentage(2000000, 1000), 0);   // whole scaled to 0
}

TEST(CStringsNumbers, FormatAndHex)
{
    char buffer[kFormatNumberSize];
    EXPECT_STREQ(formatNumber(1234567, buffer, 0), "1,234,567");
    // The width counts the sign and the commas, so the six characters of "-1,000" get two spaces
    // in front.
    EXPECT_STREQ(formatNumber(-1000, buffer, 8), "  -1,000");
    EXPECT_STREQ(formatNumber(5, buffer, 40), "                 5");   // width at most 18
    EXPECT_STREQ(formatNumber(INT32_MIN, buffer, 18), "    -2,147,483,648");

    // Reading stops at the first character that is not a hex digit, leaving 0x1AF, which is 431.
    EXPECT_EQ(hexToLong("1aF!"), 431u);
    EXPECT_EQ(hexToLong("xyz"), 0u);
    EXPECT_EQ(hexToLong("ffffffff"), 0xffffffffu);
    // With nine digits the first is shifted out and the last eight remain.
    EXPECT_EQ(hexToLong("123456789"), 0x23456789u);
    EXPECT_EQ(hexToLong(nullptr), 0u);

    char hex[kLongToHexSize];
    EXPECT_STREQ(longToHex(hex, 255), "FF");
    EXPECT_STREQ(longToHex(hex, 0xffffffffu), "FFFFFFFF");
}

// -------------------------------------------------------------- tokens ---

TEST(CStringsTokens, NextToken)
{
    char out[16];
    // The result counts the skipped separators as well as the token, two spaces and five letters
    // here, so a caller can add it to its pointer to continue.
    EXPECT_EQ(nextToken(out, sizeof out, "  alpha beta", nullptr), 7);
    EXPECT_STREQ(out, "alpha");
    EXPECT_EQ(nextToken(out, sizeof out, "a,b", ","), 1);
    EXPECT_STREQ(out, "a");
    // The token is cut to the buffer, but the result still covers all seven letters, so the next
    // scan does not start inside the word.
    EXPECT_EQ(nextToken(out, 4, "abcdefg rest", nullptr), 7);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(nextToken(out, sizeof out, "   ", nullptr), 3);
    EXPECT_STREQ(out, "");
    // Without an output buffer the token is only measured.
    EXPECT_EQ(nextToken(nullptr, 0, "ab cd", nullptr), 2);
}

TEST(CStringsTokens, StrTokenize)
{
    char text[] = ",a,,bc;d,";
    char *state = nullptr;
    std::vector<std::string> tokens;
    // The first call passes the text and later ones pass null to go on from state. Neighbouring
    // delimiters count as one, and those at either end yield no empty tokens.
    for (char *t = strTokenize(text, ",;", &state); t != nullptr; t = strTokenize(nullptr, ",;", &state))
        tokens.push_back(t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bc", "d"}));
    EXPECT_EQ(strTokenize(nullptr, ",", &state), nullptr);
    char blank[] = ",,,";
    EXPECT_EQ(strTokenize(blank, ",", &state), nullptr);
}

TEST(CStringsTokens, ParseRedirection)
{
    struct Case {
        const char *text;
        const char *expected;
        int32_t append;
    };
    const std::vector<Case> cases = {
        {"list > out.txt ", "out.txt", 0},
        {"list >>  log.txt", "log.txt", 1},
        {"no redirection", "", 0},
        {"x >", "", 0},
    };
    for (const Case &c : cases) {
        char out[32];
        // Starting from -1 shows that append is written even when the text holds no redirection.
        int32_t append = -1;
        parseRedirection(out, sizeof out, &append, c.text);
        EXPECT_STREQ(out, c.expected) << c.text;
        EXPECT_EQ(append, c.append) << c.text;
    }
    char small[4];
    parseRedirection(small, sizeof small, nullptr, "> abcdef");
    EXPECT_STREQ(small, "abc");
}

TEST(CStringsTokens, ExpandEnvironmentC)
{
    ::setenv("TRV_CS_DIR", "/data", 1);
    char out[16];
    expandEnvironmentC(out, sizeof out, "%TRV_CS_DIR%/index/files");
    // The expanded text is cut at 15 characters, which leaves the sixteenth byte for the
    // terminator.
    EXPECT_STREQ(out, "/data/index/fil");
    expandEnvironmentC(out, sizeof out, "%%");
    EXPECT_STREQ(out, "%%");
    expandEnvironmentC(out, sizeof out, nullptr);
    EXPECT_STREQ(out, "");
}

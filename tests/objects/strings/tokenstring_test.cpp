/*
 * Checks how text is split into tokens at separator characters, with an optional quote character
 * that keeps separators inside a token. Table rows are drained through the tokens() helper, while
 * other tests mix next() and count() to show that counting does not move the reading place. The
 * random test compares the count with the tokens actually read.
 */
#include "objects/strings/tokenstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads from the current place to the end, so the tokenizer passed in is used up afterwards.
std::vector<std::string> tokens(TokenString &t)
{
    std::vector<std::string> out;
    for (const char *p = t.next(); p != nullptr; p = t.next())
        out.push_back(p);
    return out;
}

}  // namespace

TEST(TokenString, SplitsWithQuotes)
{
    struct Case {
        const char *text;
        const char *separators;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a  b \"c d\" e", " ", {"a", "b", "c d", "e"}},
        {"", " ", {}},
        {"  ,, ", " ,", {}},
        {"one", " ", {"one"}},
        {"a,b;;c", ",;", {"a", "b", "c"}},
        {"\"open token", " ", {"open token"}},
        {"x\"y z\"", " ", {"x\"y", "z\""}},      // a quote inside a token is ordinary
        {"\"\" b", " ", {"", "b"}},
        {"\"a b\"c d", " ", {"a b", "c", "d"}},
        {"/q \"c:/my files\" /x", " ", {"/q", "c:/my files", "/x"}},
    };
    for (const Case &c : cases) {
        TokenString t(c.text, c.separators, '"');
        EXPECT_EQ(tokens(t), c.expected) << c.text;
        // A drained tokenizer keeps returning null instead of starting over.
        EXPECT_EQ(t.next(), nullptr);
    }
}

TEST(TokenString, CountsWithoutLosingItsPlace)
{
    TokenString t("a b \"c d\" e", " ", '"');
    EXPECT_EQ(t.count(), 4);
    EXPECT_STREQ(t.next(), "a");
    EXPECT_STREQ(t.next(), "b");
    EXPECT_EQ(t.count(), 4);
    EXPECT_STREQ(t.next(), "c d");
    EXPECT_STREQ(t.next(), "e");
    EXPECT_EQ(t.next(), nullptr);
    EXPECT_EQ(t.count(), 4);

    // Counting after reading has begun still sees every token.
    TokenString u("x y z", " ", '"');
    EXPECT_STREQ(u.next(), "x");
    EXPECT_EQ(u.count(), 3);
    EXPECT_STREQ(u.next(), "y");
    EXPECT_STREQ(u.next(), "z");
}

TEST(TokenString, CutsInPlaceAndKeepsLength)
{
    TokenString t(64, ",", '\0');
    t = "ab,cd";
    const char *first = t.next();
    // The token is the buffer itself, not a copy, and length() still reports all 5 characters of
    // "ab,cd" although the first token now ends at the comma.
    EXPECT_EQ(first, t.c_str());
    EXPECT_EQ(t.length(), 5);
    EXPECT_STREQ(t.next(), "cd");
    // A new text starts the reading over with the same separators.
    t = "new,text,here";
    EXPECT_EQ(t.count(), 3);
    EXPECT_STREQ(t.next(), "new");
}

TEST(TokenString, NoQuoteCharacter)
{
    // A zero quote character turns quoting off, so the space between the quotes splits too.
    TokenString t("\"a b\"", " ", '\0');
    EXPECT_EQ(tokens(t), (std::vector<std::string>{"\"a", "b\""}));
}

TEST(TokenString, LongTextGetsRoom)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "w ";
    TokenString t(text.c_str(), " ", '"');
    // 300 times two characters makes 600, plus one for the terminator.
    EXPECT_EQ(t.capacity(), static_cast<int32_t>(text.size()) + 1);
    EXPECT_EQ(t.count(), 300);
}

// Random texts: every token lies inside the buffer and the count agrees
// with reading.
TEST(TokenString, RandomTextsStaySound)
{
    // The fixed seed repeats the same texts on each run.
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        const char alphabet[] = "ab \"\t,";
        // The remainder of 6 leaves out the array's own terminator.
        return alphabet[(seed >> 16) % 6];
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = 0; i < round % 40; ++i)
            text += next();
        TokenString t(text.c_str(), " \t,", '"');
        const int32_t counted = t.count();
        int32_t read = 0;
        for (const char *p = t.next(); p != nullptr; p = t.next()) {
            ASSERT_GE(p, t.c_str());
            // The bound takes in the terminator, where an empty token may start.
            ASSERT_LE(p, t.c_str() + t.length());
            ++read;
        }
        EXPECT_EQ(read, counted) << text;
    }
}

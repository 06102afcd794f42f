// Requests cut into tokens: the text, connector code, W/N distance, depth and
// quoted flag of every token, with the default connectors and with a user's
// connector list, plus the cursor, numeric ranges and the lexer's characters
// following the options.
#include "search/requestlexer.h"

#include "objects/text/searchchars.h"
#include "search/connectortable.h"
#include "search/searchsettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Tok {
    std::string text;
    int32_t code;
    int32_t distance;
    int32_t depth;
    uint8_t quoted;
};

struct Case {
    const char *request;
    std::vector<Tok> tokens;
};

std::string describe(const RequestLexer &lexer)
{
    std::string out;
    for (int32_t i = 0; i < lexer.count(); ++i) {
        const RequestToken *t = lexer.token(i);
        out += "[" + std::string(t->text.c_str()) + " c" + std::to_string(t->code) + " n" +
               std::to_string(t->distance) + " d" + std::to_string(t->depth) + " q" + std::to_string(t->quoted) + "]";
    }
    return out;
}

void expectTokens(const Case &c)
{
    RequestLexer lexer;
    lexer.tokenize(c.request, 0);
    SCOPED_TRACE(std::string("request '") + c.request + "' gave " + describe(lexer));
    ASSERT_EQ(lexer.count(), static_cast<int32_t>(c.tokens.size()));
    for (int32_t i = 0; i < lexer.count(); ++i) {
        const RequestToken *t = lexer.token(i);
        const Tok &want = c.tokens[i];
        EXPECT_EQ(t->text.c_str(), want.text) << "token " << i;
        EXPECT_EQ(t->code, want.code) << "token " << i;
        EXPECT_EQ(t->distance, want.distance) << "token " << i;
        EXPECT_EQ(t->depth, want.depth) << "token " << i;
        EXPECT_EQ(t->quoted, want.quoted) << "token " << i;
    }
}

const char *g_userList = nullptr;
const char *userList() { return g_userList; }

// Each test starts from an empty connector table that fills from the list
// the test names (none: the defaults) and leaves it so for the next one.
class RequestLexerTest : public ::testing::Test {
protected:
    void SetUp() override { useList(nullptr); }
    void TearDown() override { useList(nullptr); }
    static void useList(const char *list)
    {
        g_userList = list;
        ConnectorTable::global().setListSource(userList);
        ConnectorTable::global().reset();
    }
};

TEST_F(RequestLexerTest, CutsRequestsWithTheDefaultConnectors)
{
    const Case cases[] = {
        {"", {}},
        {"  ( ) , ; ", {}},
        {"apple (pie OR tart)",
         {{"apple", 0, 0, 0, 0}, {"pie", 0, 0, 1, 0}, {"OR", connOr, 0, 1, 0}, {"tart", 0, 0, 0, 0}}},
        // AND ends at '(' and so stands inside the parentheses, like OR.
        {"a AND(b OR c)",
         {{"a", 0, 0, 0, 0}, {"AND", connAnd, 0, 1, 0}, {"b", 0, 0, 1, 0}, {"OR", connOr, 0, 1, 0}, {"c", 0, 0, 0, 0}}},
        {"\"apple pie\" AND fruit", {{"\"apple pie", 0, 0, 0, 1}, {"AND", connAnd, 0, 0, 0}, {"fruit", 0, 0, 0, 0}}},
        {"\"AND\"", {{"\"AND", 0, 0, 0, 1}}},
        {"abc\"def", {{"abc", 0, 0, 0, 0}, {"def", 0, 0, 0, 0}}},
        // An unclosed quote runs to the end, parentheses and all.
        {"x \"open (phrase", {{"x", 0, 0, 0, 0}, {"\"open (phrase", 0, 0, 1, 1}}},
        {"\"\"", {{"\"", 0, 0, 0, 1}}},
        {"W/5", {{"WI5", connWithin, 5, 0, 0}}},
        {"w/5", {{"wI5", connWithin, 5, 0, 0}}},
        {"a W/25 b", {{"a", 0, 0, 0, 0}, {"WI25", connWithin, 25, 0, 0}, {"b", 0, 0, 0, 0}}},
        {"wi3", {{"wi3", connWithin, 3, 0, 0}}},
        // W/ before a letter is no connector; the slash separates.
        {"W/x", {{"W", 0, 0, 0, 0}, {"x", 0, 0, 0, 0}}},
        {"W/ WI NOTWITHIN", {{"W", 0, 0, 0, 0}, {"WI", 0, 0, 0, 0}, {"NOTWITHIN", 0, 0, 0, 0}}},
        {"NOTWITHIN12", {{"NOTWITHIN12", connNotWithin, 12, 0, 0}}},
        {"notwithin7x", {{"notwithin7x", connNotWithin, 7, 0, 0}}},
        {"NOT W/5", {{"NOT", connNot, 0, 0, 0}, {"WI5", connWithin, 5, 0, 0}}},
        {"notw/5", {{"notwI5", 0, 0, 0, 0}}},
        // The distance is held to 32 bits.
        {"W/99999999999", {{"WI99999999999", connWithin, INT32_MAX, 0, 0}}},
        {"10~~20", {{"\"!i0000000a~~!i00000014\"", 0, 0, 0, 0}}},
        {"10~~", {{"\"!i0000000a~~!i7fffffff\"", 0, 0, 0, 0}}},
        {"5~~0", {{"\"!i00000005~~!i7fffffff\"", 0, 0, 0, 0}}},
        {"~~20", {{"~~20", 0, 0, 0, 0}}},
        {"10~20", {{"10~20", 0, 0, 0, 0}}},
        {"\"10~~20\"", {{"\"10~~20", 0, 0, 0, 1}}},
        {"PHRASE WORD xfilter Nlq contains to Or not And",
         {{"PHRASE", connPhrase, 0, 0, 0},
          {"WORD", connWord, 0, 0, 0},
          {"xfilter", connXFilter, 0, 0, 0},
          {"Nlq", connNlq, 0, 0, 0},
          {"contains", connContains, 0, 0, 0},
          {"to", connTo, 0, 0, 0},
          {"Or", connOr, 0, 0, 0},
          {"not", connNot, 0, 0, 0},
          {"And", connAnd, 0, 0, 0}}},
        // Wildcards and marks stand inside words; '-' starts and joins them.
        {"appl* te?t run~ fuzz%% syn& wt:3 #sound -neg a-b",
         {{"appl*", 0, 0, 0, 0},
          {"te?t", 0, 0, 0, 0},
          {"run~", 0, 0, 0, 0},
          {"fuzz%%", 0, 0, 0, 0},
          {"syn&", 0, 0, 0, 0},
          {"wt:3", 0, 0, 0, 0},
          {"#sound", 0, 0, 0, 0},
          {"-neg", 0, 0, 0, 0},
          {"a-b", 0, 0, 0, 0}}},
        // Unbalanced parentheses only give odd depths.
        {"((a) b", {{"a", 0, 0, 1, 0}, {"b", 0, 0, 1, 0}}},
        {"a) (b", {{"a", 0, 0, -1, 0}, {"b", 0, 0, 0, 0}}},
        {"(a OR (b AND c)) d",
         {{"a", 0, 0, 1, 0},
          {"OR", connOr, 0, 1, 0},
          {"b", 0, 0, 2, 0},
          {"AND", connAnd, 0, 2, 0},
          {"c", 0, 0, 1, 0},
          {"d", 0, 0, 0, 0}}},
    };
    for (const Case &c : cases)
        expectTokens(c);
}

TEST_F(RequestLexerTest, AUserListReplacesTheDefaultConnectors)
{
    useList("{UND AND}");
    const Case cases[] = {
        {"a UND b", {{"a", 0, 0, 0, 0}, {"UND", connAnd, 0, 0, 0}, {"b", 0, 0, 0, 0}}},
        {"a AND b", {{"a", 0, 0, 0, 0}, {"AND", 0, 0, 0, 0}, {"b", 0, 0, 0, 0}}},
        {"a und(b OR c)",
         {{"a", 0, 0, 0, 0}, {"und", connAnd, 0, 1, 0}, {"b", 0, 0, 1, 0}, {"OR", 0, 0, 1, 0}, {"c", 0, 0, 0, 0}}},
        // WI and NOTWITHIN are defaults too, so W/N is gone.
        {"W/5 NOTWITHIN5 NOT", {{"WI5", 0, 0, 0, 0}, {"NOTWITHIN5", 0, 0, 0, 0}, {"NOT", 0, 0, 0, 0}}},
        // The four fixed words stay.
        {"XFILTER NLQ PHRASE WORD",
         {{"XFILTER", connXFilter, 0, 0, 0},
          {"NLQ", connNlq, 0, 0, 0},
          {"PHRASE", connPhrase, 0, 0, 0},
          {"WORD", 0, 0, 0, 0}}},
        {"10~~20", {{"\"!i0000000a~~!i00000014\"", 0, 0, 0, 0}}},
    };
    for (const Case &c : cases)
        expectTokens(c);
}

// The distance is read after the word that matched, not after the first
// word of its code: with two user words for W/ of different lengths both
// give their number.
TEST_F(RequestLexerTest, ReadsTheDistanceAfterTheWordThatMatched)
{
    const Tok within7 = {"NEARBY7", connWithin, 7, 0, 0};
    const Tok within3 = {"near3", connWithin, 3, 0, 0};
    useList("{NEAR W/} {NEARBY W/}");
    expectTokens({"NEARBY7 near3 n12", {within7, within3, {"n12", 0, 0, 0, 0}}});
    useList("{N W/} {NEAR W/} {NEARBY W/}");
    expectTokens({"NEARBY7 near3 n12", {within7, within3, {"n12", connWithin, 12, 0, 0}}});
}

TEST_F(RequestLexerTest, CurrentIsTheLastTokenAtOrBeforeTheCursor)
{
    const struct {
        int32_t cursor;
        int32_t current;
    } cases[] = {{-1, 0}, {0, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {500, 2}};
    for (const auto &c : cases) {
        RequestLexer lexer;
        lexer.tokenize("alpha beta gamma", c.cursor);
        EXPECT_EQ(lexer.current(), c.current) << "cursor " << c.cursor;
    }
}

TEST_F(RequestLexerTest, ASecondRequestReplacesTheFirstTokens)
{
    RequestLexer lexer;
    lexer.tokenize("one two three", 20);
    EXPECT_EQ(lexer.current(), 2);
    lexer.tokenize("four", 0);
    ASSERT_EQ(lexer.count(), 1);
    EXPECT_STREQ(lexer.token(0)->text.c_str(), "four");
    EXPECT_EQ(lexer.current(), 0);
    EXPECT_EQ(lexer.token(1), nullptr);
    EXPECT_EQ(lexer.token(-1), nullptr);
    lexer.clear();
    EXPECT_EQ(lexer.count(), 0);
    EXPECT_EQ(lexer.token(0), nullptr);
    lexer.tokenize(nullptr, 0);
    EXPECT_EQ(lexer.count(), 0);
}

TEST_F(RequestLexerTest, LongRequestsAndTokensAreCutAtTheirCapacities)
{
    // A request longer than the working copy loses its end; a token longer
    // than a token text is cut.
    std::string request(RequestLexer::kRequestCapacity + 100, 'a');
    request[600] = ' ';
    RequestLexer lexer;
    lexer.tokenize(request.c_str(), 0);
    ASSERT_EQ(lexer.count(), 2);
    EXPECT_EQ(lexer.token(0)->text.length(), XString::kDefaultCapacity - 1);
    EXPECT_EQ(lexer.token(1)->text.length(), XString::kDefaultCapacity - 1);
    EXPECT_EQ(lexer.request().capacity(), RequestLexer::kRequestCapacity);
}

// The characters that stand inside words and the range separator follow
// the options' marks (as applying the options sets them).
TEST_F(RequestLexerTest, FollowsTheOptionsSpecialCharacters)
{
    SearchChars::setStemmingChar('^');
    SearchChars::setSpecialChars("*?()@%#^&\x04:");
    setLexerSpecials();
    expectTokens({"10^^20 run^ run~",
                  {{"\"!i0000000a^^!i00000014\"", 0, 0, 0, 0}, {"run^", 0, 0, 0, 0}, {"run", 0, 0, 0, 0}}});
    SearchChars::setStemmingChar('~');
    SearchChars::setSpecialChars("@%#&~?*()!\x04:");
    setLexerSpecials();
    expectTokens({"run~", {{"run~", 0, 0, 0, 0}}});
}

// The lexer maps through the alphabet it is given: folding to upper case
// makes words and connectors upper case; quoted parts stay as typed.
TEST_F(RequestLexerTest, MapsThroughTheGivenAlphabet)
{
    Alphabet folding;
    folding.setFoldUpper(true);
    RequestLexer lexer(folding);
    lexer.tokenize("apple and \"Pie\"", 0);
    ASSERT_EQ(lexer.count(), 3);
    EXPECT_STREQ(lexer.token(0)->text.c_str(), "APPLE");
    EXPECT_EQ(lexer.token(1)->code, connAnd);
    EXPECT_STREQ(lexer.token(2)->text.c_str(), "\"Pie");
}

TEST(StripQuotes, RemovesOneQuoteAtEachEnd)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"\"apple pie", "apple pie"}, {"\"!i0000000a~~!i00000014\"", "!i0000000a~~!i00000014"},
        {"plain", "plain"},           {"\"", ""},
        {"\"\"", ""},                 {"\"\"\"x\"\"", "\"\"x\""},
        {"", ""},                     {"tail\"", "tail"},
        {" \"kept\" ", " \"kept\" "},
    };
    for (const auto &c : cases) {
        XString text(c.in);
        stripQuotes(text);
        EXPECT_STREQ(text.c_str(), c.out) << "'" << c.in << "'";
        EXPECT_EQ(text.length(), static_cast<int32_t>(std::string(c.out).size()));
    }
}

}  // namespace

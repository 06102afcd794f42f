/*
 * Builds delimited lines with addField and takes them apart again with nextField, which removes
 * each field from the front of the line. The helpers below turn the line and its fields into
 * standard strings for comparison. Further tests cover quoting, number formats, fields that do not
 * fit and damaged input.
 */
#include "objects/strings/delimitedstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const XString &s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// Collecting the fields uses the line up, so a test that also checks the built text has to do so
// first.
std::vector<std::string> fields(DelimitedString &line)
{
    std::vector<std::string> out;
    XString field;
    while (line.nextField(field) == 0)
        out.push_back(text(field));
    return out;
}

}  // namespace

TEST(DelimitedString, BuildsQuotedFields)
{
    DelimitedString line(512, ',', '"');
    line.addField("a,b").addField("say \"hi\"").addField(12);
    // The first field is quoted because it contains the delimiter. The second only has its inner
    // quotes doubled, and the number stands bare.
    EXPECT_EQ(text(line), "\"a,b\",say \"\"hi\"\",12");
    EXPECT_EQ(fields(line), (std::vector<std::string>{"a,b", "say \"hi\"", "12"}));
    XString out;
    EXPECT_EQ(line.nextField(out), -1);
}

TEST(DelimitedString, NumbersIgnoreGroupingButKeepRadix)
{
    DelimitedString line(64, ';', '\'');
    line.setThousands(true);
    line.addField(1234567);
    // Switching to hex also turns the thousands setting off, as the last check shows.
    line.setHex();
    line.addField(255);
    EXPECT_EQ(text(line), "1234567;ff");
    EXPECT_FALSE(line.thousands());
}

TEST(DelimitedString, TakesFieldsApart)
{
    struct Case {
        const char *line;
        std::vector<std::string> expected;
    };
    // A line of blanks holds one empty field, while an empty line holds none. A doubled quote
    // stands for one quote outside quotes too.
    const std::vector<Case> cases = {
        {" x , y", {"x ", "y"}},              // white space before the delimiter stays
        {"a,,b", {"a", "", "b"}},
        {"\"q,1\",\"q2\"", {"q,1", "q2"}},
        {"\"open", {"open"}},                 // no closing quote: to the end
        {"a\"\"b,c", {"a\"b", "c"}},
        {"\"\"", {""}},
        {"   ", {""}},
        {"", {}},
    };
    for (const Case &c : cases) {
        DelimitedString line(128, ',', '"');
        line << c.line;
        EXPECT_EQ(fields(line), c.expected) << c.line;
    }
}

// Whatever a field holds comes back from nextField as it was given.
TEST(DelimitedString, RoundTripsAwkwardFields)
{
    const std::vector<std::string> values = {
        "plain", "", " leading", "trailing ", "\"quoted\"", "\"", "a,b,c", "x\"y", ",", "\t"};
    DelimitedString line(512, ',', '"');
    for (const std::string &v : values)
        line.addField(v.c_str());
    EXPECT_EQ(fields(line), values);
}

TEST(DelimitedString, OverlongFieldsAreCut)
{
    DelimitedString line(8, ',', '"');
    line.addField("abcdef").addField("ghijk");
    // Capacity 8 holds seven characters, which "abcdef" and the delimiter use up, so nothing of
    // the second field is kept.
    EXPECT_EQ(text(line), "abcdef,");
    XString small(3);
    // The call succeeds although only two characters fit, and the rest of the field is removed
    // from the line with them.
    EXPECT_EQ(line.nextField(small), 0);
    EXPECT_EQ(text(small), "ab");
    EXPECT_EQ(line.length(), 0);
}

// Lines read from settings files may be damaged: random bytes are taken
// apart without reading outside the text, and every field fits.
TEST(DelimitedString, RandomLinesStaySound)
{
    uint32_t seed = 12345;
    // The fixed seed produces the same lines on every run, so a failure can be repeated.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<char>((seed >> 16) & 0xff);
    };
    for (int round = 0; round < 2000; ++round) {
        DelimitedString line(64, ',', '"');
        // Lengths run up to 79, past the capacity of 64, so some lines are overfilled.
        const int n = round % 80;
        for (int i = 0; i < n; ++i) {
            char c = next();
            // Zero bytes become quotes or delimiters, which adds more of the characters that steer
            // the parsing.
            if (c == '\0')
                c = (i % 2) ? '"' : ',';
            line.addChar(c);
        }
        XString field(16);
        int guard = 0;
        while (line.nextField(field) == 0 && ++guard < 200)
            ASSERT_LE(field.length(), 15);
        ASSERT_LT(guard, 200) << "nextField must consume something";
    }
}

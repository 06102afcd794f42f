/*
 * Checks that values streamed into an XStringf replace the placeholders of its format in order.
 * The table tests give each case a fresh XStringf, whose first << sets the format while the later
 * ones supply values, and compare the finished text. Number placeholders are also compared with
 * snprintf over a grid of flags, and random formats check length and termination.
 */
#include "objects/strings/xstringf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string text(const XString &s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

struct Case {
    const char *name;
    std::function<void(XStringf &)> fill;
    const char *expected;
};

void runCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        XStringf f;
        c.fill(f);
        EXPECT_EQ(text(f), c.expected) << c.name;
        EXPECT_EQ(f.c_str()[f.length()], '\0') << c.name;
    }
}

}  // namespace

// Width and precision work together: "%-5.2s" cuts abcdef to ab and then pads it to five. With
// "%06.3d" the precision gives 007 and switches zero padding off, so blanks fill the rest.
TEST(XStringfFill, PlaceholdersInOrder)
{
    // Longs are formatted as 32-bit values: -1L in hex is ffffffff, and 4294967295UL as %d is -1.
    // Where the letter does not fit, the kind of value decides: a number into %c prints its
    // digits, text into %d goes in as it is, and a character into %d prints its signed code, 0xE4
    // being 228 - 256 = -28.
    runCases({
        {"two numbers", [](XStringf &f) { f << "Copied %d of %d files" << 3 << 5; }, "Copied 3 of 5 files"},
        {"left-aligned text", [](XStringf &f) { f << "%-6s|" << "ab"; }, "ab    |"},
        {"right-aligned text", [](XStringf &f) { f << "[%6s]" << "ab"; }, "[    ab]"},
        {"precision cuts text", [](XStringf &f) { f << "[%.3s]" << "abcdef"; }, "[abc]"},
        {"width and precision", [](XStringf &f) { f << "[%-5.2s]" << "abcdef"; }, "[ab   ]"},
        {"percent pair", [](XStringf &f) { f << "100%% done %s" << "now"; }, "100% done now"},
        {"zero-padded hex", [](XStringf &f) { f << "%08lX" << 255; }, "000000FF"},
        {"lower hex", [](XStringf &f) { f << "%x" << 48879; }, "beef"},
        {"width on long", [](XStringf &f) { f << "[%5ld]" << 42L; }, "[   42]"},
        {"left number", [](XStringf &f) { f << "[%-5d]" << -42; }, "[-42  ]"},
        {"zero and sign", [](XStringf &f) { f << "[%06d]" << -42; }, "[-00042]"},
        {"precision digits", [](XStringf &f) { f << "[%.4d]" << 7; }, "[0007]"},
        {"precision beats zero", [](XStringf &f) { f << "[%06.3d]" << 7; }, "[   007]"},
        {"precision zero, value zero", [](XStringf &f) { f << "[%.0d]" << 0; }, "[]"},
        {"unsigned of negative", [](XStringf &f) { f << "%u" << -1; }, "4294967295"},
        {"hex of negative", [](XStringf &f) { f << "%lx" << -1L; }, "ffffffff"},
        {"signed of big unsigned", [](XStringf &f) { f << "%d" << 4294967295UL; }, "-1"},
        {"number into s", [](XStringf &f) { f << "n=%s" << 12; }, "n=12"},
        {"number into c", [](XStringf &f) { f << "n=%c" << 65; }, "n=65"},
        {"16-bit values", [](XStringf &f) { f << "%d %u" << static_cast<int16_t>(-2) << static_cast<uint16_t>(65535); }, "-2 65535"},
        {"character", [](XStringf &f) { f << "<%c>" << 'x'; }, "<x>"},
        {"character into d", [](XStringf &f) { f << "<%d>" << 'A'; }, "<65>"},
        {"high character into d", [](XStringf &f) { f << "<%d>" << '\xE4'; }, "<-28>"},
        {"text into d", [](XStringf &f) { f << "<%d>" << "abc"; }, "<abc>"},
        {"null text", [](XStringf &f) { f << "%s" << static_cast<const char *>(nullptr); }, "(null)"},
        {"XString value", [](XStringf &f) { f << "[%s]" << XString("xs"); }, "[xs]"},
        {"placeholder at the end without letter", [](XStringf &f) { f << "ab %5" << "v"; }, "ab v"},
    });
}

// Every flag, width, precision and letter of a number placeholder gives what
// the C library's snprintf gives for the same format and value; snprintf
// serves here only as the independent reference.
TEST(XStringfFill, NumberFlagsAsInFormattedOutput)
{
    // Text ignores the + and # flags but keeps width and '-', while text put into a number
    // placeholder loses the width too: "[%+5d]" with ab gives [ab].
    runCases({
        {"plus", [](XStringf &f) { f << "[%+d]" << 5; }, "[+5]"},
        {"plus and width", [](XStringf &f) { f << "[%+5d]" << 42; }, "[  +42]"},
        {"alternate hex", [](XStringf &f) { f << "[%#x]" << 255; }, "[0xff]"},
        {"plus on a character's code", [](XStringf &f) { f << "[%+d]" << 'A'; }, "[+65]"},
        {"flags on text", [](XStringf &f) { f << "[%+#5s|% -4s]" << "ab" << "c"; }, "[   ab|c   ]"},
        {"text into a flagged number", [](XStringf &f) { f << "[%+5d]" << "ab"; }, "[ab]"},
    });

    const char *const flagSets[] = {"", "-", "+", " ", "#", "0", "+0", "-+", " 0", "#0", "#-", "+ ", "0-", "-#0+ "};
    const char *const widths[] = {"", "1", "5", "12"};
    const char *const precisions[] = {"", ".", ".0", ".3"};
    const char *const lengths[] = {"", "l"};
    const char letters[] = {'d', 'u', 'x', 'X'};
    const int32_t values[] = {0, 5, 42, -42, 255, INT32_MIN, INT32_MAX, -1};
    int checked = 0;
    for (const char *flags : flagSets)
        for (const char *width : widths)
            for (const char *precision : precisions)
                for (const char *length : lengths)
                    for (const char letter : letters) {
                        const std::string placeholder = std::string("%") + flags + width + precision + length + letter;
                        // Only the five-flag set can exceed ten characters, as "%-#0+ 12.3d" does
                        // with 11. Of 1792 placeholders 36 drop out, which leaves 1756 * 8 = 14048
                        // comparisons.
                        if (placeholder.size() > 10)
                            continue;
                        const std::string format = "[" + placeholder + "]";
                        for (const int32_t value : values) {
                            char expected[64];
                            const bool isLong = *length != '\0';
                            const bool isSigned = letter == 'd';
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
                            // snprintf must get the argument type its format names. The unsigned
                            // long goes through uint32_t first, since with a 64-bit long -1 would
                            // otherwise give sixteen f digits instead of the ffffffff expected of
                            // XStringf.
                            if (isLong && isSigned)
                                std::snprintf(expected, sizeof expected, format.c_str(), static_cast<long>(value));
                            else if (isLong)
                                std::snprintf(expected, sizeof expected, format.c_str(),
                                              static_cast<unsigned long>(static_cast<uint32_t>(value)));
                            else if (isSigned)
                                std::snprintf(expected, sizeof expected, format.c_str(), static_cast<int>(value));
                            else
                                std::snprintf(expected, sizeof expected, format.c_str(), static_cast<unsigned>(value));
#pragma GCC diagnostic pop
                            XStringf f;
                            // XStringf gets the int32_t itself whatever the placeholder says, so
                            // the letter alone decides whether -1 reads as -1 or as 4294967295.
                            f << format.c_str() << value;
                            EXPECT_EQ(text(f), expected) << format << " with " << value;
                            ++checked;
                        }
                    }
    EXPECT_GT(checked, 3000);
}

// A value that finds no placeholder is appended after a blank, and the appended text is not
// searched: in the last case the 5 does not fill the %d before it. A placeholder without a value
// stays as written, as do a lone percent sign and a placeholder that is too long.
TEST(XStringfFill, MoreOrFewerValuesThanPlaceholders)
{
    runCases({
        {"no placeholder", [](XStringf &f) { f << "Total:" << 7; }, "Total: 7"},
        {"third value trails", [](XStringf &f) { f << "%d of %d" << 1 << 2 << 3; }, "1 of 2 3"},
        {"text trails", [](XStringf &f) { f << "%s" << "a" << "b"; }, "a b"},
        {"character trails", [](XStringf &f) { f << "x" << 'y'; }, "x y"},
        {"fewer values", [](XStringf &f) { f << "%s and %s" << "one"; }, "one and %s"},
        {"no values", [](XStringf &f) { f << "plain %d text"; }, "plain %d text"},
        {"too long placeholder", [](XStringf &f) { f << "%-123456789s" << "v"; }, "%-123456789s v"},
        {"lone percent", [](XStringf &f) { f << "50%" << 1; }, "50% 1"},
        {"trailing value is not searched", [](XStringf &f) { f << "x" << "%d" << 5; }, "x %d 5"},
    });
}

// Values are text: whatever they hold never acts as a format and is never
// taken for the next placeholder.
TEST(XStringfFill, ValuesAreNeverFormats)
{
    // With "%s=%d" the value 100%d keeps its own %d, and the 5 lands behind the equals sign. A
    // pair of percent signs shrinks to one in a format but stays a pair in a value.
    runCases({
        {"printf directives", [](XStringf &f) { f << "File %s" << "%n%s%x"; }, "File %n%s%x"},
        {"directives with width", [](XStringf &f) { f << "[%-8s]" << "%n%s"; }, "[%n%s    ]"},
        {"next placeholder behind the value", [](XStringf &f) { f << "%s=%d" << "100%d" << 5; }, "100%d=5"},
        {"percent pair in a value", [](XStringf &f) { f << "%s %s" << "a%%b" << "c"; }, "a%%b c"},
        {"number behind a percent value", [](XStringf &f) { f << "%s|%s" << "%" << "x"; }, "%|x"},
    });
}

TEST(XStringfFill, ValuesAreCut)
{
    XStringf f;
    f << "<%s>" << std::string(600, 'v').c_str();
    EXPECT_EQ(f.length(), 482);     // a value is cut to 480 characters
    XStringf g;
    // Both values are under 480, so here the whole string runs out: 400 a's fill 0 to 399, and 111
    // of the 400 b's fit before the end at 511.
    g << "%s%s" << std::string(400, 'a').c_str() << std::string(400, 'b').c_str();
    EXPECT_EQ(g.length(), 511);
    EXPECT_EQ(g.c_str()[399], 'a');
    EXPECT_EQ(g.c_str()[400], 'b');
    XStringf w;
    // Padding is not held to the 480 characters of a text value.
    w << "%500d" << 1;
    EXPECT_EQ(w.length(), 500);
}

// Without the setFormat call the x would trail the finished text, giving "a 1 x".
TEST(XStringfFill, NewFormatStartsOver)
{
    XStringf f;
    f << "a %d" << 1;
    f.setFormat("b %s");
    f << "x";
    EXPECT_EQ(text(f), "b x");
}

// Formats come from message tables that may be damaged: random formats and
// values never write outside the string.
TEST(XStringfFill, RandomFormatsStaySound)
{
    uint32_t seed = 4242;
    // The constant seed gives the same formats in each run. The character is picked from bit 16
    // upwards because the low bits of such a sequence repeat quickly, and three percent signs in
    // the alphabet make placeholders more frequent.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        const char alphabet[] = "%%%-0123456789.lhsduxXca ";
        return alphabet[(seed >> 16) % (sizeof alphabet - 1)];
    };
    for (int round = 0; round < 3000; ++round) {
        std::string format = "x";
        for (int i = 0; i < round % 30; ++i)
            format += next();
        XStringf f;
        f << format.c_str() << "%n%s" << -123456 << 'q' << 4000000000UL << "tail";
        // Has to stop the test on failure, since the next line uses length() as an index.
        ASSERT_LE(f.length(), f.capacity() - 1);
        ASSERT_EQ(f.c_str()[f.length()], '\0');
        // Without widths and precisions (which may push it past the
        // capacity or cut it) the value survives whole.
        if (format.find_first_of(".0123456789") == std::string::npos) {
            EXPECT_NE(std::string(f.c_str()).find("%n%s"), std::string::npos) << format;
        }
    }
}

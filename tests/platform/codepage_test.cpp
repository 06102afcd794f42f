// Every entry of the code-page maps is checked against glibc's own tables
// (iconv and the C.UTF-8 wide-character classes), an implementation
// independent of the generator that wrote them.
#include "platform/codepage.h"

#include "codepagereference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(reference_.ok()) << "C.UTF-8 locale missing"; }

    unsigned char expectedCase(unsigned char b, bool upper) const
    {
        return reference_.mapCase(b, upper);
    }
    wchar_t ansiWide(unsigned char b) const { return reference_.wide(b); }

    CodePageReference reference_;
};

TEST_F(CodePageTest, CaseMapsAgreeWithGlibcForAll256Bytes)
{
    for (int b = 0; b < 256; ++b) {
        char upper = static_cast<char>(b);
        char lower = static_cast<char>(b);
        EXPECT_EQ(CharUpperBuffA(&upper, 1), 1u);
        CharLowerBuffA(&lower, 1);
        EXPECT_EQ(static_cast<unsigned char>(upper), expectedCase(b, true)) << "byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(lower), expectedCase(b, false)) << "byte " << b;
    }
}

// Characters the other page lacks fall back to their unaccented letter, or '?'.
const std::map<int, int> kAnsiToOemFallbacks = {
    {0x8A, 'S'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9E, 'z'}, {0x9F, 'Y'}, {0xB3, '3'},
    {0xB9, '1'}, {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'}, {0xC8, 'E'},
    {0xCA, 'E'}, {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'}, {0xCE, 'I'}, {0xCF, 'I'},
    {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD9, 'U'}, {0xDA, 'U'},
    {0xDB, 'U'}, {0xDD, 'Y'}, {0xE3, 'a'}, {0xF5, 'o'}, {0xFD, 'y'},
};
const std::map<int, int> kOemToAnsiFallbacks = {{0xFC, 'n'}};

TEST_F(CodePageTest, AnsiToOemAgreesWithIconvForAll256Bytes)
{
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        char out = 0;
        ASSERT_TRUE(CharToOemBuffA(&in, &out, 1));
        unsigned char expected = 0;
        if (!wideToByte("CP437", ansiWide(b), expected)) {
            auto it = kAnsiToOemFallbacks.find(b);
            expected = it == kAnsiToOemFallbacks.end() ? '?' : it->second;
        }
        EXPECT_EQ(static_cast<unsigned char>(out), expected) << "byte " << b;
    }
}

TEST_F(CodePageTest, OemToAnsiAgreesWithIconvForAll256Bytes)
{
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        char out = 0;
        ASSERT_TRUE(OemToCharBuffA(&in, &out, 1));
        wchar_t wide = 0;
        ASSERT_TRUE(byteToWide("CP437", b, wide));
        unsigned char expected = 0;
        const bool defined = b >= 0x80 || wide == static_cast<wchar_t>(b);
        if (!defined)
            expected = b;  // glibc's CP437 has graphics in the controls' place
        else if (!wideToByte("CP1252", wide, expected)) {
            auto it = kOemToAnsiFallbacks.find(b);
            expected = it == kOemToAnsiFallbacks.end() ? '?' : it->second;
        }
        EXPECT_EQ(static_cast<unsigned char>(out), expected) << "byte " << b;
    }
}

TEST_F(CodePageTest, ClassesAgreeWithGlibcForAll256Bytes)
{
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool alpha = reference_.isAlpha(b) && !(b >= '0' && b <= '9');
        EXPECT_EQ(IsCharAlphaA(c), alpha) << "byte " << b;
        EXPECT_EQ(IsCharAlphaNumericA(c), alpha || (b >= '0' && b <= '9')) << "byte " << b;
        EXPECT_EQ(IsCharUpperA(c), reference_.isUpper(b)) << "byte " << b;
        EXPECT_EQ(IsCharLowerA(c), reference_.isLower(b)) << "byte " << b;
    }
}

TEST(CodePage, BuffersMapInPlaceAndBetweenBuffers)
{
    char text[] = "Stra\xDF" "e \xE9t\xE9 \xFF";
    CharUpperBuffA(text, static_cast<uint32_t>(std::strlen(text)));
    EXPECT_STREQ(text, "STRA\xDF" "E \xC9T\xC9 \x9F");
    char oem[4] = {};
    ASSERT_TRUE(CharToOemBuffA("\xE9\xFC\xC0", oem, 3));
    EXPECT_STREQ(oem, "\x82\x81" "A");
    EXPECT_FALSE(CharToOemBuffA(nullptr, oem, 1));
}

TEST(CodePage, CompareIgnoresCase)
{
    struct Case { const char *a, *b; int sign; } cases[] = {
        {"abc", "ABC", 0}, {"\xE9t\xE9", "\xC9T\xC9", 0}, {"abc", "abd", -1},
        {"abc", "ab", 1}, {"", "a", -1}, {nullptr, "a", -1}, {nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        const int r = lstrcmpiA(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "(null)") << " vs " << c.b;
    }
}

}  // namespace

// Every entry of the code-page maps is checked against glibc's own tables
// (iconv and the C.UTF-8 wide-character classes), an implementation
// independent of the generator that wrote them.
#include "platform/codepage.h"

#include "codepagereference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Gives the tests glibc's view of each byte, through the reference object, to set beside the
// engine's own maps.
class CodePageTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a machine without the locale
    // reports that one cause instead of hundreds of wrong bytes.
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
    // The loop counter is an int because an unsigned char could never reach 256 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) {
        char upper = static_cast<char>(b);
        char lower = static_cast<char>(b);
        // The upper-case call returns the number of characters it handled, here the single one.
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
// CP437 has a superscript n at 0xFC, which Windows-1252 lacks, so the plain letter is expected.
const std::map<int, int> kOemToAnsiFallbacks = {{0xFC, 'n'}};

// The expected byte goes from Windows-1252 to a wide character and on to CP437. Only when that
// second step fails is the fallback map asked: 0xC0, a capital A with grave, has no CP437 byte and
// must become 'A'. A byte in neither place must become '?'.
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

// The opposite direction: the CP437 byte is widened by iconv, then narrowed to Windows-1252, with
// the one-entry fallback map and '?' for what the page lacks.
TEST_F(CodePageTest, OemToAnsiAgreesWithIconvForAll256Bytes)
{
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        char out = 0;
        ASSERT_TRUE(OemToCharBuffA(&in, &out, 1));
        wchar_t wide = 0;
        ASSERT_TRUE(byteToWide("CP437", b, wide));
        unsigned char expected = 0;
        // Below 0x80 iconv's answer counts only when it leaves the byte's value unchanged;
        // otherwise the byte is expected to pass through as it is. From 0x80 up iconv always
        // decides.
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
        // Digits are taken out here, so the alphabetic and alphanumeric expectations differ by
        // exactly the ten digits, whatever the reference class says about them.
        const bool alpha = reference_.isAlpha(b) && !(b >= '0' && b <= '9');
        EXPECT_EQ(IsCharAlphaA(c), alpha) << "byte " << b;
        EXPECT_EQ(IsCharAlphaNumericA(c), alpha || (b >= '0' && b <= '9')) << "byte " << b;
        EXPECT_EQ(IsCharUpperA(c), reference_.isUpper(b)) << "byte " << b;
        EXPECT_EQ(IsCharLowerA(c), reference_.isLower(b)) << "byte " << b;
    }
}

TEST(CodePage, BuffersMapInPlaceAndBetweenBuffers)
{
    // The literals are split after a hex escape because a following 'e' would be read as one more
    // hex digit. Sharp s (0xDF) has no single capital on the page and stays, while 0xFF becomes
    // 0x9F, far from the usual distance of 0x20.
    char text[] = "Stra\xDF" "e \xE9t\xE9 \xFF";
    CharUpperBuffA(text, static_cast<uint32_t>(std::strlen(text)));
    EXPECT_STREQ(text, "STRA\xDF" "E \xC9T\xC9 \x9F");
    // Four zeroed bytes for three mapped ones leave a terminator for the string comparison. The
    // third input, 0xC0, takes the fallback 'A'.
    char oem[4] = {};
    ASSERT_TRUE(CharToOemBuffA("\xE9\xFC\xC0", oem, 3));
    EXPECT_STREQ(oem, "\x82\x81" "A");
    EXPECT_FALSE(CharToOemBuffA(nullptr, oem, 1));
}

TEST(CodePage, CompareIgnoresCase)
{
    // Only the sign of the result is part of the contract. A null string sorts before a text and
    // equals another null.
    struct Case { const char *a, *b; int sign; } cases[] = {
        {"abc", "ABC", 0}, {"\xE9t\xE9", "\xC9T\xC9", 0}, {"abc", "abd", -1},
        {"abc", "ab", 1}, {"", "a", -1}, {nullptr, "a", -1}, {nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        const int r = lstrcmpiA(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "(null)") << " vs " << c.b;
    }
}

// Every code point of the Basic Multilingual Plane: what iconv converts
// exactly must come out the same; what it cannot convert becomes '?' or the
// one character glibc's own transliteration (C.UTF-8) makes of it.
TEST_F(CodePageTest, UnicodeMapAgreesWithIconvOverTheWholePlane)
{
    iconv_t exact = iconv_open("WINDOWS-1252", "UTF-16LE");
    ASSERT_NE(exact, reinterpret_cast<iconv_t>(-1));
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(utf8, static_cast<locale_t>(0));
    // glibc picks its transliteration rules from the current locale, so the thread's locale must
    // be switched before the transliterating descriptor is opened.
    const locale_t old = uselocale(utf8);
    iconv_t translit = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-16LE");
    ASSERT_NE(translit, reinterpret_cast<iconv_t>(-1));
    // Converts one code point and reports success only when iconv accepted it and consumed both
    // input bytes. The output is filled in either way, so callers must look at the result or at
    // the length of the text.
    auto convert = [](iconv_t cd, uint32_t cp, std::string &out) {
        unsigned char in[2] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8)};
        char buffer[16];
        char *ip = reinterpret_cast<char *>(in), *op = buffer;
        size_t il = 2, ol = sizeof buffer;
        // Resets the descriptor, so that a code point that failed leaves no state behind for the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.assign(buffer, static_cast<size_t>(op - buffer));
        return r != static_cast<size_t>(-1) && il == 0;
    };
    int exactCount = 0, fallbackCount = 0;
    for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
        const unsigned char ours = unicodeToAnsi(cp);
        // Surrogates are halves of a pair and no characters by themselves, so iconv is not asked
        // about them.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            EXPECT_EQ(ours, '?') << std::hex << cp;
            continue;
        }
        // The five bytes the page leaves undefined stand for their C1 controls.
        if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D) {
            EXPECT_EQ(ours, cp);
            continue;
        }
        std::string out;
        if (convert(exact, cp, out) && out.size() == 1) {
            EXPECT_EQ(ours, static_cast<unsigned char>(out[0])) << std::hex << cp;
            ++exactCount;
            continue;
        }
        // A '?' is accepted for whatever iconv cannot convert exactly; only a real replacement
        // letter has to be justified below.
        if (ours == '?')
            continue;
        ++fallbackCount;
        convert(translit, cp, out);
        // A transliteration of several characters, or of '?', gives no single byte to compare
        // with, so such a fallback is counted but not checked.
        if (out.size() == 1 && out[0] != '?') {
            EXPECT_EQ(ours, static_cast<unsigned char>(out[0])) << std::hex << cp;
        }
    }
    iconv_close(translit);
    iconv_close(exact);
    // The old locale goes back first: a locale still in use by the thread must not be freed.
    uselocale(old);
    freelocale(utf8);
    // 256 bytes less the five unassigned ones make 251. The two counts also prove that the loop
    // really compared something and did not skip its way through.
    EXPECT_EQ(exactCount, 251);
    EXPECT_GT(fallbackCount, 500);
}

TEST(CodePage, Utf16AndUtf8TextBecomeAnsi)
{
    // In the malformed case the lead byte 0xC3 costs one '?' and the 'b' after it survives; the
    // six bytes behind the 'b' give four more. The truncated case gives one '?' for its two
    // leftover bytes.
    struct Case { const char *name; std::string utf8; std::string ansi; } cases[] = {
        {"accents", "\xC3\x89mile S\xC3\xB8rensen", "\xC9mile S\xF8rensen"},
        {"punctuation", "Final \xE2\x80\x93 \xE2\x80\x9Cok\xE2\x80\x9D \xE2\x82\xAC", "Final \x96 \x93ok\x94 \x80"},
        {"unaccented", "\xC4\x80\xC4\x82\xE1\xBA\xA0\xEF\xBC\xA1", "AAAA"},
        {"missing", "\xCE\xB1\xE4\xB8\xAD\xC5\x81", "???"},
        {"astral", "\xF0\x9F\x98\x80x", "?x"},
        {"malformed", "a\xC3" "b\x80\xC0\xAF\xED\xA0\x80", "a?b????"},
        {"truncated", "a\xE2\x80", "a?"},
    };
    for (const Case &c : cases) {
        // Each result is no longer than its UTF-8 source, so this size never cuts a text short.
        std::vector<char> out(c.utf8.size() + 1);
        const size_t n = utf8ToAnsi(c.utf8.data(), c.utf8.size(), out.data(), out.size());
        EXPECT_EQ(std::string(out.data(), n), c.ansi) << c.name;
        // The same text as UTF-16 (what iconv makes of the valid cases).
        if (std::string(c.name) == "malformed" || std::string(c.name) == "truncated")
            continue;
        // Four bytes for each UTF-8 byte is more than UTF-16 can need, so iconv cannot run out of
        // room; the unused rest, counted in ol, is trimmed afterwards.
        std::string utf16(c.utf8.size() * 4, '\0');
        char *ip = const_cast<char *>(c.utf8.data()), *op = &utf16[0];
        size_t il = c.utf8.size(), ol = utf16.size();
        iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
        ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1)) << c.name;
        iconv_close(cd);
        utf16.resize(utf16.size() - ol);
        // The length is given in 16-bit units, hence half the byte count. The astral character
        // takes two units here and must still give a single '?'.
        const size_t m = utf16ToAnsi(reinterpret_cast<const unsigned char *>(utf16.data()),
                                     utf16.size() / 2, out.data(), out.size());
        EXPECT_EQ(std::string(out.data(), m), c.ansi) << c.name << " as UTF-16";
    }
    char small[3];
    // Output stops at the buffer's size: three of six characters fit, and the count covers
    // characters only, with no room kept for a terminator.
    EXPECT_EQ(utf8ToAnsi("abcdef", 6, small, sizeof small), 3u);
    // The unit 0xD800, low byte first, is a high surrogate without its partner; the 'a' behind it
    // must not be swallowed.
    const unsigned char lone[] = {0x00, 0xD8, 'a', 0};
    EXPECT_EQ(utf16ToAnsi(lone, 2, small, sizeof small), 2u);
    EXPECT_EQ(std::string(small, 2), "?a");
}

}  // namespace

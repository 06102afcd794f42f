// ansiToUnicode: each Windows-1252 byte's code point, the way back of
// unicodeToAnsi; the five bytes the page leaves unassigned give U+FFFD.
#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(AnsiToUnicode, MapsEveryByteToTheCodePointThatMapsBack)
{
    EXPECT_EQ(ansiToUnicode('A'), 0x41u);
    EXPECT_EQ(ansiToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(ansiToUnicode(0x9F), 0x0178u);
    EXPECT_EQ(ansiToUnicode(0xE9), 0xE9u);
    for (const unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(ansiToUnicode(unassigned), 0xFFFDu) << int(unassigned);
    for (int c = 1; c < 256; ++c) {
        const uint32_t code = ansiToUnicode(static_cast<unsigned char>(c));
        if (code != 0xFFFD) {
            EXPECT_EQ(unicodeToAnsi(code), c) << c;
        }
    }
}

#include <iconv.h>

// Checked against glibc's iconv too, an implementation independent of the
// engine's table.
TEST(AnsiToUnicode, AgreesWithIconvForAll256Bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int c = 0; c < 256; ++c) {
        char in = static_cast<char>(c);
        unsigned char out[4] = {0, 0, 0, 0};
        char *inPtr = &in;
        char *outPtr = reinterpret_cast<char *>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        const uint32_t mapped = ansiToUnicode(static_cast<unsigned char>(c));
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            EXPECT_EQ(mapped, static_cast<uint32_t>(out[0] | (out[1] << 8))) << "byte " << c;
        else
            EXPECT_EQ(mapped, 0xFFFDu) << "byte " << c;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
}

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

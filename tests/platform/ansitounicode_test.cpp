// The Windows-1252 to Unicode map is checked against glibc's iconv, an
// implementation independent of the engine's table, and against the
// engine's own way back.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

TEST(AnsiToUnicode, AgreesWithIconvAndComesBackForAll256Bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int c = 0; c < 256; ++c) {
        const uint16_t mapped = ansiToUnicode(static_cast<unsigned char>(c));
        char in = static_cast<char>(c);
        unsigned char out[4] = {0, 0, 0, 0};
        char *inPtr = &in;
        char *outPtr = reinterpret_cast<char *>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
            EXPECT_EQ(mapped, out[0] | (out[1] << 8)) << "byte " << c;
            EXPECT_EQ(unicodeToAnsi(mapped), c) << "byte " << c;
        } else {
            // A byte the page leaves undefined keeps its own value.
            EXPECT_EQ(mapped, c) << "byte " << c;
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
}

}  // namespace

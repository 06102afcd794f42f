// The other Windows ANSI code pages a document can declare, read as
// Windows-1252: every byte of every page agrees with what iconv makes of
// it, passed through the engine's own Unicode-to-ANSI map.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>
#include <vector>

namespace {

// The byte as Windows-1252 by way of iconv's reading of the page; '?' for
// a byte iconv does not read.
unsigned char throughIconv(int page, unsigned char byte)
{
    const std::string name = "CP" + std::to_string(page);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char *ip = in, *op = out;
    size_t il = 1, ol = sizeof out;
    const size_t rc = iconv(cd, &ip, &il, &op, &ol);
    // A page with combining letters holds a base letter back until the end.
    iconv(cd, nullptr, nullptr, &op, &ol);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || op == out)
        return '?';
    char ansi[8];
    const size_t n = utf8ToAnsi(out, static_cast<size_t>(op - out), ansi, sizeof ansi);
    return n == 1 ? static_cast<unsigned char>(ansi[0]) : '?';
}

TEST(AnsiPages, EveryByteOfEveryPageAgreesWithIconv)
{
    for (int page : {874, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(hasCodePage(page));
        ASSERT_NE(throughIconv(page, 'a'), 0) << "iconv lacks the page";
        for (int b = 0; b < 256; ++b)
            EXPECT_EQ(codePageToAnsi(page, static_cast<unsigned char>(b)),
                      throughIconv(page, static_cast<unsigned char>(b)))
                << "byte " << b;
    }
}

TEST(AnsiPages, KnownLettersAndPagesWithoutATable)
{
    // Polish letters in 1250 (l with stroke has no plain letter in it),
    // Cyrillic in 1251, the euro sign in 1251.
    EXPECT_EQ(codePageToAnsi(1250, 0xB9), 'a');
    EXPECT_EQ(codePageToAnsi(1250, 0xB3), '?');
    EXPECT_EQ(codePageToAnsi(1250, 0xE6), 'c');
    EXPECT_EQ(codePageToAnsi(1250, 0xE9), 0xE9);
    EXPECT_EQ(codePageToAnsi(1251, 0xEF), '?');
    EXPECT_EQ(codePageToAnsi(1251, 0x88), 0x80);
    EXPECT_EQ(codePageToAnsi(437, 0x81), 0xFC);
    EXPECT_TRUE(hasCodePage(1252));
    EXPECT_EQ(codePageToAnsi(1252, 0xE9), 0xE9);
    // A double-byte page has no table: its bytes stay.
    EXPECT_FALSE(hasCodePage(932));
    EXPECT_EQ(codePageToAnsi(932, 0x82), 0x82);
}

}  // namespace

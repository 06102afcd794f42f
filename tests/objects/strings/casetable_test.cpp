#include "objects/strings/casetable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(CaseTable, MapsFollowTheCodePages)
{
    struct Case {
        unsigned char c, upper, lower, oem;
    };
    const std::vector<Case> cases = {
        {'a', 'A', 'a', 'a'},
        {'Z', 'Z', 'z', 'Z'},
        {'1', '1', '1', '1'},
        {0xE4, 0xC4, 0xE4, 0x84},   // ä
        {0xC4, 0xC4, 0xE4, 0x8E},   // Ä
        {0xFC, 0xDC, 0xFC, 0x81},   // ü
        {0xE9, 0xC9, 0xE9, 0x82},   // é
    };
    for (const Case &c : cases) {
        const char ch = static_cast<char>(c.c);
        EXPECT_EQ(static_cast<unsigned char>(CaseTable::upper(ch)), c.upper) << int(c.c);
        EXPECT_EQ(static_cast<unsigned char>(CaseTable::lower(ch)), c.lower) << int(c.c);
        EXPECT_EQ(static_cast<unsigned char>(CaseTable::ansiToOem(ch)), c.oem) << int(c.c);
        EXPECT_EQ(static_cast<unsigned char>(ansiToOemChar(ch)), c.oem) << int(c.c);
        EXPECT_EQ(oemToAnsiChar(ansiToOemChar(ch)), ch) << int(c.c);
    }
}

TEST(CaseTable, MapsStartAsIdentityOutsideLetters)
{
    const uint8_t *upper = CaseTable::map(CaseTable::kUpper);
    for (int i = 0; i < 0x61; ++i)
        EXPECT_EQ(upper[i], i);
    EXPECT_EQ(CaseTable::map(static_cast<CaseTable::Map>(9)), upper);
}

TEST(CaseTable, Classification)
{
    EXPECT_TRUE(CaseTable::isLetter('q'));
    EXPECT_TRUE(CaseTable::isLetter('\xE4'));
    EXPECT_FALSE(CaseTable::isLetter('4'));
    EXPECT_TRUE(CaseTable::isUpper('Q'));
    EXPECT_FALSE(CaseTable::isUpper('q'));
    EXPECT_TRUE(CaseTable::isLower('q'));
    // A non-letter equals both of its maps.
    EXPECT_TRUE(CaseTable::isUpper('4'));
    EXPECT_TRUE(CaseTable::isLower('4'));
}

TEST(CaseTable, TranslateTextAndBytes)
{
    char text[] = "Gr\xFC\xDF" "e";
    CaseTable::translate(text, CaseTable::kUpper);
    EXPECT_STREQ(text, "GR\xDC\xDF" "E");   // ß has no single upper case
    CaseTable::translate(nullptr, CaseTable::kUpper);

    unsigned char bytes[3] = {'a', 0, 'b'};
    CaseTable::translateBytes(bytes, 3, CaseTable::kUpper);
    EXPECT_EQ(bytes[0], 'A');
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 'B');
    CaseTable::translateBytes(bytes, -1, CaseTable::kLower);
    EXPECT_EQ(bytes[0], 'A');
}

/*
 * Exercises a text buffer of "name = value" lines under a block name: values are put in, written
 * to a file, read back and looked up. In memory the text starts with a newline and holds no block
 * name; the file has the name as its first line and CR LF line ends. Look-ups return 0, or the
 * byte count for hex data, and -1 when nothing is found. They search the whole text until a
 * section is selected, and match a name by its beginning unless whole names are switched on.
 */
#include "objects/setup/optionsbuf.h"

#include "io/iofile.h"
#include "io/iotestdir.h"
#include "io/openmode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(OptionsBuf, EveryValueFormRoundTripsThroughAFile)
{
    IoTestDir dir;
    // Twenty-five bytes need two lines in the text, since a line takes twenty, so the read must
    // carry on across a line end.
    const uint8_t hex[25] = {0x00, 0x01, 0x7f, 0x80, 0xff, 5, 6, 7, 8, 9, 10, 11, 12,
                             13, 14, 15, 16, 17, 18, 19, 0xab, 0xcd, 0xef, 0x12, 0x34};
    OptionsBuf out("Options");
    out.putString("title", "A value = with an equals sign");
    out.putString("empty", "");
    out.putString("nullText", nullptr);
    out.putXString("xstring", XString("\xe9t\xe9 8-bit"));
    out.putShort("short", -32768);
    out.putLong("long", -2147483647 - 1);
    out.putLong("big", 2147483647);
    out.putChar("char", '#');
    // A zero character writes no line at all, so the later look-up of this name gives -1.
    out.putChar("none", '\0');
    out.putYesNo("yes", 1);
    out.putYesNo("no", 0);
    out.putNoYes("negated", 1);
    out.putHex("hex", hex, 25);
    ASSERT_EQ(out.writeFile(dir.file("opt.dat").c_str()), 0);

    const std::string bytes = dir.read("opt.dat");
    EXPECT_EQ(bytes.substr(0, 9), "Options\r\n");
    EXPECT_NE(bytes.find("\r\nempty =   \r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("none"), std::string::npos);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
    EXPECT_EQ(bytes.find('\n', 0) - 1, bytes.find('\r', 0));

    OptionsBuf in("Options");
    ASSERT_EQ(in.readFile(dir.file("opt.dat").c_str()), 0);
    char text[64];
    ASSERT_EQ(in.getString("title", text, sizeof text), 0);
    EXPECT_STREQ(text, "A value = with an equals sign");
    ASSERT_EQ(in.getString("empty", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    ASSERT_EQ(in.getString("nullText", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    XString x;
    ASSERT_EQ(in.getXString("xstring", x), 0);
    EXPECT_EQ(x, "\xe9t\xe9 8-bit");
    int16_t s = 0;
    ASSERT_EQ(in.getShort("short", s), 0);
    EXPECT_EQ(s, -32768);
    int32_t l = 0;
    ASSERT_EQ(in.getLong("long", l), 0);
    EXPECT_EQ(l, -2147483647 - 1);
    ASSERT_EQ(in.getLong("big", l), 0);
    EXPECT_EQ(l, 2147483647);
    char c = 0;
    ASSERT_EQ(in.getChar("char", c), 0);
    EXPECT_EQ(c, '#');
    EXPECT_EQ(in.getChar("none", c), -1);
    uint8_t flag = 7;
    ASSERT_EQ(in.getYesNo("yes", flag), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(in.getYesNo("no", flag), 0);
    EXPECT_EQ(flag, 0);
    int32_t negated = 9;
    ASSERT_EQ(in.getNoYes("negated", negated), 0);
    EXPECT_EQ(negated, 1);
    uint8_t back[25] = {};
    EXPECT_EQ(in.getHex("hex", back, 25), 25);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(back), 25),
              std::string(reinterpret_cast<const char *>(hex), 25));

    // Writing what was read gives the same file, byte for byte.
    ASSERT_EQ(in.writeFile(dir.file("again.dat").c_str()), 0);
    EXPECT_EQ(dir.read("again.dat"), bytes);
}

TEST(OptionsBuf, HexLinesHoldTwentyBytes)
{
    uint8_t bytes[25];
    for (int i = 0; i < 25; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    OptionsBuf buf("B");
    buf.putHex("h", bytes, 25);
    // Twenty bytes, 0x00 to 0x13, fill the first line and the other five, 0x14 to 0x18, go on the
    // second. Blanks count in this comparison: one follows every byte and another stands before
    // the closing bracket.
    EXPECT_STREQ(buf.text().c_str(),
                 "\nh = (\n00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13 \n"
                 "14 15 16 17 18  )\n");
    uint8_t few[3] = {};
    // The limit of 3 stops the read early: the result is 3, not 25, and few[2] holds the third
    // byte, 2.
    EXPECT_EQ(buf.getHex("h", few, 3), 3);
    EXPECT_EQ(few[2], 2);
    EXPECT_EQ(buf.getHex("missing", few, 3), -1);
}

TEST(OptionsBuf, LookUpsAndSections)
{
    OptionsBuf buf("B");
    buf.putLong("abc", 1);
    int32_t v = 0;
    ASSERT_EQ(buf.getLong("ab", v), 0) << "a name matches the start of a longer one";
    EXPECT_EQ(v, 1);
    EXPECT_EQ(buf.getLong("bc", v), -1) << "names are found only at a line's start";
    EXPECT_EQ(buf.getLong("ABC", v), -1) << "names are compared exactly";

    buf.clear();
    buf.putString("top", "0");
    buf.beginSection(1);
    buf.putString("name", "one");
    buf.putLong("value", 1);
    buf.beginSection(2);
    buf.putString("name", "two");
    buf.putLong("value", 2);
    buf.beginSection(10);
    buf.putLong("value", 10);
    XString s;
    // Starting section 10 has not narrowed the search: the whole text is still looked through, and
    // its first "name" line is in section 1.
    ASSERT_EQ(buf.getXString("name", s), 0);
    EXPECT_EQ(s, "one");
    ASSERT_EQ(buf.selectSection(2), 0);
    ASSERT_EQ(buf.getXString("name", s), 0);
    EXPECT_EQ(s, "two");
    EXPECT_EQ(buf.getXString("top", s), -1) << "outside the section";
    ASSERT_EQ(buf.selectSection(1), 0);
    ASSERT_EQ(buf.getLong("value", v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(buf.selectSection(10), 0);
    ASSERT_EQ(buf.getLong("value", v), 0);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(buf.getXString("name", s), -1);
    EXPECT_EQ(buf.selectSection(3), -1);
    ASSERT_EQ(buf.getXString("name", s), 0) << "a missing section selects the whole text";
    EXPECT_EQ(s, "one");
    EXPECT_EQ(buf.selectSectionText(""), -1);
    EXPECT_EQ(buf.selectSectionText(nullptr), -1);

    // A line without '=' is no setting; the next line's '=' is not taken.
    buf.clear();
    buf.appendText("flag");
    buf.putString("other", "x");
    EXPECT_EQ(buf.getXString("flag", s), -1);
    // Outputs stay unchanged for absent names.
    s = "kept";
    EXPECT_EQ(buf.getXString("absent", s), -1);
    EXPECT_EQ(s, "kept");
    char small[4] = "abc";
    buf.putString("long", "a long value");
    // Four bytes hold three characters and the terminator, so the value is cut to "a l" and the
    // call still reports 0.
    ASSERT_EQ(buf.getString("long", small, sizeof small), 0);
    EXPECT_STREQ(small, "a l");
}

TEST(OptionsBuf, ReadRequiresTheBlockName)
{
    IoTestDir dir;
    dir.write("a.dat", "Other\r\nx = 1\r\n");
    OptionsBuf buf("Options");
    buf.putLong("x", 5);
    EXPECT_EQ(buf.readFile(dir.file("a.dat").c_str()), -1);
    // The failed read also threw away the x put in before it, leaving just the opening newline.
    EXPECT_STREQ(buf.text().c_str(), "\n");
    EXPECT_EQ(buf.readFile(dir.file("missing.dat").c_str()), -1);
    // LF-only lines and trailing blanks are accepted.
    dir.write("b.dat", "Options and more\nx = 1   \ny =\tvalue\n");
    // The first line only has to begin with the block name, so "Options and more" is taken for
    // "Options".
    ASSERT_EQ(buf.readFile(dir.file("b.dat").c_str()), 0);
    int32_t x = 0;
    ASSERT_EQ(buf.getLong("x", x), 0);
    EXPECT_EQ(x, 1);
    XString y;
    ASSERT_EQ(buf.getXString("y", y), 0);
    EXPECT_EQ(y, "value");
}

TEST(OptionsBuf, WritingCutsALongerOldFile)
{
    IoTestDir dir;
    dir.write("c.dat", std::string(5000, 'z'));
    OptionsBuf buf("N");
    buf.putLong("a", 1);
    ASSERT_EQ(buf.writeFile(dir.file("c.dat").c_str()), 0);
    // The new file is 10 bytes; without the cut, 4990 old bytes would follow them.
    EXPECT_EQ(dir.read("c.dat"), "N\r\na = 1\r\n");
}

TEST(OptionsBuf, TextGrowsBeyondItsCapacity)
{
    OptionsBuf buf(100, "Big");
    for (int i = 0; i < 2000; ++i)
        buf.putLong(("key" + std::to_string(i)).c_str(), i);
    int32_t v = 0;
    ASSERT_EQ(buf.getLong("key1999", v), 0);
    EXPECT_EQ(v, 1999);
}

TEST(OptionsBuf, DamagedFilesAreReadSafely)
{
    IoTestDir dir;
    // A fixed seed gives the same 200 inputs on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = "Blk\n";
        const int n = static_cast<int>(random() % 3000);
        for (int i = 0; i < n; ++i) {
            const char pick[] = "=\n\r ([])0aF";
            bytes.push_back(random() % 3 == 0 ? pick[random() % (sizeof pick - 1)]
                                              : static_cast<char>(random() % 256));
        }
        // Odd rounds keep half the bytes. With n at 0, the four bytes of "Blk\n" shrink to "Bl",
        // and the read may then be refused.
        if (round % 2 == 1)
            bytes.resize(bytes.size() / 2);
        dir.write("r.dat", bytes);
        OptionsBuf buf("Blk");
        if (buf.readFile(dir.file("r.dat").c_str()) != 0)
            continue;
        char out[32];
        uint8_t hex[64];
        // Random text has no expected values, so the results go unchecked; what counts is that the
        // calls return and stay within the given sizes.
        buf.getString("a", out, sizeof out);
        buf.getHex("a", hex, 64);
        buf.getHex("", hex, 64);
        buf.selectSectionText("[");
        buf.getString("", out, sizeof out);
    }
}

}  // namespace

namespace {

// With whole names a look-up skips a longer name that begins with it, and
// looks at the whole of a name longer than the usual look-up length.
TEST(OptionsBuf, WholeNamesAreNotPrefixes)
{
    OptionsBuf buf("Options");
    // For whole names the first line is skipped because its name goes on, the second has no equals
    // sign, the third has another word before it, and the fourth gives 3. The last two lines do
    // the same with a 37-character name, whose longer neighbour comes first and would give 1.
    buf.appendText("Results.ToDisplayNatLang = 7\nResults.ToDisplay\nResults.ToDisplay x = 4\nResults.ToDisplay=3\nA.Name.Of.Forty.Characters.Or.So.Longer = 1\n"
                   "A.Name.Of.Forty.Characters.Or.So.Long = 2\n");
    int32_t value = 0;
    ASSERT_EQ(buf.getLong("Results.ToDisplay", value), 0);
    EXPECT_EQ(value, 7);  // the prefix look-up
    buf.setWholeNames(true);
    ASSERT_EQ(buf.getLong("Results.ToDisplay", value), 0);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(buf.getLong("A.Name.Of.Forty.Characters.Or.So.Long", value), 0);
    EXPECT_EQ(value, 2);
    // Four lines begin with this text, but none has it as its full name.
    EXPECT_EQ(buf.getLong("Results.To", value), -1);
}

}  // namespace

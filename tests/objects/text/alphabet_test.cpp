/*
 * Checks how an Alphabet classifies the 256 byte values, folds case and accents into its index
 * map, and maps words and search text, then that the text and binary forms bring the same tables
 * back. A fresh index map is unfolded until something rebuilds it. The hyphen mode and the special
 * characters are static, so the tests that change them put the old values back.
 */
#include "objects/text/alphabet.h"

#include "codepagereference.h"
#include "io/iofile.h"
#include "io/openmode.h"

#include "objects/text/searchchars.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// '-' and '@' are in this list too, although neither is a space by default, so the loop below has
// to test for them first. strchr also finds the terminator, which is why byte 0 is handled before
// it.
const char kDefaultSpaceList[] = " \t\n\r~`@#$^&*-+=|{[}]<>/\\\"':;!?(),.\f";

TEST(Alphabet, DefaultsAgreeWithAnIndependentCodePageReferenceForEveryByte)
{
    CodePageReference ref;
    ASSERT_TRUE(ref.ok()) << "C.UTF-8 locale missing";
    const Alphabet a;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        uint16_t type = 0;
        if (b == 0)
            type = 0;
        else if (b == '_' || b == '@')
            type = 4;
        else if (ref.isAlnum(b) || ref.isLower(b) || ref.isUpper(b))
            type = ref.isUpper(b) ? 5 : 4;
        else if (b == '-')
            type = 1;
        else if (std::strchr(kDefaultSpaceList, b) != nullptr)
            type = 2;
        EXPECT_EQ(a.type(c), type) << "byte " << b;
        const unsigned char upper = b == 0 ? 0 : ref.mapCase(b, true);
        const unsigned char lower = b == 0 ? 0 : ref.mapCase(b, false);
        EXPECT_EQ(static_cast<unsigned char>(a.upper(c)), upper) << "byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(a.lower(c)), lower) << "byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(a.unaccented(c)), b) << "byte " << b;
        // Letters and hyphens index as themselves, spaces as a blank, and 0 marks a byte that is
        // dropped. Nothing is folded here although the flags say kFoldLower, since the map has not
        // been rebuilt yet.
        unsigned char index = 0;
        if (type == 4 || type == 5 || type == 1)
            index = static_cast<unsigned char>(b);
        else if (type == 2)
            index = ' ';
        EXPECT_EQ(static_cast<unsigned char>(a.index(c)), index) << "byte " << b;
    }
    EXPECT_EQ(a.flags(), Alphabet::kFoldLower);
}

TEST(Alphabet, FoldingSwitchesRebuildTheIndexMapOnlyWhenTheyChange)
{
    Alphabet a;
    EXPECT_EQ(a.index('a'), 'a');
    EXPECT_EQ(a.index('A'), 'A');
    a.setFoldLower(true);  // already set: nothing rebuilt
    EXPECT_EQ(a.index('A'), 'A');
    // Choosing one folding direction clears the other, as flags() shows below.
    a.setFoldUpper(true);
    EXPECT_EQ(a.index('a'), 'A');
    EXPECT_EQ(a.index('A'), 'A');
    EXPECT_EQ(a.index('\xE9'), '\xC9');
    EXPECT_EQ(a.flags(), Alphabet::kFoldUpper);
    a.setFoldLower(true);
    EXPECT_EQ(a.index('a'), 'a');
    EXPECT_EQ(a.index('A'), 'a');
    EXPECT_EQ(a.flags(), Alphabet::kFoldLower);

    a.setUnaccented('\xE9', 'e');
    a.setStripAccents(true);
    EXPECT_EQ(a.index('\xE9'), 'e');
    // The accent has to go before the case is folded: folding first would turn 0xE9 into 0xC9,
    // which has no unaccented form set.
    a.setFoldUpper(true);
    EXPECT_EQ(a.index('\xE9'), 'E');
    EXPECT_EQ(a.index('\xC9'), '\xC9');  // not marked accented
}

TEST(Alphabet, DefaultClassesOfPunctuationAndHyphens)
{
    Alphabet a;
    a.buildIndexMap();
    // A dropped character has index 0 and class 0; otherwise class 1 is a hyphen, 2 a space and 4
    // a letter.
    struct Case { char c; char index; uint8_t cls; } cases[] = {
        {'%', 0, 0}, {'-', '-', 1}, {'_', '_', 4}, {'@', '@', 4}, {'.', ' ', 2},
        {'7', '7', 4}, {'\x01', 0, 0}, {'\xA0', 0, 0}, {'\xDF', '\xDF', 4},
    };
    uint8_t table[256];
    a.getCharClassTable(table);
    for (const Case &c : cases) {
        EXPECT_EQ(a.index(c.c), c.index) << static_cast<int>(static_cast<unsigned char>(c.c));
        EXPECT_EQ(table[static_cast<unsigned char>(c.c)], c.cls);
    }
}

TEST(Alphabet, HyphenModes)
{
    // The mode would carry over into later tests, so it is saved here and restored at the end. The
    // checks are EXPECTs, so a mismatch does not skip the restoring.
    const uint16_t saved = Alphabet::getHyphenMode();
    Alphabet a;
    uint8_t table[256];
    struct Case { uint16_t mode; char index; uint8_t cls; } cases[] = {
        {Alphabet::kHyphenDrop, 0, 0}, {Alphabet::kHyphenKeep, '-', 1},
        {Alphabet::kHyphenSpace, ' ', 2}, {Alphabet::kHyphenLetter, '-', 4},
    };
    for (const Case &c : cases) {
        Alphabet::setHyphenMode(c.mode);
        a.buildIndexMap();
        a.getCharClassTable(table);
        EXPECT_EQ(a.index('-'), c.index) << c.mode;
        EXPECT_EQ(table[static_cast<unsigned char>('-')], c.cls) << c.mode;
        // The global alphabet has to follow setHyphenMode without the explicit rebuild that the
        // local one is given above.
        EXPECT_EQ(Alphabet::global().index('-'), c.index) << c.mode;
    }
    Alphabet::setHyphenMode(saved);
}

TEST(Alphabet, SearchTextNormalisationKeepsQuotesAndSpecialCharacters)
{
    Alphabet a;
    XString out;
    // The quoted part stays as it is, '.' included. Outside it byte 1 is dropped and '.' becomes a
    // blank, while '%' survives although its index is 0, because it is a special search character.
    a.mapSearchText(out, "\"Big Dog.\" bar:-2 ~x\x01%.");
    EXPECT_STREQ(out.c_str(), "\"Big Dog.\" bar:-2 ~x% ");
    a.setFoldUpper(true);
    a.mapSearchText(out, "\"Big Dog.\" bar:-2 ~x");
    EXPECT_STREQ(out.c_str(), "\"Big Dog.\" BAR:-2 ~X");
    // Outside the weight mark a '-' is a hyphen, mapped as such.
    a.mapSearchText(out, "e-mail");
    EXPECT_STREQ(out.c_str(), "E-MAIL");
    XString text("caf\xE9 :-1");
    a.mapString(text);
    EXPECT_STREQ(text.c_str(), "CAF\xC9 :-1");
    a.mapSearchText(out, nullptr);
    EXPECT_TRUE(out.isEmpty());
    // Capacity 5 leaves room for four characters and the terminator.
    XString small(5);
    a.mapSearchText(small, "abcdefgh");
    EXPECT_STREQ(small.c_str(), "ABCD");
}

TEST(Alphabet, WordAndLetterMapping)
{
    Alphabet a;
    a.setFoldUpper(true);
    char out[16];
    // The result is the length written: seven characters go in, '%' is dropped and '.' becomes a
    // blank, which leaves six.
    EXPECT_EQ(a.mapWord(out, "a%b-c.d", 7), 6);
    EXPECT_STREQ(out, "AB-C D");
    EXPECT_EQ(a.mapWord(out, "abcdef", 3), 3);
    EXPECT_STREQ(out, "ABC");
    a.mapLetters(out, "a%b.c", 5);
    EXPECT_STREQ(out, "A%B.C");
    // With folding to upper case the index holds 'A' but not 'a'.
    EXPECT_TRUE(a.isIndexLetter('A'));
    EXPECT_FALSE(a.isIndexLetter('a'));
    EXPECT_FALSE(a.isIndexLetter('.'));
}

TEST(Alphabet, EscapesOnlyControlCharactersAndTheBackslash)
{
    std::string out;
    // The explicit length 9 is needed because the literal starts with a NUL.
    for (const char c : std::string("\0\b\t\n\f\r\\ \v", 9))
        Alphabet::escapeChar(out, c);
    EXPECT_EQ(out, "\\00\\08\\09\\0a\\0c\\0d\\5c \v");
    // The hex digits may be in either case: 0c becomes a form feed and 5C a backslash. An escaped
    // 00 yields nothing, while the invalid zz and the unfinished 4 stay as written, backslash
    // included.
    EXPECT_EQ(Alphabet::unescape("a\\0cb\\00c\\5C\\zz\\4"), "a\fbc\\\\zz\\4");
}

bool sameTables(const Alphabet &a, const Alphabet &b)
{
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        if (a.type(c) != b.type(c) || a.upper(c) != b.upper(c) || a.lower(c) != b.lower(c) ||
            a.unaccented(c) != b.unaccented(c) || a.index(c) != b.index(c)) {
            ADD_FAILURE() << "tables differ at byte " << i;
            return false;
        }
    }
    return a.flags() == b.flags();
}

TEST(Alphabet, TextFileRoundTrip)
{
    Alphabet a;
    a.setUnaccented('\xE9', 'e');
    a.setUnaccented('\xC9', 'E');
    a.setHyphen('/');
    a.setIgnored('!');
    a.setSpace('\x7F');
    // Reading rebuilds the index map of b, so a needs its own rebuild before the two can be
    // compared.
    a.buildIndexMap();
    std::ostringstream text;
    text << a;
    const std::string file = text.str();
    // rfind from position 0 can match only there, which makes this a test for how the file begins.
    EXPECT_EQ(file.rfind("Textrova Alphabet File\n\n[Letters] // Original letter, lower case, "
                         "upper case, unaccented\n 0 0 0 0\n", 0), 0u);
    EXPECT_NE(file.find("\n A a A A\n"), std::string::npos);
    EXPECT_NE(file.find("\n \xE9 \xE9 \xC9 e\n"), std::string::npos);
    EXPECT_NE(file.find("\n[Hyphens]\n -/\n\n[Spaces]\n \\09\\0a\\0c\\0d \"#$"), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 7), "\n[End]\n");

    Alphabet b;
    std::istringstream in(file);
    in >> b;
    EXPECT_TRUE(sameTables(a, b));
    EXPECT_TRUE(b.isSpace('\f'));
    EXPECT_TRUE(b.isHyphen('/'));
    EXPECT_EQ(b.type('\xE9'), Alphabet::kLetter | Alphabet::kAccentBit);

    // The title is compared ignoring case; CR LF line ends are accepted.
    std::string crlf;
    for (const char c : file) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    crlf.replace(0, 22, "TEXTROVA ALPHABET FILE");
    Alphabet c;
    std::istringstream in2(crlf);
    EXPECT_EQ(c.read(in2), 0);
    EXPECT_TRUE(sameTables(a, c));
}

TEST(Alphabet, ReadingChangesOnlyTheCharactersTheFileNames)
{
    Alphabet a;
    // The line "short" lacks the four fields of a letter line and is passed over without failing
    // the read.
    std::istringstream in("Textrova Alphabet File\n\n[Spaces]\n _\n[Letters]\n \xE9 \xE9 \xC9 e\n"
                          "short\n[Ignore]\n \\5c\n[End]\n[Spaces]\n a\n");
    ASSERT_EQ(a.read(in), 0);
    EXPECT_TRUE(a.isSpace('_'));
    EXPECT_EQ(a.index('_'), ' ');
    EXPECT_EQ(a.unaccented('\xE9'), 'e');
    EXPECT_EQ(a.type('\\'), 0);
    EXPECT_TRUE(a.isLetter('a'));  // after [End] nothing is read
    EXPECT_EQ(a.index('A'), 'a');  // rebuilt with fold to lower

    Alphabet b;
    std::istringstream wrong("Some Other File\n[Spaces]\n a\n");
    EXPECT_EQ(b.read(wrong), -1);
    EXPECT_TRUE(b.isLetter('a'));
    // The refused file leaves 'a' a letter, yet the index map is now folded: a fresh one gives 'A'
    // for 'A'.
    EXPECT_EQ(b.index('A'), 'a');
    EXPECT_EQ(b.readFile("/nonexistent/ENGLISH.ABC"), -1);
}

TEST(Alphabet, FileRoundTripThroughTheFileSystem)
{
    char name[] = "/tmp/alphabetXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    Alphabet a;
    a.setFoldUpper(true);
    a.setLetter('$');
    ASSERT_EQ(a.writeFile(name), 0);
    Alphabet b;
    ASSERT_EQ(b.readFile(name), 0);
    EXPECT_TRUE(b.isLetter('$'));
    std::remove(name);
    EXPECT_EQ(a.writeFile("/nonexistent/dir/x.abc"), -1);
}

TEST(Alphabet, BinaryFormRoundTrip)
{
    Alphabet a;
    a.setUnaccented('\xE9', 'e');
    a.setFoldUpper(true);
    uint8_t bytes[Alphabet::kBinarySize];
    a.toBinary(bytes);
    // The form is a two-byte mark, 256 types of two bytes with the low byte first, four tables of
    // 256 bytes for upper case, lower case, unaccented and index, and a closing 0xFF: 2 + 512 +
    // 1024 + 1 = 1539 bytes. The type of 'A' (65) is thus at 132 and its lower case at 770 + 65 =
    // 835.
    EXPECT_EQ(bytes[0], 0xC0);
    EXPECT_EQ(bytes[1], 0xAB);
    EXPECT_EQ(bytes[2 + 2 * 'A'], 5);
    EXPECT_EQ(bytes[2 + 2 * 0xE9], 6);
    EXPECT_EQ(bytes[514 + 'a'], 'A');
    EXPECT_EQ(bytes[770 + 'A'], 'a');
    EXPECT_EQ(bytes[1026 + 0xE9], 'e');
    EXPECT_EQ(bytes[1282 + 'a'], 'A');
    EXPECT_EQ(bytes[1538], 0xFF);

    Alphabet b;
    b.setFoldUpper(true);  // flags are not part of the binary form
    ASSERT_EQ(b.fromBinary(bytes, sizeof bytes), 0);
    EXPECT_TRUE(sameTables(a, b));

    Alphabet c;
    c.setLetter('!');
    // A wrong size is refused before anything changes, but a wrong mark also resets the tables, so
    // the '!' set above is then lost.
    EXPECT_EQ(c.fromBinary(bytes, sizeof bytes - 1), -1);  // short: unchanged
    EXPECT_TRUE(c.isLetter('!'));
    bytes[0] = 0;
    EXPECT_EQ(c.fromBinary(bytes, sizeof bytes), -1);      // wrong mark: defaults
    EXPECT_FALSE(c.isLetter('!'));
}

TEST(Alphabet, BinaryFormThroughTheFileLayer)
{
    char name[] = "/tmp/alphabetbinXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    Alphabet a;
    a.setSpace('q');
    {
        // The writer is closed within this block, before the file is opened again for reading.
        IOFile out;
        ASSERT_EQ(out.open(name, kModeCreateTruncate), 0);
        ASSERT_EQ(a.writeBinary(out), 0);
        ASSERT_EQ(out.close(), 0);
    }
    IOFile in;
    ASSERT_EQ(in.open(name, kModeRead), 0);
    EXPECT_EQ(in.getLength(), Alphabet::kBinarySize);
    Alphabet b;
    ASSERT_EQ(b.readBinary(in), 0);
    EXPECT_TRUE(b.isSpace('q'));
    Alphabet c;
    EXPECT_EQ(c.readBinary(in), -1);  // nothing left
    in.close();
    std::remove(name);
}

TEST(Alphabet, DamagedFilesNeverBreakTheReader)
{
    Alphabet a;
    std::ostringstream text;
    text << a;
    const std::string file = text.str();
    // The fixed seed damages the files alike in each run. No result is compared, so the test
    // passes when no round crashes.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = file.substr(0, random() % (file.size() + 1));
        for (char &c : bytes)
            if (random() % 50 == 0)
                c = static_cast<char>(random());
        // Even rounds get an intact title in front, so that damage to the original one does not
        // end the read at the first line.
        if (round % 2 == 0)
            bytes.replace(0, 0, "Textrova Alphabet File\n\n");
        Alphabet b;
        std::istringstream in(bytes);
        b.read(in);
        uint8_t binary[Alphabet::kBinarySize];
        for (uint8_t &x : binary)
            x = static_cast<uint8_t>(random());
        // A correct mark lets the random tables through when the size fits. Sizes run from 0 to
        // 1548, nine past the array, so a wrong size must be refused before the bytes are read.
        binary[0] = 0xC0;
        binary[1] = 0xAB;
        b.fromBinary(binary, static_cast<int32_t>(random() % (sizeof binary + 10)));
        XString out;
        b.mapSearchText(out, "ab\xE9\xFF cd");
    }
}

TEST(Alphabet, CopiesCarryTablesAndFlags)
{
    Alphabet a;
    a.setFoldUpper(true);
    a.setSpace('x');
    Alphabet b;
    b = a;
    EXPECT_TRUE(sameTables(a, b));
    const Alphabet c(a);
    EXPECT_TRUE(sameTables(a, c));
}

TEST(Alphabet, SpecialCharactersAreSharedWithTheSearchSyntax)
{
    // Copied into a std::string because the pointer may refer to the list that is about to be
    // replaced.
    const std::string saved = SearchChars::specialChars();
    // The list is cut: 27 characters are passed and 15 are kept.
    Alphabet::setSpecialChars("+abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(std::strlen(SearchChars::specialChars()), 15u);
    EXPECT_TRUE(SearchChars::isSpecialChar('+'));
    EXPECT_FALSE(SearchChars::isSpecialChar('*'));
    Alphabet::setSpecialChars(saved.c_str());
    EXPECT_STREQ(SearchChars::specialChars(), "@%#&~?*()!\x04:");
}

}  // namespace

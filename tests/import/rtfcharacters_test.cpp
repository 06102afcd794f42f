// Characters of RTF beyond 7-bit text: \uN with its stand-ins (\ucN), and
// 8-bit text in the code page the document (\ansicpg) or its font
// (\fcharset) declares, read as Windows-1252; the documents of real writers
// (pandoc, AbiWord in Polish and Russian locales) give the words of the text
// they were made from.
#include "import/importrtf.h"

#include "plaintextsetup.h"
#include "platform/codepage.h"
#include "rtftestsource.h"
#include "wordrecall.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using rtftest::readLines;
using rtftest::RtfText;
using rtftest::visibleText;

namespace {

std::string visibleOf(const std::string &rtf)
{
    RtfText doc(rtf);
    return visibleText(readLines(doc.importer()));
}

struct Case {
    const char *what;
    const char *rtf;
    const char *visible;
};

TEST(RtfCharacters, UnicodeWordsAndTheirStandIns)
{
    const Case cases[] = {
        {"one stand-in by default", "{\\rtf1\\ansi Einf\\u252?hrung und}", "Einf\xFChrung und"},
        {"uc1", "{\\rtf1\\ansi\\uc1 Einf\\u252?hrung und}", "Einf\xFChrung und"},
        {"uc0: no stand-in", "{\\rtf1\\ansi\\uc0 Einf\\u252 hrung und}", "Einf\xFChrung und"},
        {"uc2: two stand-ins, an escaped byte among them",
         "{\\rtf1\\ansi\\uc2 Einf\\u252\\'fcuhrung}", "Einf\xFChrung"},
        {"a stand-in that is an escaped byte", "{\\rtf1\\ansi x\\u8364\\'80y}", "x\x80y"},
        {"a negative number is the code point plus 65536", "{\\rtf1\\ansi \\u-223?B}", "AB"},
        {"no Windows-1252 character: the stand-in is the text", "{\\rtf1\\ansi a\\u1087 xb}", "axb"},
        {"none and no stand-in", "{\\rtf1\\ansi\\uc0 a\\u1087 b}", "a?b"},
        {"the skip count belongs to its group", "{\\rtf1\\ansi{\\uc2\\u252 ab}\\u252 cd}", "\xFC\xFC" "d"},
        {"a group end stops the stand-ins", "{\\rtf1\\ansi\\uc3{\\u252 a}bc}", "\xFC" "bc"},
        {"letters after a number are text", "{\\rtf1\\ansi a\\fs24b \\b1bold}", "ab bold"},
        {"a signed number", "{\\rtf1\\ansi\\li-360 x\\fi-\\par y}", "x-|y"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(visibleOf(c.rtf), c.visible) << c.what;
}

TEST(RtfCharacters, EightBitTextInTheDeclaredCodePage)
{
    const Case cases[] = {
        {"Windows-1252 by default", "{\\rtf1\\ansi \\'e6\\'b9}", "\xE6\xB9"},
        {"ansicpg1250", "{\\rtf1\\ansi\\ansicpg1250 \\'e6\\'b9\\'e9}", "ca\xE9"},
        {"ansicpg1251", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'88}", "?\x80"},
        {"a page without a table is read as Windows-1252", "{\\rtf1\\ansi\\ansicpg932 \\'e6}", "\xE6"},
        {"the font's charset over the document's page",
         "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}{\\f2\\fcharset2 S;}}"
         "\\f0\\'b9\\f1\\'cf\\f2\\'b9}",
         "a?\xB9"},
        {"the font belongs to its group",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset238 B;}}\\f0{\\f1\\'b9}\\'b9}", "a\xB9"},
        {"a raw 8-bit byte too", "{\\rtf1\\ansi\\ansicpg1250 \xb9}", "a"},
        {"a stand-in in the font's page", "{\\rtf1\\ansi\\ansicpg1251 \\u1087\\'ef}", "?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(visibleOf(c.rtf), c.visible) << c.what;
}

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text without its blanks and line ends.
std::string compact(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '|')
            out += c;
    return out;
}

TEST(RtfCharacters, RealWritersGiveTheWordsOfTheirText)
{
    for (const char *name : {"rtf-pandoc-de", "rtf-abiword-cp1250", "rtf-abiword-cp1251"}) {
        SCOPED_TRACE(name);
        const std::string rtf = readBytes(testData(std::string(name) + ".rtf"));
        const std::string source = readBytes(testData(std::string(name) + ".source.txt"));
        ASSERT_FALSE(rtf.empty());
        ASSERT_FALSE(source.empty());
        // The source as the engine maps Unicode to Windows-1252.
        std::string ansi(source.size(), '\0');
        ansi.resize(utf8ToAnsi(source.data(), source.size(), &ansi[0], ansi.size()));
        // Every character, Cyrillic letters (which the code page lacks) as
        // '?', and so every word.
        const std::string visible = visibleOf(rtf);
        EXPECT_EQ(compact(visible), compact(ansi));
        EXPECT_EQ(wordrecall::wordsOf(visible), wordrecall::wordsOf(ansi));
    }
}

}  // namespace

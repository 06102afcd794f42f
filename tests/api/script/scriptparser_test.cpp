/*
 * Checks how script text turns into words, keyword codes and logical lines. The split tests hand
 * strings straight to a parser built on a null reader, so no file is involved. The fixture tests
 * write a script to disk and look at the words, codes and text that come back for each logical
 * line. Several tables run through one parser object or one fixture, so words left over from an
 * earlier case would fail a later one. Expected codes are written as numbers in the split tables,
 * which ties the keyword numbering to these tests.
 */
#include "api/script/scriptparser.h"
#include "scripttesthelp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;
using Codes = std::vector<int32_t>;

// Copies the words into strings so that a whole line compares at once. A std::string cannot be
// built from a null pointer, so this relies on word(i) being non-null below count().
Words wordsOf(const ScriptParser &parser)
{
    Words words;
    for (int32_t i = 0; i < parser.count(); ++i)
        words.push_back(parser.word(i));
    return words;
}

// Blanks, tabs and equals signs separate words, which is why "INDEXPATH=/tmp/ix" gives two words
// and "= == =" gives none. A quote opens a quoted word only at the start of a word, and the quotes
// themselves are dropped. Code 0 marks a word that is no keyword.
TEST(ScriptParserSplit, WordsAndCodesOfOneLine)
{
    const struct {
        const char *name;
        const char *text;
        Words words;
        Codes codes;
    } cases[] = {
        {"keyword in any case", "set IndexName = demo", {"set", "IndexName", "demo"}, {2, 24, 0}},
        {"equals joins name and value", "SET INDEXPATH=/tmp/ix", {"SET", "INDEXPATH", "/tmp/ix"}, {2, 25, 0}},
        {"tab separators", "SET\tDOCPATH\t/a\t/b", {"SET", "DOCPATH", "/a", "/b"}, {2, 26, 0, 0}},
        {"quoted word keeps blanks", "SET DOCPATH \"/my docs\" /other",
         {"SET", "DOCPATH", "/my docs", "/other"}, {2, 26, 0, 0}},
        {"quote inside a word is ordinary", "SET REQUEST a\"b", {"SET", "REQUEST", "a\"b"}, {2, 33, 0}},
        {"unclosed quote runs to the end", "LIST TEXT \"a b", {"LIST", "TEXT", "a b"}, {12, 60, 0}},
        {"redirection words", "LIST FILES > out.txt", {"LIST", "FILES", ">", "out.txt"}, {12, 47, 0, 0}},
        {"append redirection", "LIST WORDS >> out.txt", {"LIST", "WORDS", ">>", "out.txt"}, {12, 56, 0, 0}},
        {"redirection glued to a name is part of it", "LIST INFO >out.txt", {"LIST", "INFO", ">out.txt"},
         {12, 46, 0}},
        {"only equals", "= == =", {}, {}},
        {"empty", "", {}, {}},
        {"comment word", "* a remark", {"*", "a", "remark"}, {7, 0, 0}},
        {"star glued to text is no keyword", "*remark", {"*remark"}, {0}},
        {"textrova appears twice, one code", "textrova Script", {"textrova", "Script"}, {62, 63}},
        {"none has code 0", "NONE SET", {"NONE", "SET"}, {0, 2}},
        {"words and synonyms", "FILTERS INCLUDE FILTER WORD WORDS YES ON NO OFF",
         {"FILTERS", "INCLUDE", "FILTER", "WORD", "WORDS", "YES", "ON", "NO", "OFF"},
         {27, 27, 27, 56, 56, 37, 37, 38, 38}},
    };
    // One parser takes the whole table, so split has to discard the words of the previous call:
    // the "only equals" and "empty" cases follow longer lines and expect a count of 0.
    ScriptParser parser(nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t first = parser.split(c.text);
        EXPECT_EQ(wordsOf(parser), c.words);
        Codes codes;
        for (int32_t i = 0; i < parser.count(); ++i)
            codes.push_back(parser.code(i));
        EXPECT_EQ(codes, c.codes);
        // The return value and command() are both the code of the first word, subcommand() that of
        // the second, and a word that is not there counts as 0. A 0 therefore does not tell an
        // empty line from an unknown word such as "*remark"; count() does.
        EXPECT_EQ(first, c.codes.empty() ? 0 : c.codes[0]);
        EXPECT_EQ(parser.command(), c.codes.empty() ? 0 : c.codes[0]);
        EXPECT_EQ(parser.subcommand(), c.codes.size() < 2 ? 0 : c.codes[1]);
    }
}

// The codes are literals instead of ScriptCode constants, so renumbering a constant fails here.
// Synonyms share a code (YES and ON are 37), letter case is ignored, and 0 comes back for NONE,
// for unknown words and for the empty string.
TEST(ScriptParserSplit, EveryKeywordHasItsCode)
{
    const struct {
        const char *word;
        int32_t code;
    } rows[] = {
        {"SET", 2}, {"ADD", 3}, {"COMPRESS", 4}, {"CREATE", 5}, {"REMOVEDELETED", 6}, {"*", 7},
        {"SEARCH", 10}, {"UNINDEXEDSEARCH", 1}, {"TEXTROVA", 62}, {"SYSTEM", 11}, {"LIST", 12},
        {"TEST", 13}, {"WINDOW", 14}, {"QUIT", 15}, {"VERIFY", 16}, {"OPTION", 17}, {"REPORT", 18},
        {"INDEXNAME", 24}, {"INDEXPATH", 25}, {"DOCPATH", 26}, {"FILTER", 27}, {"FILTERS", 27},
        {"INCLUDE", 27}, {"EXCLUDE", 28}, {"LIB", 29}, {"ARCHIVE", 30}, {"CASE", 32}, {"ACCENT", 31},
        {"REQUEST", 33}, {"INDEXES", 45}, {"RESULTS", 34}, {"LISTING", 35}, {"DETAIL", 36},
        {"YES", 37}, {"NO", 38}, {"ON", 37}, {"OFF", 38}, {"HITS", 41}, {"DATE", 42}, {"NAME", 40},
        {"NONE", 0}, {"SORT", 39}, {"ASCENDING", 43}, {"DESCENDING", 44}, {"FILES", 47},
        {"CANCELLED", 48}, {"MEM", 49}, {"HEADER", 50}, {"APPEND", 51}, {"MAX", 52}, {"MIN", 53},
        {"NORMAL", 54}, {"HIDE", 55}, {"COUNT", 57}, {"WORD", 56}, {"WORDS", 56}, {"TIME", 58},
        {"TEXT", 60}, {"INFO", 46}, {"MATCH", 61}, {"SCRIPT", 63}, {"REMOVELISTED", 19}, {"ENV", 64},
        {"rEmOvElIsTeD", 19}, {">", 0}, {">>", 0}, {"SETS", 0}, {"", 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ScriptParser::lookupKeyword(row.word), row.code) << row.word;
    // A null word is accepted and counts as no keyword.
    EXPECT_EQ(ScriptParser::lookupKeyword(nullptr), 0);
}

// The limit is 1000 words. Of w0 to w1000 the last is dropped, so index 999 holds "w999" and index
// 1000, one past the end, gives an empty string instead of a null pointer.
TEST(ScriptParserSplit, ThousandWordsAreKeptAndMoreDropped)
{
    ScriptParser parser(nullptr);
    std::string text;
    for (int i = 0; i < 1001; ++i)
        text += "w" + std::to_string(i) + " ";
    parser.split(text.c_str());
    ASSERT_EQ(parser.count(), 1000);
    EXPECT_STREQ(parser.word(999), "w999");
    EXPECT_STREQ(parser.word(1000), "");

    // The other side of the limit: exactly 1000 words with a blank after the last one. The
    // trailing blank must not start another word, and the second split must start afresh from a
    // full parser.
    std::string exactly;
    for (int i = 0; i < 1000; ++i)
        exactly += "x ";
    parser.split(exactly.c_str());
    EXPECT_EQ(parser.count(), 1000);
}

// Both calls look for a code, not for a spelling, so lower-case "hits" is found. A code that is
// absent gives -1 because 0 is a valid position, here that of SEARCH.
TEST(ScriptParserSplit, HasAndFind)
{
    ScriptParser parser(nullptr);
    parser.split("SEARCH HEADER hits > out.txt");
    EXPECT_TRUE(parser.has(ScriptCode::kHits));
    EXPECT_EQ(parser.find(ScriptCode::kHeader), 1);
    EXPECT_FALSE(parser.has(ScriptCode::kDetail));
    EXPECT_EQ(parser.find(ScriptCode::kCount), -1);
}

// Sends text through a real file, since joining lines, expanding references and trimming happen
// while lines are read and not in split. The test framework builds a new fixture object, and with
// it a new dir, for each test.
class ScriptParserFile : public ::testing::Test {
protected:
    std::vector<ParsedLine> parse(const std::string &text)
    {
        return parseScriptFile(dir.write("script.scr", text));
    }
    IoTestDir dir;
};

// A logical line may span several physical ones. The join leaves a blank where the line end was,
// so "/a\" followed by "/b" gives two words, not "/a/b". A percent sign that does not enclose the
// name of a set variable stays in the text as written.
TEST_F(ScriptParserFile, LogicalLines)
{
    setenv("TRV_SCRIPT_TEST_VAR", "/some/value", 1);
    // Removed in case the surrounding environment defines it; the case needs a name that has no
    // value.
    unsetenv("TRV_SCRIPT_TEST_MISSING");
    // The variable that exists bears the first 40 of these 41 characters. A lookup that shortened
    // the name would insert "forty"; the expected line keeps the reference unchanged.
    const std::string name41(41, 'A');
    setenv(name41.substr(0, 40).c_str(), "forty", 1);
    const struct {
        const char *name;
        std::string text;
        std::vector<Words> lines;
    } cases[] = {
        {"blank lines skipped", "\n\n  \nTEXTROVA SCRIPT\n\n\nQUIT\n", {{"TEXTROVA", "SCRIPT"}, {"QUIT"}}},
        {"backslash joins lines", "SET DOCPATH /a \\\n /b\nQUIT\n", {{"SET", "DOCPATH", "/a", "/b"}, {"QUIT"}}},
        {"backslash on the last line", "SET DOCPATH /a\\", {{"SET", "DOCPATH", "/a"}}},
        {"backslash glued to a word", "SET DOCPATH /a\\\n/b\n", {{"SET", "DOCPATH", "/a", "/b"}}},
        {"environment reference", "SET INDEXPATH %TRV_SCRIPT_TEST_VAR%/x\n", {{"SET", "INDEXPATH", "/some/value/x"}}},
        {"reference in lower case", "SET INDEXPATH %trv_script_test_var%\n", {{"SET", "INDEXPATH", "/some/value"}}},
        {"double percent stays", "SET REQUEST 100%% sure\n", {{"SET", "REQUEST", "100%%", "sure"}}},
        {"lone percent stays", "SET REQUEST 50% off\n", {{"SET", "REQUEST", "50%", "off"}}},
        {"unknown variable stays", "SET REQUEST %TRV_SCRIPT_TEST_MISSING%\n",
         {{"SET", "REQUEST", "%TRV_SCRIPT_TEST_MISSING%"}}},
        {"name of 41 characters takes 40", "SET REQUEST %" + name41 + "%\n",
         {{"SET", "REQUEST", "%" + name41 + "%"}}},
        {"comment lines", "* one remark\n*another\n", {{"*", "one", "remark"}, {"*another"}}},
        {"carriage returns", "TEXTROVA SCRIPT\r\nQUIT\r\n", {{"TEXTROVA", "SCRIPT"}, {"QUIT"}}},
        {"empty script", "", {}},
        {"blank script", "\n \n\t\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = parse(c.text);
        std::vector<Words> got;
        for (const auto &line : lines)
            got.push_back(line.words);
        EXPECT_EQ(got, c.lines);
    }
}

TEST_F(ScriptParserFile, ALongPhysicalLineStaysOneCommand)
{
    // Wider than the reader's 250 columns and than a formatted line's 1024
    // bytes: the formatter's pieces are joined again.
    std::string request;
    for (int i = 0; i < 600; ++i)
        request += "term" + std::to_string(i) + " ";
    // One word of 710 characters without a blank, so a border between pieces has to fall inside
    // it. A blank added there while joining would split the path and break the count of 3 words.
    std::string path = "/" + std::string(700, 'p') + "/file.txt";
    const auto lines = parse("SET REQUEST " + request + "\nSET DOCPATH " + path + "\nQUIT\n");
    ASSERT_EQ(lines.size(), 3u);
    // SET and REQUEST plus 600 terms, which puts term599 at index 601.
    ASSERT_EQ(lines[0].words.size(), 602u);
    EXPECT_EQ(lines[0].words[2], "term0");
    EXPECT_EQ(lines[0].words[601], "term599");
    ASSERT_EQ(lines[1].words.size(), 3u);
    // Compared as a plain condition so that a failure prints the length found instead of two long
    // strings.
    EXPECT_TRUE(lines[1].words[2] == path) << lines[1].words[2].size();
    EXPECT_EQ(lines[2].words, Words{"QUIT"});
}

// The text of a line reaches at most kLineCapacity - 1 characters, 29,999. Of the 40,000 x's
// 29,987 remain after "SET REQUEST ", and the rest of the physical line is thrown away up to its
// end, so QUIT is still read as a separate command.
TEST_F(ScriptParserFile, ALineBeyondThirtyThousandCharactersIsCut)
{
    const std::string word(40000, 'x');
    const auto lines = parse("SET REQUEST " + word + "\nQUIT\n");
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].words.size(), 3u);
    EXPECT_EQ(lines[0].text.size(), static_cast<size_t>(ScriptParser::kLineCapacity - 1));
    // "SET REQUEST " takes 12 of the 29,999 characters.
    EXPECT_EQ(lines[0].words[2].size(), static_cast<size_t>(ScriptParser::kLineCapacity - 1 - 12));
    EXPECT_EQ(lines[0].words[2].find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(lines[1].words, Words{"QUIT"});
}

TEST_F(ScriptParserFile, ExpansionsAndJoinedLinesStayWithinTheLine)
{
    const size_t width = static_cast<size_t>(ScriptParser::kLineCapacity - 1);
    setenv("TRV_SCRIPT_WIDE", std::string(20000, 'v').c_str(), 1);
    // Two references that together expand past the line's width.
    auto lines = parse("SET REQUEST %TRV_SCRIPT_WIDE% %TRV_SCRIPT_WIDE%\nQUIT\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.size(), width);
    ASSERT_EQ(lines[0].words.size(), 4u);
    EXPECT_EQ(lines[0].words[2], std::string(20000, 'v'));
    // The text before the first value takes 12 characters, and that value with the blank after it
    // 20,001, which leaves 9,986 of the 29,999 for the second value.
    EXPECT_EQ(lines[0].words[3], std::string(width - 12 - 20001, 'v'));
    EXPECT_EQ(lines[1].words, Words{"QUIT"});
    unsetenv("TRV_SCRIPT_WIDE");

    // Continued lines that together run past it: the rest is cut, the line
    // that ends the continuation still belongs to it, and the next line is
    // a command of its own.
    std::string joined;
    // 400 pieces of 101 characters make 40,400, well past the width, so the cut falls in the
    // middle of the continuation.
    for (int i = 0; i < 400; ++i)
        joined += std::string(99, 'j') + " \\\n";
    lines = parse(joined + "last\nQUIT\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text.size(), width);
    // Each piece takes its 99 characters, the blank before the backslash
    // and the blank in place of the line end: 297 whole pieces and 2 more.
    ASSERT_EQ(lines[0].words.size(), 298u);
    // Index 296 is the last whole piece: 297 pieces of 101 characters fill 29,997, and the 2
    // places left hold the start of the next one.
    EXPECT_EQ(lines[0].words[296], std::string(99, 'j'));
    EXPECT_EQ(lines[0].words[297], "jj");
    EXPECT_EQ(lines[1].words, Words{"QUIT"});
}

TEST_F(ScriptParserFile, RestOfLine)
{
    // restOfLine works on the line as read: trimmed, and ended by the blank
    // that stands for its line end.
    const struct {
        const char *text;
        // The number of words to skip. Separators behind the last skipped word go too, so 2 in the
        // first case starts at the quote, while 1 in the OPTION case keeps the equals sign that
        // comes later. A number beyond the last word gives an empty string.
        int32_t n;
        const char *rest;
    } cases[] = {
        {"SET REQUEST = \"a b\" AND  c", 2, "\"a b\" AND  c "},
        {"SET REQUEST=x", 2, "x "},
        {"OPTION fuzziness = 2", 1, "fuzziness = 2 "},
        {"  SET   INDEXNAME   demo  ", 2, "demo "},
        {"SET REQUEST", 2, ""},
        {"SET", 5, ""},
        {"SET x", 0, "SET x "},
    };
    // This test opens the reader itself instead of calling parseScriptFile, so the viewers are
    // registered here, before the first openFile.
    registerScriptViewers();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Declared before the parser, which keeps a pointer to it, so that it is destroyed after
        // the parser.
        ImportFile reader;
        ASSERT_EQ(reader.openFile(dir.write("line.scr", std::string(c.text) + "\n").c_str()), 0);
        ScriptParser parser(&reader);
        ASSERT_EQ(parser.readLine(), 0);
        EXPECT_STREQ(parser.restOfLine(c.n), c.rest);
    }
}

// Applies the rule for a script's first line to the parsed codes, without a runner. Blank lines
// ahead of it, letter case, an equals sign and further words do not matter; the order of the two
// words does.
TEST_F(ScriptParserFile, HeaderWords)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {
        {"TEXTROVA SCRIPT\n", true},
        {"textrova script\n", true},
        {"\n\n   Textrova Script and more words\n", true},
        {"TEXTROVA\n", false},
        {"SCRIPT TEXTROVA\n", false},
        {"TEXTROVA = SCRIPT\n", true},
        {"* TEXTROVA SCRIPT\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto lines = parse(c.text);
        ASSERT_FALSE(lines.empty());
        // The size comes first because "TEXTROVA" alone has one code and codes[1] would lie
        // outside the vector. In the last case the first code is that of the star, 7.
        const bool accepted = lines[0].codes.size() >= 2 && lines[0].codes[0] == ScriptCode::kTextrova &&
                              lines[0].codes[1] == ScriptCode::kScript;
        EXPECT_EQ(accepted, c.accepted);
    }
}

}  // namespace

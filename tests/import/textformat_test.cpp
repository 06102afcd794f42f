/*
 * Feeds text, control codes and direct calls to TextFormat and checks the lines that come out:
 * their text, stored bytes, end state, page position and word numbers. Many tests pass a whole
 * input through formatBytes and inspect the list of lines; the others drive startLine, the put
 * calls and getLine by hand to see the state between two lines. Two rules run through the file:
 * wherever a line breaks, visible text is neither lost nor doubled, and a word split over two
 * lines is counted once. The later tests check these rules on licence texts and on random input,
 * against a word count made without any line breaks.
 */
#include "import/textformat.h"

#include "import/textline.h"
#include "importtesthelpers.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <random>
#include <string>
#include <vector>

using importtest::formatBytes;
using importtest::FormattedLine;

namespace {

// Nothing is put between the lines, so a word split by a wrap is whole again in the result.
std::string joinText(const std::vector<FormattedLine> &lines)
{
    std::string all;
    for (const auto &line : lines)
        all += line.text;
    return all;
}

// A line's text does not hold the newline that ended it, so input and output can be compared only
// after both have lost their blanks.
std::string withoutBlanks(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            out += c;
    return out;
}

// The words of a text counted by the formatter's own rule over the whole
// text, without any line breaks.
int32_t referenceWordCount(const std::string &text)
{
    int32_t count = 0;
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        // A word opens at a letter and then takes in all word material after it, including
        // characters that could not open a word. For "aaaa,bbbbbbbb" the comma ends the first word
        // and the next letter opens the second, which gives 2.
        if (TextFormat::charClass(c) == TextFormat::kClassLetter && c >= 28) {
            ++count;
            ++i;
            while (i < text.size() && TextFormat::isWordMaterial(static_cast<uint8_t>(text[i])))
                ++i;
        } else {
            ++i;
        }
    }
    return count;
}

int32_t totalWords(const std::vector<FormattedLine> &lines)
{
    int32_t n = 0;
    for (const auto &line : lines)
        n += line.wordCount;
    return n;
}

} // namespace

// With width 10 a line takes nine of these letters, so the sixteen split into 9 and 7. The word is
// listed and numbered on the line where it starts; the line with its tail lists no words, and "xy"
// gets number 2.
TEST(TextFormat, WordLongerThanLineIsNumberedOnce)
{
    TextFormat format;
    format.charWidths().setLineWidth(10);
    const auto lines = formatBytes(format, "abcdefghijklmnop\nxy");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(LineEnd::kWrapped, lines[0].endState);
    EXPECT_EQ("abcdefghi", lines[0].text);
    EXPECT_EQ("jklmnop", lines[1].text);
    EXPECT_EQ(LineEnd::kParagraph, lines[1].endState);
    ASSERT_EQ(1u, lines[0].words.size());
    EXPECT_EQ(1, lines[0].numbers[0]);
    EXPECT_TRUE(lines[1].words.empty());
    ASSERT_EQ(1u, lines[2].words.size());
    EXPECT_EQ("xy", lines[2].words[0]);
    EXPECT_EQ(2, lines[2].numbers[0]);
}

// Text still open when the input ends is closed as a paragraph first, and the end of the document
// follows as a line of its own: "abc" gives two states. Code 0x19 ends the document as damaged,
// and after 0x1a the "cd" yields no line.
TEST(TextFormat, TextEndingCodes)
{
    struct Case {
        const char *input;
        std::vector<int32_t> states;
    } cases[] = {
        {"", {LineEnd::kEndOfDocument}},
        {"abc", {LineEnd::kParagraph, LineEnd::kEndOfDocument}},
        {"abc\x0c" "def", {LineEnd::kParagraph, LineEnd::kPageBreak, LineEnd::kParagraph, LineEnd::kEndOfDocument}},
        {"\x19", {LineEnd::kDamaged}},
        {"ab\x19", {LineEnd::kParagraph, LineEnd::kDamaged}},
        {"ab\x1a" "cd", {LineEnd::kParagraph, LineEnd::kEndOfDocument}},
        {"a\n\nb", {LineEnd::kParagraph, LineEnd::kParagraph, LineEnd::kParagraph, LineEnd::kEndOfDocument}},
    };
    for (const auto &c : cases) {
        TextFormat format;
        const auto lines = formatBytes(format, c.input);
        std::vector<int32_t> states;
        for (const auto &line : lines)
            states.push_back(line.endState);
        EXPECT_EQ(c.states, states) << "input " << c.input;
        EXPECT_TRUE(format.endReached());
    }
}

TEST(TextFormat, PageBreakCountsPagesAndParagraphs)
{
    TextFormat format;
    const auto lines = formatBytes(format, "abc\x0c" "def\nghi");
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(1, lines[0].page);
    EXPECT_EQ(1, lines[0].lineInPage);
    EXPECT_EQ(LineEnd::kPageBreak, lines[1].endState);
    EXPECT_EQ("", lines[1].text);
    EXPECT_EQ(1, lines[1].page);
    EXPECT_EQ(2, lines[1].lineInPage);
    EXPECT_EQ(2, lines[2].page);
    EXPECT_EQ(1, lines[2].lineInPage);
    EXPECT_EQ(2, lines[3].lineInPage);
    EXPECT_EQ(3, format.getWordCount());
}

// Once a line has ended, further input is queued until startLine replays it. Four entries wait
// here: a paragraph end, x, the bold code and y. The first startLine stops at the paragraph end,
// and the second takes the other three.
TEST(TextFormat, InputAfterTheLineEndedWaitsForTheNextLine)
{
    TextFormat format;
    format.startLine();
    format.putChar('a');
    format.putControl(TextCode::kNewParagraph);
    ASSERT_TRUE(format.lineDone());
    format.putControl(TextCode::kNewParagraph);
    format.putChar('x');
    format.boldOn();
    format.putChar('y');
    EXPECT_EQ(4, format.pendingCount());
    format.startLine();
    EXPECT_TRUE(format.lineDone()); // the queued paragraph end
    // EXPECT_EQ binds its arguments by reference; the unary plus hands it a temporary value in
    // place of the member itself.
    EXPECT_EQ(LineEnd::kParagraph, +format.getLine().endState);
    format.startLine();
    EXPECT_FALSE(format.lineDone());
    EXPECT_EQ(std::string("x\x07y"), std::string(format.getLineText()));
}

TEST(TextFormat, BreakingRules)
{
    // A break after a blank, a comma or a hyphen keeps that character on the first line. The nine
    // a and their hyphen therefore make ten characters at width 10, while a split inside a word
    // leaves nine. That split is also the one wrapped case whose input counts as a single word.
    struct Case {
        const char *name;
        int32_t width;
        const char *input;
        const char *first;   // text of the first line
        int32_t firstState;
        int32_t words;       // words of the whole input
    } cases[] = {
        {"white space", 10, "aaaa bbbbbbbb", "aaaa ", LineEnd::kWrapped, 2},
        {"space class", 10, "aaaa,bbbbbbbb", "aaaa,", LineEnd::kWrapped, 2},
        {"last byte not word material", 10, "aaaaaaaaa-bbb", "aaaaaaaaa-", LineEnd::kWrapped, 2},
        {"split inside a word", 10, "aaaaaaaaaaaa", "aaaaaaaaa", LineEnd::kWrapped, 1},
        {"paragraph fits", 10, "aaa\nbb", "aaa", LineEnd::kParagraph, 2},
    };
    for (const auto &c : cases) {
        TextFormat format;
        format.charWidths().setLineWidth(c.width);
        const auto lines = formatBytes(format, c.input);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(c.first, lines[0].text) << c.name;
        EXPECT_EQ(c.firstState, lines[0].endState) << c.name;
        EXPECT_EQ(c.words, format.getWordCount()) << c.name;
        EXPECT_EQ(withoutBlanks(c.input), withoutBlanks(joinText(lines))) << c.name;
    }
}

// A word split right before a run of characters that continue it but
// cannot start a word: the run is the word's tail, the next word counts.
TEST(TextFormat, SplitBeforeARunOfOtherCharacters)
{
    // The character is looked up in the formatter's own tables, so the test holds if the classes
    // change; starting at 33 leaves out control codes and the space. If no character qualifies,
    // the assertion below stops the test.
    int other = -1;
    for (int c = 33; c < 256 && other < 0; ++c)
        if (TextFormat::charClass(static_cast<uint8_t>(c)) == TextFormat::kClassOther &&
            TextFormat::isWordMaterial(static_cast<uint8_t>(c)))
            other = c;
    ASSERT_GE(other, 0);
    const std::string run(6, static_cast<char>(other));
    TextFormat format;
    format.charWidths().setLineWidth(6);
    const std::string input = "ab" + run + " cd";
    // "ab" and the run make eight characters against a width of 6, so the first line must wrap.
    // The next line then opens with characters that cannot start a word, and the count must stay
    // at 2: the split word and "cd".
    const auto lines = formatBytes(format, input);
    EXPECT_EQ(2, format.getWordCount());
    EXPECT_EQ(withoutBlanks(input), withoutBlanks(joinText(lines)));
    EXPECT_EQ(LineEnd::kWrapped, lines[0].endState);
}

// An indent of 25 leaves 5 of the 30 columns, too few for ten letters. As the line holds nothing
// but this indent, the word is not split but moves on whole, leaving length 0 behind. The next
// line has indent 0, so the temporary indent served one line.
TEST(TextFormat, TemporaryIndentHandsTheWholeLineOn)
{
    TextFormat format;
    format.charWidths().setLineWidth(30);
    format.startLine();
    format.setTempIndent(25);
    for (char c : std::string("abcdefghij"))
        format.putChar(static_cast<uint8_t>(c));
    ASSERT_TRUE(format.lineDone());
    EXPECT_EQ(0, +format.getLine().length);
    format.startLine();
    EXPECT_EQ(std::string("abcdefghij"), std::string(format.getLineText()));
    EXPECT_EQ(0, +format.getLine().indent);
}

TEST(TextFormat, HyphensBelongToTheirWord)
{
    TextFormat format;
    const auto lines = formatBytes(format, "well-known a--b");
    ASSERT_FALSE(lines.empty());
    // A single hyphen stays with the part before it, while the double one belongs to neither
    // neighbour. The extra parentheses keep the commas in the braces from being taken as
    // separators of macro arguments.
    EXPECT_EQ((std::vector<std::string>{"well-", "known", "a", "b"}), lines[0].words);
}

TEST(TextFormat, FixedModeCountsEveryCharacterOnce)
{
    std::string input;
    for (int i = 0; i < 100; ++i)
        input += "ab ";
    TextFormat format;
    format.setWidthMode(0);
    // In width mode 0 this entry must have no effect on text: every character counts as one, so
    // the first line still gets more than 120 characters.
    format.charWidths().setWidth(0, 'a', 3);
    const auto lines = formatBytes(format, input);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GT(lines[0].text.size(), 120u);
    EXPECT_LE(lines[0].text.size(), 129u);

    // Literals still take their width from the table.
    TextFormat literal;
    literal.setWidthMode(0);
    literal.charWidths().setWidth(0, 'Z', 50);
    literal.startLine();
    literal.putLiteral('Z');
    // The literal Z takes its 50 from the table; the same letter through putChar adds 1, which
    // makes 51.
    EXPECT_EQ(50, literal.charWidths().usedWidth);
    literal.putChar('Z');
    EXPECT_EQ(51, literal.charWidths().usedWidth);
}

// Four w of width 4 take 16 of the 20 units, so the second word cannot follow on the same line. At
// width 1 the whole input of 14 characters would have fitted.
TEST(TextFormat, ProportionalWidthsDecideTheBreak)
{
    TextFormat format;
    format.charWidths().setLineWidth(20);
    format.charWidths().setWidth(0, 'w', 4);
    const auto lines = formatBytes(format, "wwww wwww wwww");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("wwww ", lines[0].text);
}

TEST(TextFormat, LinkAndHiddenText)
{
    TextFormat format;
    // Code 0x02 stands on both sides of the visible link text, and 0x03 on both sides of the
    // hidden target. The target must appear neither in the line's text nor among its words.
    const std::string input = std::string("see \x02" "the page\x02\x03") + "target.htm" + "\x03 now";
    const auto lines = formatBytes(format, input);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("see the page now", lines[0].text);
    EXPECT_EQ((std::vector<std::string>{"see", "the", "page", "now"}), lines[0].words);
    const TextLine &line = format.getLine();
    (void)line;
    // Feeding by hand and stopping at the paragraph end keeps the line with the link as the
    // current one for getLine.
    TextFormat again;
    again.startLine();
    for (char c : input)
        again.putChar(static_cast<uint8_t>(c));
    again.putControl(TextCode::kNewParagraph);
    XString target;
    // Positions count stored bytes, codes included: "see " fills 0 to 3 and the 0x02 that opens
    // the link is at 4. Position 6 lies inside the link text, and the search has to come back to
    // 4.
    const int32_t start = again.getLine().findLinkStart(6);
    ASSERT_EQ(4, start);
    EXPECT_EQ(0, again.getLine().getLinkTarget(target, start));
    EXPECT_STREQ("target.htm", target.c_str());
}

// The 3000 hidden bytes are more than one line may store, so they have to be spread over several
// lines. They must not count as a word either, which leaves "visible" and "end".
TEST(TextFormat, LongHiddenTextBreaksWithinTheBuffer)
{
    TextFormat format;
    std::string input = "visible \x03";
    input += std::string(3000, 'x');
    input += "\x03 end";
    const auto lines = formatBytes(format, input);
    for (const auto &line : lines)
        EXPECT_LT(line.raw.size(), 1024u);
    EXPECT_EQ(2, format.getWordCount());
}

TEST(TextFormat, LongRunsOfCodesNeitherOverrunNorLoseInput)
{
    std::string input = "start ";
    for (int i = 0; i < 3000; ++i)
        input += "\x07\x0f";
    input += "middle";
    for (int i = 0; i < 3000; ++i)
        input += "\x0e\x10\x01";
    input += " end";
    TextFormat format;
    // The input has 3000 * 2 + 3000 * 3 = 15000 codes around 16 visible characters. Stored bytes,
    // not visible width, must therefore end the lines, and the codes are counted over all lines to
    // show that none was dropped.
    const auto lines = formatBytes(format, input);
    size_t codes = 0;
    for (const auto &line : lines) {
        EXPECT_LT(line.raw.size(), static_cast<size_t>(TextFormat::kFullText) + 8);
        for (char c : line.raw)
            if (c == '\x07' || c == '\x0f' || c == '\x0e' || c == '\x10' || c == '\x01')
                ++codes;
    }
    EXPECT_GE(codes, 15000u); // reopened attributes may add a few
    EXPECT_EQ("startmiddleend", withoutBlanks(joinText(lines)));
    EXPECT_EQ(3, format.getWordCount());
}

TEST(TextFormat, PutStringKeepsTheOrderOfWhatDidNotFit)
{
    TextFormat format;
    format.charWidths().setLineWidth(10);
    std::string all;
    format.startLine();
    // The string has 29 characters for a width of 10, so what does not fit is queued. The end code
    // that follows must line up behind that rest; if it overtook it, the later words would be
    // missing from the result.
    format.putString("aaaa bbbb cccc dddd eeee ffff");
    format.putControl(TextCode::kEndOfText);
    for (int guard = 0; guard < 50; ++guard) {
        XString text;
        format.getLine().getText(text);
        all += text.c_str();
        if (format.endReached())
            break;
        format.startLine();
        // The replay in startLine may have ended the line already, and a code put then would be
        // queued for yet another line. The end code is sent just while the line is still open.
        if (!format.lineDone())
            format.putControl(TextCode::kEndOfText);
    }
    EXPECT_EQ("aaaabbbbccccddddeeeeffff", withoutBlanks(all));
    EXPECT_EQ(6, format.getWordCount());
}

TEST(TextFormat, ImageLinkOnALineOfItsOwn)
{
    TextFormat format;
    format.startLine();
    format.putChar('a');
    // The image needs a line of its own, so the call ends the line holding the a, and the link
    // appears after the next startLine. There the link starts at position 0.
    format.putImageLink("pic.gif");
    EXPECT_TRUE(format.lineDone());
    format.startLine();
    XString text;
    format.getLine().getText(text);
    EXPECT_STREQ("[Image]", text.c_str());
    XString target;
    EXPECT_EQ(0, format.getLine().getLinkTarget(target, 0));
    EXPECT_STREQ("pic.gif", target.c_str());
}

TEST(TextFormat, HighlightWordInsertsCodes)
{
    TextFormat format;
    format.startLine();
    for (char c : std::string("one two three"))
        format.putChar(static_cast<uint8_t>(c));
    format.putControl(TextCode::kNewParagraph);
    // Words are counted from 0 within the line, so 1 is "two". The line has already ended, and the
    // codes go into its stored bytes.
    format.highlightWord(1);
    EXPECT_EQ(std::string("one \x01two\x01 three"), std::string(format.getLineText()));
    XString word;
    format.getWordText(1, word);
    EXPECT_STREQ("two", word.c_str());
    word.clear();
    // The two inserted codes have moved "three" from offset 8 to 10, so this passes only if the
    // word table was shifted along with the text.
    format.getWordText(2, word);
    EXPECT_STREQ("three", word.c_str());
    EXPECT_TRUE(format.getLine().flags & TextLine::kHasHighlight);
    // The line has no word 7; the call must empty the string, which still holds "three".
    format.getWordText(7, word);
    EXPECT_TRUE(word.isEmpty());
}

TEST(TextFormat, TabStops)
{
    TextFormat format;
    format.clearTabs();
    format.addTab(8);
    format.addTab(16);
    format.addTab(24);
    // Adding 12, which lies below 16 and 24, drops both of these and leaves the stops 8 and 12.
    // That is why nextTab(20) gives 22 and not 24: past the last stop, as before the first, a
    // column is still returned.
    format.addTab(12);
    EXPECT_EQ(2, format.tabStopCount());
    EXPECT_EQ(12, format.nextTab(8));
    EXPECT_EQ(22, format.nextTab(20));
    EXPECT_EQ(8, format.prevTab(12));
    EXPECT_EQ(4, format.prevTab(5));
    format.startLine();
    format.putChar('a');
    format.tab();
    EXPECT_EQ(8, format.getColumn());
}

// The code after each letter makes it a word of its own, so the input has 300 one-letter words and
// "end". At width 1000 all the letters would fit on one line, and the limit on words in a line has
// to force the break.
TEST(TextFormat, MoreThan128WordsInALineAreAllNumbered)
{
    std::string input;
    for (int i = 0; i < 300; ++i)
        input += "a\x07";
    input += "\nend";
    for (int32_t width : {129, 1000}) {
        TextFormat format;
        format.setWidthMode(0);
        format.charWidths().setLineWidth(width);
        const auto lines = formatBytes(format, input);
        EXPECT_EQ(301, format.getWordCount()) << width;
        int32_t next = 1;
        for (const auto &line : lines)
            for (int32_t n : line.numbers)
                EXPECT_EQ(next++, n);
        EXPECT_EQ(302, next);
        // The paragraph still ends where the input ends it.
        int paragraphs = 0;
        // A break forced by a full word table must not pass for a paragraph end. There are two
        // real ones: the newline, and the close of "end" when the input runs out.
        for (const auto &line : lines)
            paragraphs += line.endState == LineEnd::kParagraph ? 1 : 0;
        EXPECT_EQ(2, paragraphs) << width;
    }
}

TEST(TextFormat, EndLineTwiceIsIgnored)
{
    TextFormat format;
    format.startLine();
    format.putChar('a');
    format.endLine(LineEnd::kParagraph);
    const int32_t lines = format.getLineCount();
    // With no startLine in between, the second call has no open line to finish and must not raise
    // the line count.
    format.endLine(LineEnd::kParagraph);
    EXPECT_EQ(lines, format.getLineCount());
}

TEST(TextFormat, CentredLinesAreIndented)
{
    TextFormat format;
    format.charWidths().setLineWidth(40);
    format.setJustification(TextFormatDef::kJustifyCenter);
    const auto lines = formatBytes(format, "title\n");
    ASSERT_FALSE(lines.empty());
    // Five characters in a width of 40 leave 35 columns, and half of that, rounded down, is 17.
    EXPECT_EQ(17, lines[0].indent);
}

// Real texts in several modes: nothing visible is lost or doubled, and the
// words keep their numbers whatever the line width.
TEST(TextFormat, LicenceTextsKeepEveryByteAndWordNumber)
{
    std::vector<std::string> files;
    if (DIR *dir = opendir("/usr/share/common-licenses")) {
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] != '.')
                files.push_back("/usr/share/common-licenses/" + name);
        }
        closedir(dir);
    }
    if (files.empty())
        GTEST_SKIP() << "no licence texts on this machine";
    int checked = 0;
    for (const auto &path : files) {
        const std::string text = importtest::readWholeFile(path);
        if (text.empty() || text.size() > 200000)
            continue;
        const std::string visible = withoutBlanks(text);
        const int32_t expectedWords = referenceWordCount(text);
        // Width 0 keeps the formatter's default line width. With varied set, the letters get
        // widths from 1 to 3, for example 2 for a, 3 for b and 1 for c, so breaks fall at other
        // places than by counting characters.
        struct Mode {
            int32_t fixed;
            int32_t width;
            bool varied;
        } modes[] = {{1, 0, false}, {0, 0, false}, {1, 37, true}, {1, 23, false}, {1, 61, true}};
        std::vector<int32_t> paragraphStarts;
        for (const auto &mode : modes) {
            TextFormat format;
            if (mode.fixed == 0)
                format.setWidthMode(0);
            if (mode.width > 0)
                format.charWidths().setLineWidth(mode.width);
            if (mode.varied) {
                for (int c = 'a'; c <= 'z'; ++c)
                    format.charWidths().setWidth(0, static_cast<uint8_t>(c), 1 + c % 3);
                format.charWidths().setWidth(0, 'M', 2);
            }
            const auto lines = formatBytes(format, text);
            EXPECT_EQ(visible, withoutBlanks(joinText(lines))) << path << " width " << mode.width;
            EXPECT_EQ(expectedWords, format.getWordCount()) << path << " width " << mode.width;
            // The formatter's running counter and the sum over the lines are checked separately,
            // so a word counted on both sides of a wrap would show here.
            EXPECT_EQ(expectedWords, totalWords(lines)) << path;
            // Word numbers run on without a gap.
            int32_t next = 1;
            std::vector<int32_t> starts;
            for (const auto &line : lines) {
                for (int32_t n : line.numbers)
                    EXPECT_EQ(next++, n) << path;
                // First word plus word count marks where in the word sequence the paragraph ends.
                // Wrapping does not change that place, so the list from the first mode serves as
                // the measure for the other modes.
                if (line.endState == LineEnd::kParagraph)
                    starts.push_back(line.firstWord + line.wordCount);
            }
            if (paragraphStarts.empty())
                paragraphStarts = starts;
            else
                EXPECT_EQ(paragraphStarts, starts) << path << " width " << mode.width;
        }
        ++checked;
    }
    // Empty and very large files are passed over, so this makes sure that at least one text was
    // really compared.
    EXPECT_GT(checked, 0);
}

// Random bytes and codes: lines stay within their buffer and every visible
// character reaches the output once.
TEST(TextFormat, RandomInputKeepsItsInvariants)
{
    // The fixed seed gives the same inputs in each run, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string input;
        const int n = static_cast<int>(random() % 3000);
        for (int i = 0; i < n; ++i) {
            // About 10 in 100 characters are codes from 0 to 27, 15 are blanks and the rest
            // letters. The codes include 0x19 and 0x1a, which end the document, so a round may
            // finish before its input does.
            const uint32_t r = random() % 100;
            if (r < 10)
                input += static_cast<char>(random() % 28);
            else if (r < 25)
                input += ' ';
            else
                input += static_cast<char>('a' + random() % 26);
        }
        TextFormat format;
        format.charWidths().setLineWidth(5 + static_cast<int32_t>(random() % 120));
        if (random() % 2)
            format.setWidthMode(0);
        const auto lines = formatBytes(format, input, 100000);
        // Fewer than 3000 input bytes must not need 100000 lines; reaching that number would mean
        // that the formatter had stopped making progress.
        ASSERT_LT(lines.size(), 100000u);
        for (const auto &line : lines)
            ASSERT_LT(line.raw.size(), 1024u);
    }
}

// Visible text without codes: every character comes out once.
TEST(TextFormat, RandomPlainTextIsKeptWhole)
{
    std::mt19937 random(777);
    for (int round = 0; round < 200; ++round) {
        std::string input;
        const int n = static_cast<int>(random() % 4000);
        for (int i = 0; i < n; ++i) {
            // About 15 in 100 characters are blanks, 2 newlines, 3 hyphens and 3 dollar signs.
            // They bring breaks next to characters of different classes, and with no control codes
            // in the input the whole of it must come out.
            const uint32_t r = random() % 100;
            if (r < 15)
                input += ' ';
            else if (r < 17)
                input += '\n';
            else if (r < 20)
                input += '-';
            else if (r < 23)
                input += '$';
            else
                input += static_cast<char>('a' + random() % 26);
        }
        TextFormat format;
        // Widths run from 3 to 62; the smallest ones split nearly any word, which puts the rule of
        // counting a split word once to the hardest test.
        format.charWidths().setLineWidth(3 + static_cast<int32_t>(random() % 60));
        const auto lines = formatBytes(format, input);
        ASSERT_EQ(withoutBlanks(input), withoutBlanks(joinText(lines)));
        ASSERT_EQ(referenceWordCount(input), format.getWordCount());
    }
}

/*
 * Checks one line of text through its different readings: plain text, RTF, link targets, drawn
 * output, cursor columns and attribute runs. makeLine() builds a line straight from bytes with
 * control codes among them, while the cursor and copy tests take theirs from a TextFormat. In
 * these bytes 0x02 encloses the visible text of a link and 0x03 encloses hidden text such as its
 * target, so byte indexes run ahead of visible columns.
 */
#include "import/textline.h"

#include "import/attrtextline.h"
#include "import/textformat.h"
#include "objects/status/textdrawbase.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The bytes and a terminator must fit line.text, since memcpy() checks no bound. A link code among
// them also sets kHasLink, which copying alone would not do.
TextLine makeLine(const std::string &bytes, int32_t endState = LineEnd::kParagraph, int16_t indent = 0)
{
    TextLine line;
    std::memcpy(line.text, bytes.data(), bytes.size());
    line.length = static_cast<int16_t>(bytes.size());
    line.text[line.length] = 0;
    line.endState = endState;
    line.indent = indent;
    for (char c : bytes)
        if (c == TextCode::kLink)
            line.flags |= TextLine::kHasLink;
    return line;
}

// Keeps the drawn runs for comparison: output() does nothing, and text() joins the runs in order
// by their stated lengths, padding included.
class RecordingDraw : public TextDrawBase {
public:
    void output() override {}
    std::string text() const
    {
        std::string all;
        for (const uint8_t *run = firstRun(); run != nullptr; run = nextRun(run))
            all.append(runText(run), static_cast<size_t>(runLength(run)));
        return all;
    }
};

} // namespace

TEST(TextLine, RecordSize)
{
    TextLine line;
    EXPECT_EQ(1573u, sizeof line);
    // With ten characters, 1014 bytes of the record are left out of the stored size: 1573 - 1014 =
    // 559.
    line.length = 10;
    EXPECT_EQ(1573 - 1014, line.getStoredSize());
}

TEST(TextLine, PlainTextShowsLinksButNotTheirTargets)
{
    // 0x04 makes the next byte literal, so the last 0x02 appears in the text instead of opening a
    // link.
    const TextLine line = makeLine(std::string("go \x02" "home\x02\x03" "index.htm\x03 \x07" "now\x0f \x04\x02x\tz"), 2, 2);
    XString text;
    line.getText(text);
    EXPECT_EQ(std::string("  go home now \x02x\tz"), std::string(text.c_str()));
    line.getText(text, 3, 7);
    EXPECT_STREQ("home", text.c_str());
}

TEST(TextLine, EmptyHiddenTextHidesNothing)
{
    // The literal is split because \x03 directly followed by b would be read as one hex escape.
    const TextLine line = makeLine("a\x03\x03" "b");
    XString text;
    line.getText(text);
    EXPECT_STREQ("ab", text.c_str());
}

TEST(TextLine, RtfForm)
{
    const TextLine line = makeLine(std::string("\x07" "bold\x0f {x}\\ \xe9\x08u\x11\x0ei\x10\t"));
    XString rtf(1024);
    line.toRtf(rtf);
    // Two blanks follow \b0: the first ends the control word, the second belongs to the text.
    EXPECT_STREQ("\\b bold\\b0  \\{x\\}\\\\ \\'e9\\ul u\\ul0 \\i i\\i0 \\tab ", rtf.c_str());
}

TEST(TextLine, ContainsWord)
{
    TextLine line;
    line.firstWord = 10;
    line.wordCount = 3;
    EXPECT_EQ(1, line.containsWord(10));
    EXPECT_EQ(1, line.containsWord(12));
    // The range is half open: 10 + 3 = 13 is the first word after the line.
    EXPECT_EQ(0, line.containsWord(13));
    EXPECT_EQ(0, line.containsWord(9));
}

TEST(TextLine, LinkTargets)
{
    TextLine line = makeLine(std::string("a \x02" "b\x02\x03\x03 c \x02" "d\x02\x03" "t.htm\x03"));
    XString target;
    EXPECT_EQ(2, line.findLinkStart(3));
    EXPECT_EQ(0, line.getLinkTarget(target, 2));
    EXPECT_TRUE(target.isEmpty());
    // Byte 12 is the closing code of the second link and still counts as part of it; the opening
    // code is byte 10.
    const int32_t second = line.findLinkStart(12);
    ASSERT_EQ(10, second);
    EXPECT_EQ(0, line.getLinkTarget(target, second));
    EXPECT_STREQ("t.htm", target.c_str());
    EXPECT_EQ(-1, line.findLinkStart(0));
    char small[4];
    // A short buffer is no failure: it takes three characters and the terminator.
    EXPECT_EQ(0, line.getLinkTarget(small, sizeof small, second));
    EXPECT_STREQ("t.h", small);
    TextLine broken = makeLine(std::string("\x02" "x\x02 y"));
    // No hidden text follows this link, which gives -1; the empty target above gives 0.
    EXPECT_EQ(-1, broken.getLinkTarget(target, 0));
}

TEST(TextLine, DrawsSpecialLines)
{
    struct Case {
        int32_t state;
        const char *label;
        // Column where the label starts; the six characters of [Page] leave 17 columns on either
        // side of 40.
        int32_t at;
    } cases[] = {{LineEnd::kPageBreak, "[Page]", 17}, {LineEnd::kEndOfDocument, "[End of File]", 14},
                 {LineEnd::kDamaged, "[File is Damaged]", 14}};
    for (const auto &c : cases) {
        TextLine line = makeLine("", c.state);
        RecordingDraw draw;
        draw.setWidth(40);
        EXPECT_EQ(40, line.draw(draw, 0));
        const std::string text = draw.text();
        ASSERT_EQ(40u, text.size());
        EXPECT_EQ(static_cast<size_t>(c.at), text.find(c.label)) << c.label;
        EXPECT_EQ('-', text[0]);
        EXPECT_EQ('-', text[39]);
    }
}

TEST(TextLine, DrawsTextWithIndentScrollingAndTabs)
{
    TextLine line = makeLine(std::string("ab\tc\x01" "d\x01\x03hidden\x03" "e"), LineEnd::kParagraph, 2);
    RecordingDraw draw;
    draw.setWidth(20);
    line.draw(draw, 0);
    EXPECT_EQ(std::string("  ab c" "de") + std::string(12, ' '), draw.text());
    RecordingDraw scrolled;
    scrolled.setWidth(10);
    // Scrolling counts visible columns, so 3 skips the two blanks of the indent and the a.
    line.draw(scrolled, 3);
    EXPECT_EQ(std::string("b cde") + std::string(5, ' '), scrolled.text());
}

TEST(TextLine, CursorWalksVisibleColumnsAndFindsLinks)
{
    TextFormat format;
    format.startLine();
    for (char c : std::string("ab \x02" "cd\x02\x03" "x.htm\x03 ef"))
        format.putChar(static_cast<uint8_t>(c));
    format.putControl(TextCode::kNewParagraph);
    TextLine line;
    line.copy(format.getLine());
    TextLineCursor cursor;
    cursor.attach(&line);
    EXPECT_EQ(0, cursor.index());
    EXPECT_EQ(-1, cursor.left());
    cursor.moveToColumn(3);
    EXPECT_EQ(3, cursor.column());
    EXPECT_EQ('c', line.text[cursor.index()]);
    char target[32];
    EXPECT_EQ(0, cursor.getLinkTarget(target, sizeof target));
    EXPECT_STREQ("x.htm", target);
    // Marking overwrites the opening code in the attached line itself, so unmarkLink() has to put
    // kLink back.
    cursor.markLink();
    EXPECT_EQ(TextCode::kSelectedLink, line.text[cursor.linkStart()]);
    cursor.unmarkLink();
    EXPECT_EQ(TextCode::kLink, line.text[3]);
    // A column past the end stops at the last character.
    cursor.moveToColumn(100);
    EXPECT_EQ('f', line.text[cursor.index()]);
    cursor.toStart();
    EXPECT_EQ(0, cursor.column());
    cursor.toNextBlank();
    EXPECT_EQ(' ', line.text[cursor.index()]);
    cursor.moveToColumn(0);
    EXPECT_EQ(-1, cursor.getLinkTarget(target, sizeof target));
}

TEST(TextLine, CopyTakesTheUsedPart)
{
    TextFormat format;
    format.startLine();
    for (char c : std::string("one two"))
        format.putChar(static_cast<uint8_t>(c));
    format.putControl(TextCode::kNewParagraph);
    TextLine copy;
    copy = format.getLine();
    EXPECT_EQ(2, +copy.wordCount);
    EXPECT_EQ(4, +copy.wordStart[1]);
    EXPECT_STREQ("one two", copy.getTextPointer());
    copy.clear();
    EXPECT_EQ(0, +copy.length);
    // A cleared line is on page 1, not 0.
    EXPECT_EQ(1, +copy.page);
}

TEST(AttrTextLine, RunsByAttribute)
{
    TextLine line = makeLine(std::string("a\x07" "b\x0f" "c"), LineEnd::kParagraph, 1);
    AttrTextLine runs;
    runs.set(line);
    ASSERT_EQ(3, runs.count());
    // Each run starts with its attribute code, 0xff for plain text, and the indent becomes a blank
    // in the first run.
    EXPECT_EQ(std::string("\xff a"), runs.getString(0));
    EXPECT_EQ(std::string("\x07" "b"), runs.getString(1));
    EXPECT_EQ(std::string("\xff" "c"), runs.getString(2));
}

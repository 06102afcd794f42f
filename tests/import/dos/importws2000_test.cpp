/*
 * Tests the WordStar 2000 reader, whose format marks everything but plain text with codes framed
 * by 0x7F. Helpers write such codes, the header and rulers; Reader runs the importer over the
 * bytes and joins its lines with '|'. Each group of cases then checks the lines, the margins and
 * tab stops left in the text format, or the indents of single lines. Further tests cover
 * rewinding, positions around footnotes and damaged copies. The last group opens a generated file
 * through ImportFile, after its fixture has registered the viewers.
 */
#include "import/dos/importws2000.h"

#include "import/importposition.h"
#include "import/textline.h"
#include "import/dos/wordstarviewers.h"
#include "objects/text/alphabet.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/importtesthelpers.h"
#include "tests/import/memorydocument.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Reader : public importtest::MemoryDocument<ImportWS2000> {
public:
    explicit Reader(std::string bytes) : MemoryDocument(std::move(bytes), makeWS2000Import) {}
};

// A code as the format writes it: 7F, the kind, the text, the kind, 7F.
std::string code(uint8_t kind, const std::string &text = "")
{
    // The kind stands on both sides of the text, so a code ends only where its own kind is
    // followed by 7F. That lets the text contain a 7F of its own, as in the "x", 7F, "y" case.
    // Without text the code is four bytes long.
    const std::string k(1, static_cast<char>(kind));
    return "\x7f" + k + text + k + "\x7f";
}

// The header is a code of kind ' '. The literal is split behind \xff because the "2" would
// otherwise be read as part of the hex number.
const std::string kHeader = code(' ', "WS2000\xff" "2.0");

// A ruler: 7F '[', 128 data bytes, 2 more.
std::string ruler(uint8_t left, uint8_t rightLessOne, const std::vector<uint8_t> &stops)
{
    // Byte 64 is the left margin, 65 the right margin less one, and from 67 on every second byte
    // is a stop. The 31st stop falls on 67 + 60 = 127, the last data byte, which is why the loop
    // ends there. Stops that aren't given stay 0, meaning unused.
    std::string data(128, '\0');
    data[64] = static_cast<char>(left);
    data[65] = static_cast<char>(rightLessOne);
    for (size_t i = 0; i < stops.size() && i < 31; ++i)
        data[67 + 2 * i] = static_cast<char>(stops[i]);
    return "\x7f[" + data + "[\x7f";
}

// CR and LF each end a line, so a CR LF pair leaves an empty line between "c" and "d". Code 0x1A
// both opens and closes a footnote. A code without an end gives up after 200 bytes: of 205 letters
// "x" the last 5 come out as text.
TEST(ImportWS2000Test, BytesAndCodes)
{
    struct Case {
        const char *what;
        std::string bytes;
        const char *lines;
    } cases[] = {
        {"text", kHeader + "one two", "one two||"},
        {"line ends", kHeader + "a\rb\nc\r\nd", "a|b|c||d||"},
        {"NUL ends", kHeader + std::string("a\0b", 3), "a||"},
        {"literal controls", kHeader + "a\x05" "b\x0c" "c", "a\x05" "b\x0c" "c||"},
        {"escape and high bytes", kHeader + "a\x1b" "b\x1c\xe9", "ab\x1c\xe9||"},
        {"end code", kHeader + "a" + code(1) + "junk", "a||"},
        {"blank code", kHeader + "a" + code(3) + "b", "a b||"},
        {"page codes", kHeader + "a" + code(0x47) + "b" + code(0x48) + "c", "a|<P>|b|<P>|c||"},
        {"unknown code", kHeader + "a" + code(0x30, "hidden") + "b", "ab||"},
        {"code text with 7F", kHeader + "a" + code(0x30, "x\x7fy") + "b", "ab||"},
        {"code text cut at 200", kHeader + "a\x7f\x30" + std::string(205, 'x') + "\nb", "axxxxx|b||"},
        {"code at the end", kHeader + "a\x7f", "a||"},
        {"unended code", kHeader + "a\x7f\x30zz", "a||"},
        {"footnote pair", kHeader + "before" + code(0x1a) + "the note" + code(0x1a) + "after",
         "before|[Footnote: the note]|after||"},
        {"unclosed footnote", kHeader + "a" + code(0x1a) + "note", "a|[Footnote: note||"},
        {"no header", "plain text", "plain text||"},
        {"wrong header text", code(' ', "WS1000\xff") + "x", "x||"},
        {"header alone", kHeader, "|"},
    };
    // A missing or different header doesn't stop the reading. "WS1000" is then an ordinary code of
    // kind ' ' and is skipped along with its text.
    for (const Case &c : cases) {
        Reader reader(c.bytes);
        EXPECT_EQ(reader.lines(), c.lines) << c.what;
    }
}

// The 0xFF behind "WS2000" is part of the signature. The third header has the code's end in its
// place, and the last one stops right before it, after 8 bytes.
TEST(ImportWS2000Test, HeaderCheck)
{
    EXPECT_EQ(Reader(kHeader + "x")->checkHeader(), 0);
    EXPECT_EQ(Reader("x")->checkHeader(), -1);
    EXPECT_EQ(Reader(code(' ', "WS2000"))->checkHeader(), -1);
    EXPECT_EQ(Reader(std::string("\x7f WS2000", 8))->checkHeader(), -1);
}

TEST(ImportWS2000Test, RulersSetMarginsAndStops)
{
    // All 31 stops in use, from 5 to 155. The expected list has 30 entries: the defaults 0 and 4,
    // which lie below the first stop, and the 28 stops from 5 to 140. The last three, 145 to 155,
    // no longer fit.
    std::vector<uint8_t> all;
    for (uint8_t i = 1; i <= 31; ++i)
        all.push_back(static_cast<uint8_t>(5 * i));
    struct Case {
        const char *what;
        std::string ruler;
        int32_t left;
        int32_t right;
        std::vector<int32_t> tabs;
    } cases[] = {
        // The default stops below the first stay; 30 stops fit the format.
        {"all stops", ruler(3, 69, all), 3, 70,
         {0, 4, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105, 110, 115,
          120, 125, 130, 135, 140}},
        // Unused (0) stops are none: the stops set before them stay.
        {"unused stops", ruler(0, 64, {8, 16, 24}), 0, 65, {0, 4, 8, 16, 24}},
    };
    for (const Case &c : cases) {
        Reader reader(kHeader + "x" + c.ruler + "y");
        reader.lines();
        const TextFormat &format = reader->getTextFormat();
        EXPECT_EQ(format.getLeftMargin(), c.left) << c.what;
        EXPECT_EQ(format.getRightMargin(), c.right) << c.what;
        std::vector<int32_t> tabs;
        for (int32_t i = 0; i < format.tabStopCount(); ++i)
            tabs.push_back(format.tabStop(i));
        EXPECT_EQ(tabs, c.tabs) << c.what;
    }
    // A ruler resets the format, not the document's counters.
    Reader reader(kHeader + "one two\r" + ruler(0, 64, {8}) + "three");
    reader.lines();
    // Two words before the ruler and one after it; a count that started over at the ruler would
    // give 1.
    EXPECT_EQ(reader->getTextFormat().getWordCount(), 3);
}

// The ruler in front of each case sets the left margin to 0 and known stops, so code 0x14 leads to
// 4 and a second one to 8. Code 0x15 indents the right side as well, and 0x17 the right side
// alone.
TEST(ImportWS2000Test, CentreAndIndentCodes)
{
    struct Case {
        const char *what;
        std::string codes;
        int32_t indent;        // of the format after the codes
        // Only a flag, 1 when there is some right indent; its size isn't compared.
        int32_t rightIndent;
    } cases[] = {
        {"next stop", code(0x14), 4, 0},
        {"both sides", code(0x15), 4, 1},
        {"twice", code(0x14) + code(0x14), 8, 0},
        // Not left of the left margin.
        {"previous stop", code(0x14) + code(0x14) + code(0x16), 0, 0},
        {"right side", code(0x17), 0, 1},
    };
    for (const Case &c : cases) {
        Reader reader(kHeader + ruler(0, 79, {4, 8, 16, 24, 72}) + c.codes + "text");
        // The codes take effect on the line they stand in, so the first line read already has the
        // indent.
        reader->readLine();
        TextLine line;
        reader->getLine(line);
        EXPECT_EQ(reader->getTextFormat().getIndent(), c.indent) << c.what;
        EXPECT_EQ(line.indent, c.indent) << c.what;
        EXPECT_EQ(reader->getTextFormat().getRightIndent() > 0 ? 1 : 0, c.rightIndent) << c.what;
    }
    // The same title without and with the centre code 0x13, so the indent can only come from the
    // code.
    Reader plain(kHeader + "title\rbody");
    Reader centred(kHeader + code(0x13) + "title\rbody");
    TextLine a;
    TextLine b;
    plain->readLine();
    plain->getLine(a);
    centred->readLine();
    centred->getLine(b);
    EXPECT_EQ(a.indent, 0);
    EXPECT_GT(b.indent, 0);
    // Centring ends with its line: the body must start at 0 again.
    centred->readLine();
    centred->getLine(b);
    EXPECT_EQ(b.indent, 0);
}

TEST(ImportWS2000Test, RewindAndPositionsOutsideFootnotes)
{
    // The label shares a line with the first words of the note, so the document has six lines, and
    // the note covers the third and fourth.
    Reader reader(kHeader + "one\rtwo" + code(0x1a) + "in the note\rsecond" + code(0x1a) + "three\rfour\r");
    const std::string all = reader.lines();
    EXPECT_EQ(all, "one|two|[Footnote: in the note|second]|three|four||");
    reader->rewind();
    EXPECT_EQ(reader.lines(), all);
    // A rewind inside a footnote closes it.
    reader->rewind();
    // Three reads bring the reader into the open footnote. As the same code opens and closes a
    // footnote, a rewind that left it open would make the first 0x1A of the next pass close a note
    // instead of starting one.
    reader->readLine();
    reader->readLine();
    reader->readLine();
    reader->rewind();
    EXPECT_EQ(reader.lines(), all);

    reader->rewind();
    ImportPosition position;
    std::vector<int> results;
    ImportPosition afterNote;
    // At index 1 the line "two" has been read, but the reader is already past the code that opens
    // the note, so no position can stand for that place. Index 3 is "second]", the first line
    // after which the note is closed.
    for (int i = 0; i < 4; ++i) {
        reader->readLine();
        results.push_back(reader->getPosition(position));
        if (i == 3)
            afterNote = position;
    }
    EXPECT_EQ(results[1], -1);   // the label waits in the pushback
    EXPECT_EQ(results[2], -1);
    EXPECT_EQ(results[3], 0);
    reader->setPosition(afterNote);
    EXPECT_EQ(reader.lines(), "three|four||");
}

TEST(ImportWS2000Test, DamagedCopiesEnd)
{
    // The size check fails the test if the file is missing, instead of letting it pass with
    // nothing to damage.
    const std::string original = importtest::readWholeFile(testData("ws2000.ws2"));
    ASSERT_GT(original.size(), 1000u);
    for (const damagedcopies::Copy &copy : damagedcopies::of(original)) {
        Reader reader(copy.bytes);
        const std::string lines = reader.lines(100000);
        ASSERT_EQ(lines.find("<no end>"), std::string::npos) << copy.what;
        // The second pass must not depend on what the first left behind, such as an open footnote
        // or a ruler's margins.
        reader->rewind();
        ASSERT_EQ(reader.lines(100000), lines) << copy.what;
    }
}

class WordStar2000File : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerPlainTextViewers();
        // Registers the viewer once per process, even if the suite is set up again when tests are
        // repeated.
        static const bool done = [] {
            registerWordStar2000Viewer();
            return true;
        }();
        (void)done;
    }
};

TEST_F(WordStar2000File, ChosenBySignature)
{
    ImportFile file;
    ASSERT_EQ(file.openFile(testData("ws2000.ws2").c_str()), 0) << file.errorText().c_str();
    // The type comes from the signature in the header; no file type entry is added for the .ws2
    // extension.
    EXPECT_STREQ(file.getTypeName(), "WordStar 2000");
    EXPECT_EQ(file.getTypeCode(), TypeCode::kWordStar2000);
}

TEST_F(WordStar2000File, RecallsEverySourceWord)
{
    const Alphabet alphabet;
    const std::vector<std::string> source = wordrecall::sourceWords(testData("text-cp1252-crlf.source.txt"));
    ASSERT_GT(source.size(), 100u);
    ImportFile file;
    ASSERT_EQ(file.openFile(testData("ws2000.ws2").c_str()), 0);
    const std::vector<std::string> words = wordrecall::engineWords(file, alphabet);
    const wordrecall::Recall r = wordrecall::recall(source, words);
    EXPECT_TRUE(r.complete()) << r.found << " of " << r.total << ", first missing " << r.firstMissing;
    // "ws2000" is the text of the header code, so finding it would mean that the header was read
    // as text.
    for (const std::string &w : words) {
        EXPECT_EQ(w.find("xyzzy"), std::string::npos);
        EXPECT_EQ(w.find("junk"), std::string::npos);
        EXPECT_EQ(w.find("ws2000"), std::string::npos);
    }
}

TEST_F(WordStar2000File, DocumentLayout)
{
    Reader reader(importtest::readWholeFile(testData("ws2000.ws2")));
    const std::string lines = reader.lines();
    EXPECT_EQ(lines.substr(0, 22), "Joseph and His Dreams|");
    // Unlike in WordStar 5 documents, the label and the start of the note stand on one line, and
    // the closing bracket follows the note's last word directly.
    EXPECT_NE(lines.find("|[Footnote: Now Israel"), std::string::npos);
    EXPECT_NE(lines.find("unto him.]|"), std::string::npos);
    EXPECT_NE(lines.find("<P>|"), std::string::npos);
}

} // namespace

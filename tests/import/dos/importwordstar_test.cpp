/*
 * Tests the WordStar reader for both the 5.x format, known by its 128-byte header, and older files
 * without one. Small helpers build the format's extended functions, notes and column moves; Reader
 * runs the importer over the bytes and gives back its lines joined by '|', with "<P>" for a page
 * break. The first tests compare such strings and the text format left behind after reading, later
 * ones cover positions, rewinding and damaged input. The WordStarFiles tests open generated files
 * through ImportFile and need the viewers registered by their fixture.
 */
#include "import/dos/importwordstar.h"

#include "import/filetypetable.h"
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

// A reader over bytes held in memory.
class Reader : public importtest::MemoryDocument<ImportWordStar> {
public:
    explicit Reader(std::string bytes) : MemoryDocument(std::move(bytes), makeWordStarImport) {}
};

// The header has the shape of an extended function itself: 1D, the length 007D, then type 0 with
// 124 data bytes. The length of 125 covers type and data, so with the first three bytes the header
// is 128 bytes long.
const std::string kHeader5 = std::string("\x1d\x7d\x00\x00", 4) + std::string(124, '\0');

// A 16-bit number, low byte first: 0xFFFD becomes FD FF. Higher bits are dropped.
std::string u16(uint32_t n) { return std::string{static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff)}; }

// An extended function of type t with the given length field and data.
std::string function(uint8_t type, uint32_t length, const std::string &data)
{
    // The length is written as given and not worked out from the data, so that cases can state one
    // that is wrong. In a well-formed function it counts the type byte and the data: 5 for type
    // 0x11 with "XXXX".
    return "\x1d" + u16(length) + std::string(1, static_cast<char>(type)) + data;
}

// A note as the format frames it: the text ends L - 5 bytes after the type.
std::string note(uint8_t type, const std::string &text)
{
    // Five bytes of frame stand on each side of the text. Here the length leaves the type byte
    // out, unlike in other functions: "end" gives 3 + 10 = 13, and the text ends 13 - 5 = 8 bytes
    // after the type, behind the first frame and the three letters.
    const std::string frame(5, '\x01');
    return function(type, static_cast<uint32_t>(text.size() + 10), frame + text + frame);
}

// A move to a column, function type 9 with nine data bytes, hence the length of 10. Byte 4 holds
// the soft space and byte 5 the column. With 0xA0 as the soft space a single blank is expected,
// whatever the column says.
std::string column(uint8_t softSpace, uint8_t col)
{
    std::string data(9, '\0');
    data[4] = static_cast<char>(softSpace);
    data[5] = static_cast<char>(col);
    return function(9, 10, data);
}

// The text comes out the same with or without a last line end, and an empty line closes each
// result: "one||". An escape 1B takes the next byte as text and drops the one behind it, so "a",
// 1B, 05, "Zb" gives "a", 05, "b". A note inside a note is skipped like an unknown function, by
// its length.
TEST(ImportWordStarTest, BytesAndFunctions)
{
    struct Case {
        const char *what;
        std::string bytes;
        const char *lines;
    } cases[] = {
        {"soft flag", kHeader5 + "th\xe5 end", "the end||"},
        {"soft line end", kHeader5 + "one\x8d\x8atwo\r\nthree", "one two|three||"},
        {"soft space", kHeader5 + "one\xa0two", "one two||"},
        {"soft line feed alone", kHeader5 + "one\x8atwo", "one|<P>|two||"},
        {"form feed", kHeader5 + "one\x0ctwo", "one|<P>|two||"},
        {"Ctrl-Z ends", kHeader5 + "one\x1atwo", "one||"},
        {"NUL ends", kHeader5 + std::string("one\0two", 7), "one||"},
        {"other controls", kHeader5 + "b\x02o\x13ld", "bold||"},
        {"escaped byte", kHeader5 + "caf\x1b\xe9", "caf\xe9||"},
        {"escaped control", kHeader5 + "a\x1b\x05Zb", "a\x05" "b||"},
        {"escape at the end", kHeader5 + "a\x1b", "a||"},
        {"header skipped", kHeader5 + "text", "text||"},
        {"unknown function", kHeader5 + "a" + function(0x11, 5, "XXXX") + "b", "ab||"},
        {"zero length", kHeader5 + "a" + function(0x11, 0, "") + "b", "ab||"},
        {"footnote", kHeader5 + "before" + note(3, "the note") + "after",
         "before|[Footnote: |the note]|after||"},
        {"endnote", kHeader5 + "before\r\n" + note(4, "end") + "\r\nafter",
         "before||[Endnote: |end]||after||"},
        {"note inside a note", kHeader5 + note(3, "a" + function(4, 6, "inner") + "b") + "c",
         "|[Footnote: |ab]|c||"},
        {"column at line start", kHeader5 + column(0, 8) + "moved", "moved||"},
        {"column after text", kHeader5 + "a" + column(0, 3) + "b", "a   b||"},
        {"second column of a line", kHeader5 + column(0, 4) + column(0, 2) + "x", "x||"},
        {"column soft space", kHeader5 + "a" + column(0xa0, 40) + "b", "a b||"},
        // The mends: an unsigned length, and a note that closes once the
        // source has passed its end.
        {"length 0xFFFD alone", std::string("\x1d\xfd\xff\x05", 4), "|"},
        {"length 0xFFFD in text", kHeader5 + "a" + function(5, 0xfffd, "bcd"), "a||"},
        {"escape across a note's end",
         kHeader5 + function(3, 13, std::string(5, '\x01') + "ab\x1b" + "c" + "\x01\x01\x01\x01") + "then" +
             note(3, "second") + "after",
         "|[Footnote: |abc]|then|[Footnote: |second]|after||"},
        {"column across a note's end",
         kHeader5 + function(3, 14, std::string(5, '\x01') + "xy" + column(0, 2).substr(0, 5)) +
             std::string(8, '\x01') + "then" + note(3, "second") + "after",
         "|[Footnote: |xy ]|then|[Footnote: |second]|after||"},
        {"note shorter than its frame", kHeader5 + function(3, 2, "") + "abcdefg" + note(4, "n") + "z",
         "|[Footnote: |]|fg|[Endnote: |n]|z||"},
        {"note past the end of the file", kHeader5 + function(3, 900, std::string(5, '\x01')) + "text",
         "|[Footnote: |text||"},
    };
    // Some notes are cut on purpose. In "escape across a note's end" the length is 13, so the text
    // ends at byte 8, just behind the 1B; the escape still takes the "c" at byte 9. In "column
    // across a note's end" the text ends at byte 9, but the 13-byte column function starts at 7
    // and runs to 20, beyond the note's 14. In both the note must still close, or the second
    // footnote would be swallowed as a nested one.
    for (const Case &c : cases) {
        Reader reader(c.bytes);
        EXPECT_EQ(reader.lines(), c.lines) << c.what;
    }
}

// A dot command counts only at the start of a line and in the 5.x format; older files drop the
// whole command line. Numbers are bounded: -4 becomes 0 and 99999999999 becomes 32767. The right
// margin is one more than the number given, 61 for 60. In a ruler line the stops count from the L:
// in "-L--!---!R" L is at 1 and the marks at 4 and 8, which gives 3 and 7.
TEST(ImportWordStarTest, DotCommands)
{
    struct Case {
        const char *what;
        std::string bytes;
        const char *lines;
        // A value of -1 for either margin means that it isn't compared.
        int32_t left;
        int32_t right;
        std::vector<int32_t> tabs;   // empty: the defaults
        // Compared in each case. It is 2 while .OC is on and 0 otherwise; a second .OC switches it
        // off again.
        int32_t justification;
    } cases[] = {
        {"LM blank", kHeader5 + ".LM 10\r\ntext", "text||", 10, -1, {}, 0},
        {"lm lower case", kHeader5 + ".lm10\r\ntext", "text||", 10, -1, {}, 0},
        {"LM joined", kHeader5 + ".LM10\r\ntext", "text||", 10, -1, {}, 0},
        {"LM negative", kHeader5 + ".LM -4\r\ntext", "text||", 0, -1, {}, 0},
        {"RM", kHeader5 + ".RM 60\r\ntext", "text||", -1, 61, {}, 0},
        {"RM beyond 32 bits", kHeader5 + ".RM 99999999999\r\ntext", "text||", -1, 32767, {}, 0},
        {"RR", kHeader5 + ".RR-L--!---!R\r\ntext", "text||", 0, 10, {3, 7}, 0},
        {"rr joined, lower case", kHeader5 + ".rrL!\r\ntext", "text||", 0, -1, {}, 0},
        {"TB", kHeader5 + ".TB 5 10 15\r\ntext", "text||", -1, -1, {5, 10, 15}, 0},
        {"TB joined, junk", kHeader5 + ".tb8 x12 20\r\ntext", "text||", -1, -1, {8, 20}, 0},
        {"OC on", kHeader5 + ".OC\r\ntext", "text||", -1, -1, {}, 2},
        {"OC on and off", kHeader5 + ".OC\r\nA\r\n.oc\r\ntext", "A|text||", -1, -1, {}, 0},
        {"PA", kHeader5 + ".PA\r\nnext", "<P>|next||", -1, -1, {}, 0},
        {"dot inside a line", kHeader5 + "a.PA\r\nnext", "a.PA|next||", -1, -1, {}, 0},
        {"unknown command", kHeader5 + ".XY 7\r\ntext", "text||", -1, -1, {}, 0},
        {"function ends the line", kHeader5 + ".PA" + note(3, "n") + "\r\nx", "<P>||[Footnote: |n]||x||", -1, -1, {}, 0},
        {"long line", kHeader5 + "." + std::string(255, 'Q') + "tail\r\n", "tail||", -1, -1, {}, 0},
        // Older files read the command line and drop it.
        {"old PA", ".PA some text\r\nnext", "next||", 0, -1, {}, 0},
        {"old LM", ".LM 10\r\ntext", "text||", 0, -1, {}, 0},
    };
    // In "long line" the dot and 255 letters make 256 characters, all that a command line takes
    // up; the rest, "tail", is read as text. In "function ends the line" the note after .PA ends
    // the command, so the page break comes before the note.
    for (const Case &c : cases) {
        Reader reader(c.bytes);
        EXPECT_EQ(reader.lines(), c.lines) << c.what;
        // Taken after the whole document has been read, so the checks see the format as the last
        // command left it.
        const TextFormat &format = reader->getTextFormat();
        if (c.left >= 0) {
            EXPECT_EQ(format.getLeftMargin(), c.left) << c.what;
        }
        if (c.right >= 0) {
            EXPECT_EQ(format.getRightMargin(), c.right) << c.what;
        }
        if (!c.tabs.empty()) {
            // A fatal check, because the loop below asks for stops by index and must not go past
            // the ones there are.
            ASSERT_EQ(format.tabStopCount(), static_cast<int32_t>(c.tabs.size())) << c.what;
            for (size_t i = 0; i < c.tabs.size(); ++i)
                EXPECT_EQ(format.tabStop(static_cast<int32_t>(i)), c.tabs[i]) << c.what;
        }
        EXPECT_EQ(format.getJustification(), c.justification) << c.what;
    }
}

// Two bytes of the header aren't enough to tell the 5.x format, so such a file counts as old. Its
// 1D then starts a function with no length or type behind it, and the document has just the empty
// last line.
TEST(ImportWordStarTest, HeaderTellsTheFormats)
{
    Reader five(kHeader5 + "x");
    EXPECT_FALSE(five->isOldFormat());
    Reader old("x");
    EXPECT_TRUE(old->isOldFormat());
    Reader shortFile(std::string("\x1d\x7d", 2));
    EXPECT_TRUE(shortFile->isOldFormat());
    EXPECT_EQ(shortFile.lines(), "|");
}

TEST(ImportWordStarTest, MarginsApplyToTheLines)
{
    // The column move stands at the start of its line, where it sets the indent instead of adding
    // blanks: the second line starts at 12 and not at the margin of 6.
    Reader reader(kHeader5 + ".LM 6\r\nindented\r\n" + column(0, 12) + "column");
    TextLine line;
    reader->readLine();
    reader->getLine(line);
    EXPECT_EQ(line.indent, 6);
    reader->readLine();
    reader->getLine(line);
    EXPECT_EQ(line.indent, 12);
}

TEST(ImportWordStarTest, RewindAndPositionsOutsideNotes)
{
    const std::string bytes = kHeader5 + "one\r\ntwo" + note(3, "in the note\r\nsecond line") + "three\r\nfour\r\n";
    Reader reader(bytes);
    const std::string all = reader.lines();
    EXPECT_EQ(all, "one|two|[Footnote: |in the note|second line]|three|four||");
    reader->rewind();
    EXPECT_EQ(reader.lines(), all);

    // No position is handed out while the note is open; the one after it
    // resumes there.
    reader->rewind();
    ImportPosition position;
    std::vector<int> results;
    ImportPosition afterNote;
    for (int i = 0; i < 5; ++i) {
        reader->readLine();
        results.push_back(reader->getPosition(position));
        if (i == 4)
            afterNote = position;
    }
    EXPECT_EQ(results[2], -1);
    EXPECT_EQ(results[3], -1);
    EXPECT_EQ(results[4], 0);
    // The reader stands there already, but it must also come out of a jump with no note open, so
    // that "three" follows as plain text.
    reader->setPosition(afterNote);
    EXPECT_EQ(reader.lines(), "three|four||");
}

// Damaged documents end in a result, the same after a rewind.
TEST(ImportWordStarTest, DamagedCopiesEnd)
{
    // The third original is a lone function header with a length of 0xFFFD, far more than the file
    // holds. The sizes of the other two are asserted below, since an unreadable file would leave
    // nothing to damage.
    std::vector<std::string> originals = {importtest::readWholeFile(testData("wordstar5.ws")),
                                          importtest::readWholeFile(testData("wordstar-old.ws")),
                                          std::string("\x1d\xfd\xff\x05", 4)};
    ASSERT_GT(originals[0].size(), 1000u);
    ASSERT_GT(originals[1].size(), 1000u);
    for (const std::string &original : originals) {
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, original.size() < 8 ? 1 : 7)) {
            Reader reader(copy.bytes);
            const std::string lines = reader.lines(100000);
            // "<no end>" is the mark that lines() leaves when the reader hasn't finished within
            // the given number of lines.
            ASSERT_EQ(lines.find("<no end>"), std::string::npos) << copy.what;
            reader->rewind();
            // An open note, a changed margin or centring left over from the first pass would show
            // up here as a difference.
            ASSERT_EQ(reader.lines(100000), lines) << copy.what;
        }
    }
}

// Fixture for the tests that open files through ImportFile, which finds its importer among the
// registered viewers.
class WordStarFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerPlainTextViewers();
        // SetUpTestSuite runs again when the tests are repeated in one process; the static keeps
        // the WordStar viewers from being registered a second time.
        static const bool done = [] {
            registerWordStarViewer();
            registerWordStarOldViewer();
            return true;
        }();
        (void)done;
    }
};

TEST_F(WordStarFiles, ChosenBySignatureOrType)
{
    {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData("wordstar5.ws").c_str()), 0) << file.errorText().c_str();
        EXPECT_STREQ(file.getTypeName(), "WordStar 5 or later");
        EXPECT_EQ(file.getTypeCode(), TypeCode::kWordStar5);
    }
    {
        ImportFile file;
        // An older file has no signature, so without a file type entry it is taken for plain text.
        ASSERT_EQ(file.openFile(testData("wordstar-old.ws").c_str()), 0);
        EXPECT_STREQ(file.getTypeName(), "Ansi");
    }
    // The table is never handed to ImportFile and still decides how the next file is opened, so
    // its entries are shared state. Entry 0 is removed at the end to keep the pattern out of other
    // tests.
    FileTypeTable types;
    ASSERT_EQ(types.add("WordStar (older)", "*.ws"), 0);
    {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData("wordstar-old.ws").c_str()), 0);
        EXPECT_STREQ(file.getTypeName(), "WordStar (older)");
        EXPECT_EQ(file.getTypeCode(), TypeCode::kWordStarOld);
    }
    {
        // The signature still wins over the pattern.
        ImportFile file;
        ASSERT_EQ(file.openFile(testData("wordstar5.ws").c_str()), 0);
        EXPECT_STREQ(file.getTypeName(), "WordStar 5 or later");
    }
    types.remove(0);
}

// Both generated documents give back every word of the text put into them,
// in order (the notes' labels are extra words).
TEST_F(WordStarFiles, RecallEverySourceWord)
{
    const Alphabet alphabet;
    const std::vector<std::string> source = wordrecall::sourceWords(testData("text-cp1252-crlf.source.txt"));
    ASSERT_GT(source.size(), 100u);
    // Needed for wordstar-old.ws, which would otherwise be opened as plain text.
    FileTypeTable types;
    ASSERT_EQ(types.add("WordStar (older)", "*.ws"), 0);
    for (const char *name : {"wordstar5.ws", "wordstar-old.ws"}) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(name).c_str()), 0) << name;
        const std::vector<std::string> words = wordrecall::engineWords(file, alphabet);
        // The source words must be found in order among the words read; extra ones in between,
        // such as the labels of the notes, don't count against it.
        const wordrecall::Recall r = wordrecall::recall(source, words);
        EXPECT_TRUE(r.complete()) << name << ": " << r.found << " of " << r.total << ", first missing "
                                  << r.firstMissing;
        // Words that must stay hidden from the search. They are looked for in lower case here; the
        // layout test below looks for the first one in capitals, in the raw lines.
        for (const std::string &w : words) {
            EXPECT_EQ(w.find("xyzzy"), std::string::npos) << name;
            EXPECT_EQ(w.find("printer"), std::string::npos) << name;
        }
    }
    types.remove(0);
}

// What the 5.x document makes of its dot commands, ruler and notes.
TEST_F(WordStarFiles, FiveDocumentLayout)
{
    // Goes straight to the importer instead of through ImportFile, to see page breaks and note
    // labels that a list of words wouldn't show.
    Reader reader(importtest::readWholeFile(testData("wordstar5.ws")));
    const std::string lines = reader.lines();
    EXPECT_NE(lines.find("|[Footnote: |"), std::string::npos);
    EXPECT_NE(lines.find("|[Endnote: |"), std::string::npos);
    EXPECT_NE(lines.find("<P>|"), std::string::npos);
    EXPECT_EQ(lines.find("comment"), std::string::npos);
    EXPECT_EQ(lines.find("XYZZY"), std::string::npos);
    // A dot command that came through as text would leave its letters in the lines.
    EXPECT_EQ(lines.find("LM"), std::string::npos);
    EXPECT_EQ(lines.substr(0, 22), "Joseph and His Dreams|");
}

} // namespace

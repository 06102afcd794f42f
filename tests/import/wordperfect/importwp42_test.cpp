/*
 * Runs the WordPerfect 4.2 reader over hand-written byte strings, a fixture, example files and
 * damaged copies. Byte strings go through readText, which builds a Document, checks the header and
 * joins the lines with '|' after each one, so a whole reading compares as one string. Where the
 * choice of format matters, the tests open files through ImportFile instead and need a TypedAs42
 * alive before the open. Text is judged against written-out lines, an independent reader and
 * iconv, while encrypted and damaged input only has to end within a bound of lines.
 */
#include "import/wordperfect/importwp42.h"

#include "import/filetypetable.h"
#include "import/importfile.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "objects/strings/casetable.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"
#include "tests/import/wpdoracle.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using memorydoc::Line;
using memorydoc::Memory;

// A Document must stay where it was built: memory points into the buffer of bytes, and the reader
// was given the address of source. The members are declared in the order they depend on each
// other, so destruction runs backwards and the importer goes before the source and the bytes.
struct Document {
    explicit Document(const std::string &text) : bytes(text)
    {
        // The view borrows the string's buffer, so bytes must not change from here on.
        memory = {reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        source = memorydoc::sourceOver(memory, "memory.wp");
        // The casts are unchecked and hold only while makeWP42Import builds an ImportWP42; the
        // unique_ptr then owns it.
        importer.reset(static_cast<ImportWP42 *>(static_cast<ImportBase *>(makeWP42Import(&source))));
    }
    std::string bytes;
    Memory memory{};
    trvInputSource source;
    std::unique_ptr<ImportWP42> importer;
};

// A failed header check is recorded and the lines are read all the same: the ASSERT macros return
// nothing, so they cannot stand in a function with a result.
std::vector<Line> readDocument(const std::string &bytes)
{
    Document doc(bytes);
    EXPECT_EQ(doc.importer->checkHeader(), 0);
    return memorydoc::linesOf(*doc.importer, 10000);
}

std::string readText(const std::string &bytes) { return memorydoc::joined(readDocument(bytes)); }

void registerViewers()
{
    // The static's initializer runs once in the process, so the viewers are registered a single
    // time however many tests call this.
    static const bool done = [] {
        registerWP42Viewer();
        registerPlainTextViewers();
        return true;
    }();
    (void)done;
}

// The file type entry that the 4.2 format needs, for the named files only;
// removed when the test ends.
class TypedAs42 {
public:
    // The patterns are file names parted by blanks, and the viewers are registered before the
    // entry that names their format.
    explicit TypedAs42(const char *patterns)
    {
        registerViewers();
        EXPECT_EQ(table_.add("WordPerfect 4.2", patterns), 0);
    }
    // Removal is by index, not by name, so it relies on the entry added above being entry 0; two
    // of these objects should not be alive at once.
    ~TypedAs42() { table_.remove(0); }

private:
    FileTypeTable table_;
};

// What the Windows-1252 text of a code page 437 byte is by glibc's own
// tables; empty when Windows-1252 lacks the character.
std::string cp437ToCp1252(uint8_t oem)
{
    // iconv_open takes the target first and the source second.
    iconv_t cd = iconv_open("WINDOWS-1252", "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "";
    char in[1] = {static_cast<char>(oem)};
    char out[8];
    char *inp = in;
    char *outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Without transliteration, a character that the target lacks makes iconv return -1, which
    // becomes the empty string. Otherwise the length is what was used of out: for 0x87 one byte is
    // written, outLeft falls from 8 to 7, and the result is the single byte 0xE7.
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    return r == static_cast<size_t>(-1) ? "" : std::string(out, sizeof out - outLeft);
}

TEST(ImportWP42Test, BytesFunctionsAndNotes)
{
    // In the tab case below, a stands in column 0, b in 4 and c in 8, so each tab after one letter
    // makes three blanks.
    const std::string tab = "   ";
    // Literals are split after some escapes because a hex escape takes every hex digit that
    // follows: "\x0b" "b" would otherwise be one escape. Zero bytes are added by count, since a
    // plain literal would end at the first one. The Z fillers test lengths: 0xC9 with 41 of them
    // is 42 bytes, 0xE3 with 149 is 150. A length too short would show a Z, one too long would
    // lose the b.
    struct Case {
        const char *what;
        std::string bytes;
        std::string lines;
    } cases[] = {
        {"0x0D starts a new line, 0x0A too", "one\x0dtwo\x0athree", "one|two|three|"},
        {"0x0B and 0x0C start a new page", "a\x0b" "b\x0c" "c", "a||b||c|"},
        {"a footnote reads inline on its own line",
         std::string("see\xe2\x01\x02\xff") + std::string(2, '\0') + "the note\xe2" "after", "see|[Footnote: the note]|after|"},
        {"a comment", "x\xf2" + std::string(4, '\0') + "remark\xf2" "y", "x|[Comment: remark]|y|"},
        {"0xD1 hides everything to the next 0xD1", "a\xd1hidden\xd1" "b", "ab|"},
        {"an unclosed variable function hides the rest", "a\xd2 never closed", "a|"},
        {"0x01 is a variable function", "a\x01skip\x01" "b", "ab|"},
        {"tabs 0xC3, 0xC4, 0xCC, 0xE0",
         "a\xc3" + std::string(4, '\0') + "b\xe0" + std::string(3, '\0') + "c", "a" + tab + "b" + tab + "c|"},
        {"a fixed function is skipped whole", std::string("a\xc9") + std::string(41, 'Z') + "b", "ab|"},
        {"0xE3 is 150 bytes", std::string("a\xe3") + std::string(149, 'Z') + "b", "ab|"},
        {"0xE1 carries a DOS character", "Gar\xe1\x87\xe1on", "Gar\xe7on|"},
        {"0xA0 is a blank, 0xA9 a hyphen, 0xFF '!'", "a\xa0" "b\xa9" "c\xff", "a b-c!|"},
        {"soft hyphens 0xAC and 0xAD leave a word whole", "sug\xacgest\xad" "ed", "suggested|"},
        {"a 0 byte inside is ignored", std::string("ab\0cd", 5), "abcd|"},
        {"unlisted high bytes are ignored", "a\x85\x90" "b", "ab|"},
        {"the function's end at the end of the source", "x\xc0\x01", "x|"},
    };
    // Each case gets a fresh Document, and EXPECT lets the rest run after a failure.
    for (const Case &c : cases)
        EXPECT_EQ(readText(c.bytes), c.lines) << c.what;

    // The hand-made fixture.
    const std::string text = readText(wpdoracle::fileBytes(testData("wp42-notes.wp")));
    // Two bars in a row stand for an empty line.
    EXPECT_EQ(text, "Plain text.|Before|[Footnote: note text]|after.|[Comment: a remark]||left    right|Gar\xe7on suggested||Last page.|");

    // A rewind inside a note reads the document afresh.
    Document doc(std::string("see\xe2\x01\xff") + std::string(2, '\0') + "long note text that runs on and on\xe2" "after");
    // The first call yields "see" and the second goes into the note. After the rewind the text
    // must start at "see" again with the note complete, so no state of the note may survive.
    doc.importer->readLine();
    doc.importer->readLine();
    doc.importer->rewind();
    EXPECT_EQ(memorydoc::joined(memorydoc::linesOf(*doc.importer)), "see|[Footnote: long note text that runs on and on]|after|");
}

// Without a signature the format is chosen only by a file type entry; the
// encrypted examples of the format, typed as it, still end in a result.
TEST(ImportWP42Test, ChosenByAFileTypeEntry)
{
    if (!wpdoracle::haveExamples())
        GTEST_SKIP() << "wp2latex's examples are not installed (package wp2latex)";
    registerViewers();
    {
        // This has to come before TypedAs42 is built, as it shows what the same file opens as
        // without an entry.
        ImportFile file;
        ASSERT_EQ(file.openFile(wpdoracle::example("torture4.wp").c_str()), 0);
        EXPECT_STRNE(file.getTypeName(), "WordPerfect 4.2") << "no entry, no 4.2";
    }
    TypedAs42 typed("torture4.wp crypt1.wp crypt4.wp");
    for (const char *name : {"torture4.wp", "crypt1.wp", "crypt4.wp"}) {
        ImportFile file;
        ASSERT_EQ(file.openFile(wpdoracle::example(name).c_str()), 0) << name;
        EXPECT_STREQ(file.getTypeName(), "WordPerfect 4.2") << name;
        EXPECT_EQ(file.getTypeCode(), TypeCode::kWordPerfect42) << name;
        TextLine line;
        int r = 0;
        int lines = 0;
        // The count includes the call that ends the loop. A reader that never reports an end
        // leaves it at 100000 and fails the check below; the text itself is not compared.
        for (; lines < 100000 && r == 0; ++lines)
            r = file.getLine(line);
        EXPECT_LT(lines, 100000) << name;
    }
}

// Gives one string per character, so the recall measure made for word lists can compare single
// letters. The ASCII ranges are spelled out to keep the locale out of it: "Gar\xe7on 1" gives G,
// a, r, o, n, 1.
std::vector<std::string> lettersAndDigits(const std::string &text)
{
    std::vector<std::string> out;
    for (unsigned char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out.push_back(std::string(1, static_cast<char>(c)));
    return out;
}

// torture4.wp against the independent reader: its letters and digits in
// order (that reader drops this format's tab functions and hard hyphens,
// so words cannot be compared), the block of DOS characters 0x80..0xFF, and
// a word with a soft hyphen.
TEST(ImportWP42Test, Torture4AgainstTheOracle)
{
    if (!wpdoracle::haveExamples() || !wpdoracle::haveOracle())
        GTEST_SKIP() << "wp2latex's examples or wpd2raw are not installed (packages wp2latex, libwpd-tools)";
    TypedAs42 typed("torture4.wp");
    ImportFile file;
    ASSERT_EQ(file.openFile(wpdoracle::example("torture4.wp").c_str()), 0);
    ASSERT_STREQ(file.getTypeName(), "WordPerfect 4.2");
    std::vector<std::string> lines;
    std::string all;
    TextLine line;
    for (int i = 0; i < 100000; ++i) {
        const int r = file.getLine(line);
        // The text is taken before r is tested, so a line that comes with the ending result is
        // kept.
        std::string raw(line.getTextPointer(), static_cast<size_t>(line.length));
        lines.push_back(raw);
        all += raw + "\n";
        if (r != 0)
            break;
    }
    const std::string oracle = wpdoracle::text(wpdoracle::raw(wpdoracle::example("torture4.wp")), false);
    const double share = wordrecall::inOrderRecall(lettersAndDigits(oracle), lettersAndDigits(all));
    EXPECT_GE(share, 0.99);

    // The 16 lines of eight DOS characters after their title.
    size_t at = 0;
    while (at < lines.size() && lines[at].find("Testing extended ASCII characters.") == std::string::npos)
        ++at;
    // The rows use indexes at + 1 to at + 16. If the title was not found, at equals the size and
    // this stops the test before any of them is read.
    ASSERT_LT(at + 16, lines.size());
    for (int row = 0; row < 16; ++row) {
        const std::string &got = lines[at + 1 + static_cast<size_t>(row)];
        // ASSERT, because the loop below indexes eight characters.
        ASSERT_EQ(got.size(), 8u) << row;
        for (int k = 0; k < 8; ++k) {
            // Row 2, k 3 is 0x80 + 16 + 3 = 0x93; the last, row 15, k 7, is 0xFF.
            const uint8_t oem = static_cast<uint8_t>(0x80 + row * 8 + k);
            EXPECT_EQ(got[static_cast<size_t>(k)], oemToAnsiChar(static_cast<char>(oem))) << std::hex << int(oem);
            // The check above uses the program's own table, so an error there would pass unseen;
            // iconv gives a second opinion wherever Windows-1252 has the character.
            const std::string expected = cp437ToCp1252(oem);
            if (!expected.empty())
                EXPECT_EQ(got.substr(static_cast<size_t>(k), 1), expected) << std::hex << int(oem);
        }
    }
    EXPECT_EQ(lines[at + 1].substr(0, 1), "\xc7") << "C cedilla, not the euro sign";

    const Alphabet alphabet;
    // The loop above read to the end, so the words have to be gathered from the start again.
    file.rewind();
    const std::vector<std::string> words = wordrecall::engineWords(file, alphabet);
    EXPECT_NE(std::find(words.begin(), words.end(), "suggested"), words.end());
}

// Damaged copies of the fixture and of the example end in a result.
TEST(ImportWP42Test, DamagedDocumentsEndInAResult)
{
    // The fixture is tested even where the examples are not installed, so this test does not skip.
    std::vector<std::string> originals = {wpdoracle::fileBytes(testData("wp42-notes.wp"))};
    if (wpdoracle::haveExamples())
        for (const char *name : {"torture4.wp", "crypt1.wp", "crypt4.wp"})
            originals.push_back(wpdoracle::fileBytes(wpdoracle::example(name)));
    for (const std::string &original : originals) {
        ASSERT_FALSE(original.empty());
        for (const damagedcopies::Copy &copy : damagedcopies::of(original, 11, 30)) {
            // The bound grows with the copy: 500 bytes may give 3000 lines.
            const memorydoc::Outcome outcome =
                memorydoc::readToEnd(makeWP42Import, copy.bytes, 4 * static_cast<int32_t>(copy.bytes.size()) + 1000);
            EXPECT_EQ(outcome, memorydoc::Outcome::kEnded) << copy.what;
        }
    }
}

// Runs of blanks shrink to one, a leading run too: "left    right" becomes "left right". The test
// for empty comes before back(), which must not be called on an empty string.
std::string squeezed(const std::string &text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// A position taken between lines resumes the reading there: the lines read
// after it come again, the same (blank runs aside: the stored format does
// not carry the default tab stops, whose table begins with a stop at 0).
TEST(ImportWP42Test, PositionsResumeTheReading)
{
    Document doc(wpdoracle::fileBytes(testData("wp42-notes.wp")));
    ASSERT_EQ(doc.importer->checkHeader(), 0);
    ImportPosition saved;
    bool have = false;
    std::vector<std::string> after;
    TextLine line;
    for (int i = 0; i < 1000; ++i) {
        ImportPosition here;
        // Only the first usable position is kept. Taking it at i > 0 and with a nonzero pointer
        // rules out the start of the document, where a plain rewind would pass as well. It is
        // taken before readLine, so the line read in this same pass is the first one in after.
        if (!have && i > 0 && doc.importer->getPosition(here) == 0 && here.pointer != 0) {
            saved = here;
            have = true;
        }
        const int r = doc.importer->readLine();
        doc.importer->getLine(line);
        if (have)
            after.push_back(squeezed(std::string(line.getTextPointer(), static_cast<size_t>(line.length))));
        if (r != 0)
            break;
    }
    ASSERT_TRUE(have);
    doc.importer->setPosition(saved);
    std::vector<std::string> again;
    // Up to five extra lines are allowed, so a reader that runs past the old end gives a longer
    // list and fails the comparison instead of looping on.
    for (size_t i = 0; i < after.size() + 5; ++i) {
        const int r = doc.importer->readLine();
        doc.importer->getLine(line);
        again.push_back(squeezed(std::string(line.getTextPointer(), static_cast<size_t>(line.length))));
        if (r != 0)
            break;
    }
    EXPECT_EQ(again, after);
}


} // namespace

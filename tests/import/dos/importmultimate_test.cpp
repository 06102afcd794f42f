/*
 * Tests the Multimate reader on documents assembled byte by byte and on two generated files in
 * testData. MultimateFile lays out header, page table and linked text blocks; Document puts an
 * importer over those bytes, and readText turns what it reads into one string with '|' behind each
 * line. Other tests go through ImportFile, which picks the importer itself and therefore needs
 * registerMultimate first. The last test feeds in damaged, random and cyclic data and asks only
 * that reading stops. Throughout, the byte strings must outlive the importers, which read them in
 * place.
 */
#include "import/dos/importmultimate.h"

#include "import/importfile.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "objects/strings/casetable.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using memorydoc::Line;
using memorydoc::Memory;

// Block 0 is the header and block 1 the page table, so the first block that can hold text is 2.
// That is why page entries and links below 2 serve as end marks in the cases below.
constexpr int32_t kBlock = ImportMultimate::kBlockSize;

// A Multimate file of `blocks` blocks built in memory: the header, the page
// table and blocks of text with their links, in either layout.
class MultimateFile {
public:
    // Writes just what the header check looks at: two dates with their slashes, at 404 and 412,
    // the 1 at byte 510, and the layout number at 511. All other bytes stay 0, so a fresh file has
    // an empty page table and links that lead nowhere.
    MultimateFile(bool version4, int32_t blocks) : version4_(version4), bytes_(static_cast<size_t>(blocks) * kBlock, '\0')
    {
        bytes_.replace(404, 8, "01/02/93");
        bytes_.replace(412, 8, "03/04/93");
        bytes_[510] = 1;
        bytes_[511] = version4 ? 4 : 3;
    }
    // Page-table entry i (page i + 1).
    MultimateFile &page(int32_t i, int32_t block)
    {
        // Version 4 stores an entry as two bytes, low byte first: entry 3 with block 300 puts 2C
        // at kBlock + 6 and 01 at kBlock + 7. The other layout has one byte per entry, so a block
        // number above 255 loses its high part there.
        if (version4_) {
            bytes_[static_cast<size_t>(kBlock + 2 * i)] = static_cast<char>(block & 0xFF);
            bytes_[static_cast<size_t>(kBlock + 2 * i + 1)] = static_cast<char>((block >> 8) & 0xFF);
        } else {
            bytes_[static_cast<size_t>(kBlock + i)] = static_cast<char>(block);
        }
        return *this;
    }
    // Fills block n: a two-byte link to the next block, then the text. The file grows if the block
    // lies past its end. A link of -1 is written as FF FF in version 4 and as FF 00 in the other
    // layout, whose second link byte is kept at 0.
    MultimateFile &block(int32_t n, int32_t link, const std::string &text)
    {
        const size_t at = static_cast<size_t>(n) * kBlock;
        if (bytes_.size() < at + kBlock)
            bytes_.resize(at + kBlock, '\0');
        bytes_[at] = static_cast<char>(link & 0xFF);
        bytes_[at + 1] = static_cast<char>(version4_ ? (link >> 8) & 0xFF : 0);
        // Both lengths are cut to kBlock - 2, so the replacement is as long as what it replaces
        // and later blocks don't shift. Shorter text leaves the zeros behind it in place, and the
        // first of them ends the block's text.
        bytes_.replace(at + 2, std::min(text.size(), static_cast<size_t>(kBlock - 2)), text.substr(0, kBlock - 2));
        return *this;
    }
    MultimateFile &set(size_t offset, char value)
    {
        bytes_[offset] = value;
        return *this;
    }
    // A reference into the object: callers that build a file as a temporary must copy the string
    // within the same expression, as the tests do.
    const std::string &bytes() const { return bytes_; }

private:
    bool version4_;
    std::string bytes_;
};

// Keeps an importer together with all it reads from. memory points into bytes, source is built
// over memory and the importer gets the address of source, so the object must stay where it was
// built. The order of the members matters too: importer is declared last and so is destroyed
// first.
struct Document {
    explicit Document(const std::string &text) : bytes(text)
    {
        memory = {reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        source = memorydoc::sourceOver(memory, "memory.dox");
        // The downcast has no check at run time; it holds as long as makeMultimateImport creates
        // an ImportMultimate.
        importer.reset(static_cast<ImportMultimate *>(static_cast<ImportBase *>(makeMultimateImport(&source))));
    }
    std::string bytes;
    Memory memory{};
    trvInputSource source;
    std::unique_ptr<ImportMultimate> importer;
};

// Checks the header before reading lines, the order the importer is used in. EXPECT is used
// because a fatal ASSERT can't stand in a function that returns a value.
std::vector<Line> readDocument(const std::string &bytes)
{
    Document doc(bytes);
    EXPECT_EQ(doc.importer->checkHeader(), 0);
    return memorydoc::linesOf(*doc.importer, 10000);
}

std::string readText(const MultimateFile &file) { return memorydoc::joined(readDocument(file.bytes())); }

// Takes the expected box characters from the conversion function, so the tests don't fix the ANSI
// codes themselves.
std::string ansi(uint8_t oem) { return std::string(1, oemToAnsiChar(static_cast<char>(oem))); }

// Several tests call this and can run in any order or alone. The static's initializer runs on the
// first call only, so the viewers are registered once per process.
void registerMultimate()
{
    static const bool done = [] {
        registerMultimateViewer();
        registerPlainTextViewers();
        return true;
    }();
    (void)done;
}

// Binary mode keeps CR LF pairs and 0x1A bytes as they are on Windows. A file that can't be opened
// gives an empty string, which the callers catch by asserting a minimum size.
std::string fileBytes(const std::string &name)
{
    std::ifstream in(testData(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines (joined by '|') of documents built block by block, in both
// layouts.
TEST(ImportMultimateTest, PagesAndChains)
{
    for (const bool v4 : {false, true}) {
        // In the expected strings a page break is an empty line of its own. Pages "a" and "b" give
        // "a||b|", and an empty page between "once" and "last" gives two breaks in a row,
        // "once|||last|". The same holds after a hard return: "block" ended by 0xAE is still
        // followed by just one empty line.
        struct Case {
            const char *what;
            MultimateFile file;
            std::string lines;
        } cases[] = {
            {"a page of two linked blocks is one page; the next follows a page break",
             MultimateFile(v4, 6).page(0, 4).page(1, 2).block(4, 5, "first ").block(5, 0, "block\xae").block(2, 0, "second"),
             "first block||second|"},
            {"a 0 byte ends its block, not the document",
             MultimateFile(v4, 4).page(0, 2).block(2, 3, std::string("one\0hidden", 10)).block(3, 0, " two"),
             "one two|"},
            {"page n reads page-table entry n - 1",
             MultimateFile(v4, 5).page(0, 4).page(1, 3).page(2, 2).block(2, 0, "c").block(3, 0, "b").block(4, 0, "a"),
             "a||b||c|"},
            {"a self-linked block is read once",
             MultimateFile(v4, 4).page(0, 2).page(1, 3).block(2, 2, "loop").block(3, 0, "after"), "loop||after|"},
            {"a cyclic chain is read once",
             MultimateFile(v4, 5).page(0, 2).block(2, 3, "one ").block(3, 4, "two ").block(4, 2, "three"),
             "one two three|"},
            {"a link past the end of the file ends the page's chain",
             MultimateFile(v4, 4).page(0, 2).page(1, 3).block(2, 100, "cut").block(3, 0, "next"), "cut||next|"},
            {"a link below 2 ends the chain",
             MultimateFile(v4, 4).page(0, 2).block(2, -1, "neg").block(3, 0, "unread"), "neg|"},
            {"a page-table entry below 2 ends the document",
             MultimateFile(v4, 4).page(0, 2).page(1, 1).page(2, 3).block(2, 0, "first").block(3, 0, "unread"),
             "first|"},
            {"a page-table entry past the file ends the document",
             MultimateFile(v4, 4).page(0, 2).page(1, 90).page(2, 3).block(2, 0, "first").block(3, 0, "unread"),
             "first|"},
            {"a page whose first block was read already is empty",
             MultimateFile(v4, 4).page(0, 2).page(1, 2).page(2, 3).block(2, 0, "once").block(3, 0, "last"),
             "once|||last|"},
            {"no pages: an empty document, the header is not text", MultimateFile(v4, 3).set(20, 'H').block(2, 0, "x"),
             ""},
        };
        for (const Case &c : cases)
            EXPECT_EQ(readText(c.file), c.lines) << c.what << (v4 ? " (version 4)" : "");

        // A block that cannot be read (the file ends inside its link) ends
        // the chain.
        const std::string cut = MultimateFile(v4, 4).page(0, 2).block(2, 3, "whole").block(3, 0, "lost").bytes();
        // Three whole blocks and one byte are left, so block 3 has only half of its link. The text
        // of block 2 must still come out.
        EXPECT_EQ(memorydoc::joined(readDocument(cut.substr(0, 3 * kBlock + 1))), "whole|") << v4;

        // A full block leads on to the next without a 0 byte.
        std::string full;
        // Builds text of exactly kBlock - 2 bytes, which leaves no room for a 0 byte. With blocks
        // of 512 bytes the cut at 509 falls behind an "ab" (3 * 169 + 2), the "x" makes 510, and
        // the "y" of block 3 must follow directly: "abxy".
        while (full.size() < static_cast<size_t>(kBlock - 2))
            full += "ab ";
        full.resize(kBlock - 3);
        full += "x";
        const std::string text = readText(MultimateFile(v4, 4).page(0, 2).block(2, 3, full).block(3, 0, "y"));
        // Only the end is compared, as the seam between the two blocks is what counts here.
        EXPECT_EQ(text.substr(text.size() - 4), "bxy|") << v4;
    }
}

// One block per case, in the one-byte layout. Both tab bytes, 0x09 and 0xAF, advance to the next
// stop: "a" stands at column 0, "b" lands on 4 and "c" on 8. The literals are split after an
// escape because a following letter such as "b" would be read as another hex digit.
TEST(ImportMultimateTest, BytesAndControls)
{
    struct Case {
        const char *what;
        std::string text;
        std::string lines;
    } cases[] = {
        {"hard return", "a\xae" "b", "a|b|"},
        {"tabs", "a\x09" "b\xaf" "c", "a   b   c|"},
        {"0x9E skips a byte, 0xE0 is a blank", "a\x9eXb\xe0" "c", "ab c|"},
        {"0x01 and 0xC1 do nothing", "a\x01" "b\xc1" "c", "abc|"},
        {"0x80 to 0x8F and 0xB2 are blanks", "a\x80" "b\x8f" "c\xb2" "d", "a b c d|"},
        {"other control bytes are literals", "a\x02" "b\x0a" "c\x0d" "d", std::string("a\x04\x02" "b\x04\x0a" "c\x04\x02" "d|")},
        {"other bytes are themselves", "caf\xe9 \x9c", "caf\xe9 \x9c|"},
        {"a ruler is not text", "a\xb3" "[.\xaf...\xae" "b", "a|b|"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readText(MultimateFile(false, 3).page(0, 2).block(2, 0, c.text)), c.lines) << c.what;
}

// Line-drawing characters are code page 437 box characters; they come out
// as their ANSI forms and are no words.
TEST(ImportMultimateTest, LineDrawing)
{
    // 0xFF with '!' or '#' switches to line drawing, and 0xFF 0x03 switches back. Within it
    // letters stand for box parts: C gives 179, A a blank, 0x80 the block 0xDB, F 218, L 196 and J
    // 191. The "C" between the two drawings must stay a letter, which shows that the first one was
    // closed.
    const std::string text = "\xff!" "CA\x80" "FLLJ\xff\x03" "C\xff#" "L\xff\x03" "\xae" "box";
    const std::vector<Line> lines = readDocument(MultimateFile(false, 3).page(0, 2).block(2, 0, text).bytes());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].raw, ansi(179) + " " + ansi(0xDB) + ansi(218) + ansi(196) + ansi(196) + ansi(191) + "C" + ansi(196));
    EXPECT_EQ(lines[1].raw, "box");
    EXPECT_NE(ansi(196), "\xc4");   // not the letter of Windows-1252's 196

    registerMultimate();
    // The same kind of drawing goes through the whole chain of file, viewer and word splitting.
    // The string needs a name of its own because memory only points into it.
    const std::string doc = MultimateFile(false, 3).page(0, 2).block(2, 0, "\xff!FLLLLLLJ\xff\x03\xae" "word").bytes();
    Memory memory{reinterpret_cast<const uint8_t *>(doc.data()), static_cast<int32_t>(doc.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory, "box.dox");
    ImportFile file;
    ASSERT_EQ(file.openInputSource(source), 0);
    EXPECT_STREQ(file.getTypeName(), "Multimate");
    const Alphabet alphabet;
    // If a box part came out as a letter, the top edge of the box would show up here as a word.
    EXPECT_EQ(wordrecall::engineWords(file, alphabet), std::vector<std::string>{"word"});
}

TEST(ImportMultimateTest, RulerSetsMarginsAndTabs)
{
    // Positions from 1, odd ones looked at: '[' at 5, tabs at 11 and 21,
    // the end at 41 (right margin 42).
    std::string ruler(40, '.');
    // Position p is index p - 1, hence the subtractions. The closing 0xAE is appended at index 40,
    // which is position 41.
    ruler[5 - 1] = '[';
    ruler[11 - 1] = '\xaf';
    ruler[21 - 1] = '\xaf';
    ruler[12 - 1] = '[';      // an even position: not looked at
    ruler += '\xae';
    Document doc(MultimateFile(false, 3).page(0, 2).block(2, 0, "a\xb3" + ruler + "b").bytes());
    ASSERT_EQ(doc.importer->checkHeader(), 0);
    // The ruler ends the line of the "a", so it takes the second read to get past the ruler and
    // reach "b".
    doc.importer->readLine();
    doc.importer->readLine();
    TextFormat &format = doc.importer->getTextFormat();
    EXPECT_EQ(format.getLeftMargin(), 5);
    EXPECT_EQ(format.getRightMargin(), 42);
    std::vector<int32_t> stops;
    for (int32_t i = 0; i < format.tabStopCount(); ++i)
        stops.push_back(format.tabStop(i));
    // The list may start with stops that the ruler didn't set, so only the last two are compared.
    // The check for two stops keeps size() - 2 from wrapping around.
    ASSERT_GE(stops.size(), 2u);
    EXPECT_EQ(stops[stops.size() - 2], 11);
    EXPECT_EQ(stops.back(), 21);
}

TEST(ImportMultimateTest, HeaderChecks)
{
    // The cases below copy this accepted file and change one byte each, so a refusal can only come
    // from that byte. The first date starts at 404 with a '/' at 406; the second starts at 412 and
    // has its later '/' at 417.
    const MultimateFile good = MultimateFile(false, 3).page(0, 2).block(2, 0, "text");
    EXPECT_EQ(Document(good.bytes()).importer->checkHeader(), 0);
    struct Case {
        const char *what;
        size_t offset;
        char value;
    } refused[] = {
        {"byte 510 is not 1", 510, 2},
        {"the first date lacks its '/'", 406, '-'},
        {"the second date lacks its '/'", 417, '.'},
    };
    for (const Case &c : refused) {
        MultimateFile bad = good;
        bad.set(c.offset, c.value);
        EXPECT_EQ(Document(bad.bytes()).importer->checkHeader(), -1) << c.what;
    }
    // 511 bytes lack only the layout number, the last byte that MultimateFile writes into the
    // header.
    EXPECT_EQ(Document(good.bytes().substr(0, 511)).importer->checkHeader(), -1) << "a short header";

    // Rewinding reads the document again; positions are never exact.
    Document doc(MultimateFile(false, 4).page(0, 2).page(1, 3).block(2, 0, "one").block(3, 0, "two").bytes());
    ASSERT_EQ(doc.importer->checkHeader(), 0);
    EXPECT_EQ(doc.importer->pageCount(), 2);
    const std::vector<Line> first = memorydoc::linesOf(*doc.importer);
    ImportPosition position;
    EXPECT_EQ(doc.importer->getPosition(position), -1);
    doc.importer->rewind();
    const std::vector<Line> again = memorydoc::linesOf(*doc.importer);
    EXPECT_EQ(memorydoc::joined(again), memorydoc::joined(first));
    // The page count must start over with the rewind; if it went on from the first reading, the
    // last line would lie beyond page 2.
    EXPECT_EQ(again.back().page, 2);
}

TEST(ImportMultimateTest, RegistryChoosesBothLayouts)
{
    registerMultimate();
    for (const char *name : {"multimate.dox", "multimate-v4.dox"}) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(name).c_str()), 0) << file.errorText().c_str();
        EXPECT_STREQ(file.getTypeName(), "Multimate") << name;
        EXPECT_EQ(file.getTypeCode(), TypeCode::kMultimate);
    }
    // The signature's dates with byte 510 not 1: refused by the Multimate
    // importer, taken by the next viewer.
    std::string bytes = fileBytes("multimate.dox");
    // Makes sure byte 510 exists before it is changed, also when the file couldn't be read.
    ASSERT_GT(bytes.size(), 512u);
    bytes[510] = 0;
    Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory, "refused.dox");
    ImportFile other;
    ASSERT_EQ(other.openInputSource(source), 0);
    EXPECT_STRNE(other.getTypeName(), "Multimate");
}

// Both generated documents give back every word of the text put into them,
// in order, over pages of one and of several blocks.
TEST(ImportMultimateTest, GeneratedDocumentsRecallEverySourceWord)
{
    registerMultimate();
    const Alphabet alphabet;
    const std::vector<std::string> source = wordrecall::sourceWords(testData("multimate.source.txt"));
    // Without this a missing or empty source text would make the recall complete with nothing
    // compared.
    ASSERT_GT(source.size(), 100u);
    for (const char *name : {"multimate.dox", "multimate-v4.dox"}) {
        ImportFile file;
        ASSERT_EQ(file.openFile(testData(name).c_str()), 0);
        const wordrecall::Recall r = wordrecall::recall(source, wordrecall::engineWords(file, alphabet));
        EXPECT_TRUE(r.complete()) << name << ": " << r.found << " of " << r.total << ", first missing "
                                  << r.firstMissing;
        // Three pages.
        file.rewind();
        TextLine line;
        int32_t lastPage = 0;
        for (int i = 0; i < 1000; ++i) {
            const int r2 = file.getLine(line);
            // Stored before the result is looked at, so the page of the line that comes with the
            // final, non-zero result counts as well. The loop has a fixed bound so that a reader
            // that never ends fails the test instead of hanging it.
            lastPage = line.page;
            if (r2 != 0)
                break;
        }
        EXPECT_EQ(lastPage, 3) << name;
    }
}

// Damaged copies of the generated documents, self-linked and cyclic chains
// and page tables of 256 entries past the file each end in a result.
TEST(ImportMultimateTest, DamagedDocumentsEndInAResult)
{
    std::vector<std::string> copies;
    for (const char *name : {"multimate.dox", "multimate-v4.dox"}) {
        const std::string bytes = fileBytes(name);
        ASSERT_GT(bytes.size(), 2048u);
        // The reference isn't const so that the bytes can be moved out of each copy rather than
        // duplicated.
        for (damagedcopies::Copy &copy : damagedcopies::of(bytes, 13, 300))
            copies.push_back(std::move(copy.bytes));
    }
    // The fixed seed gives the same bytes on each run, so a failing copy can be made again.
    uint32_t seed = 777;
    for (int i = 0; i < 50; ++i) {
        // Random blocks behind a valid header and page table.
        MultimateFile file(i % 2 == 1, 12);
        // The entries run through blocks 2 to 11, all inside the 12-block file, so the reader does
        // get into the random blocks.
        for (int32_t p = 0; p < 256; ++p)
            file.page(p, 2 + p % 10);
        std::string bytes = file.bytes();
        // Starts at block 2, leaving header and page table valid. The first two bytes of each
        // block are overwritten too, which makes the links random as well as the text.
        for (size_t k = 2 * kBlock; k < bytes.size(); ++k) {
            seed = seed * 1103515245u + 12345u;
            // Takes the top byte of the generator's state, as the low bits of such a generator
            // repeat after a short period.
            bytes[k] = static_cast<char>(seed >> 24);
        }
        copies.push_back(bytes);
    }
    for (const bool v4 : {false, true}) {
        // In self, 256 pages all start at a block linked to itself. In cycle, they start in turn
        // at each block of the ring 2, 3, 4, 5. In past, the first entry, 200, already lies beyond
        // the three blocks. A reader that didn't remember the blocks it has read would go round
        // forever in the first two.
        MultimateFile self(v4, 3);
        MultimateFile cycle(v4, 6);
        MultimateFile past(v4, 3);
        for (int32_t p = 0; p < 256; ++p) {
            self.page(p, 2);
            cycle.page(p, 2 + p % 4);
            past.page(p, 200 + p);
        }
        // The text is cut to kBlock - 2 bytes, so this block has no 0 byte and is left only at its
        // end.
        self.block(2, 2, std::string(kBlock, 'x'));
        cycle.block(2, 3, "a").block(3, 4, "b").block(4, 5, "c").block(5, 2, "d");
        copies.push_back(self.bytes());
        copies.push_back(cycle.bytes());
        copies.push_back(past.bytes());
    }
    size_t ended = 0;
    for (const std::string &copy : copies) {
        // The bound grows with the copy, 5000 for one of 1000 bytes, so a long document isn't
        // mistaken for a runaway.
        const memorydoc::Outcome outcome =
            memorydoc::readToEnd(makeMultimateImport, copy, 4 * static_cast<int32_t>(copy.size()) + 1000);
        EXPECT_NE(outcome, memorydoc::Outcome::kRunaway) << copy.size();
        ended += outcome == memorydoc::Outcome::kEnded ? 1 : 0;
    }
    // Being refused is a permitted result, so this makes sure that more than half of the copies
    // were really read to their end.
    EXPECT_GT(ended, copies.size() / 2);
}

} // namespace

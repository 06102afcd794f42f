#include "import/html/htparser.h"

#include "import/importfile.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "import/viewertable.h"
#include "objects/memory/safenew.h"
#include "tests/import/damagedcopies.h"
#include "tests/import/memorydocument.h"
#include "tests/import/plaintextsetup.h"
#include "tests/import/wordrecall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using memorydoc::Memory;

const std::string kSignatureLine = "TEXTROVA HYPERTEXT\r\n";
// What every first block after a rewind begins with: the RTF header, the
// hypertext mark and the signature line's own paragraph.
const std::string kHead = "{\\rtf1\\ansi\n\\TextrovaHyper TEXTROVA HYPERTEXT\\par \n";

// An HtParser over bytes held in memory.
struct HtDocument {
    explicit HtDocument(std::string text, const char *name = "memory.htx") : bytes(std::move(text))
    {
        memory = {reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
        source = memorydoc::sourceOver(memory, name);
        parser.reset(static_cast<HtParser *>(makeHtParser(&source)));
    }

    // The blocks of `blockSize` bytes from where the parser stands to the
    // end (at most `limit` of them).
    std::vector<std::string> blocks(uint32_t blockSize = GenericViewer::kBlockSize, size_t limit = 100000)
    {
        std::vector<std::string> out;
        std::vector<char> buffer(blockSize);
        ViewerTextBlock block;
        block.buffer = buffer.data();
        block.bufferSize = blockSize;
        for (size_t i = 0; i < limit; ++i) {
            block.length = 12345;
            parser->readTextBlock(block);
            if (block.length == 0)
                break;
            EXPECT_LT(block.length, blockSize);
            EXPECT_EQ(buffer[block.length], '\0');
            out.emplace_back(buffer.data(), block.length);
        }
        return out;
    }

    std::string rtf(uint32_t blockSize = GenericViewer::kBlockSize)
    {
        std::string all;
        for (const std::string &b : blocks(blockSize))
            all += b;
        return all;
    }

    std::string bytes;
    Memory memory{};
    trvInputSource source;
    std::unique_ptr<HtParser> parser;
};

void registerHypertext()
{
    static const bool done = [] {
        registerPlainTextViewers();
        registerHtViewer();
        return true;
    }();
    (void)done;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stored bytes of every line of an opened document.
std::vector<std::string> rawLines(ImportFile &file, size_t limit = 100000)
{
    std::vector<std::string> out;
    TextLine line;
    for (int r = 0; r == 0 && out.size() < limit;) {
        r = file.getLine(line);
        out.emplace_back(line.getTextPointer(), static_cast<size_t>(line.length));
    }
    return out;
}

// The text of a document's lines after its signature line, byte for byte.
TEST(HtParser, TextLinesBecomeRtfParagraphs)
{
    struct Case {
        const char *what;
        std::string body;
        std::string rtf;   // after kHead
    } cases[] = {
        {"a link and its target", "See @chapter two@^ch2.htm^ now",
         "See \\strike chapter two\\strike0 {\\v ch2.htm} now\\par \n"},
        {"a new link mark", ".LinkMark #\r\n#a# @b@", "\\strike a\\strike0  @b@\\par \n"},
        {"a letter is no mark", ".LinkMark a\r\n@x@", "\\strike x\\strike0 \\par \n"},
        {"a digit is no mark", ".LinkMark 5\r\n@5@", "\\strike 5\\strike0 \\par \n"},
        {"a blank is no mark", ".TargMark \r\n^t^", "{\\v t}\\par \n"},
        {"the keyword ignores case; the line's last byte counts", ".targmark (|\r\n|t| ^u^",
         "{\\v t} ^u^\\par \n"},
        {"OEM text after .Ascii, ANSI again after .Ansi", ".Ascii\r\n\x82\r\n.ANSI\r\n\x82",
         "\xe9\\par \n\x82\\par \n"},
        {"a mark is compared after the OEM translation", ".Ascii\r\n.LinkMark \xa2\r\n\x9bx\x9b",
         "\\strike x\\strike0 \\par \n"},
        {"a link open at a line end stays open", "@one\r\ntwo@ three",
         "\\strike one\\par \ntwo\\strike0  three\\par \n"},
        {"commands and the title line write nothing", ".title T\r\n.unknown\r\n.\r\nx", "x\\par \n"},
        {"a line starting with a blank is text", " .LinkMark #", " .LinkMark #\\par \n"},
        {"an empty line is an empty paragraph", "a\r\n\r\nb", "a\\par \n\\par \nb\\par \n"},
        {"LF CR ends one line, CR CR two", "a\n\rb\r\rc\n", "a\\par \nb\\par \n\\par \nc\\par \n"},
        {"a NUL byte ends a line", std::string("a\0b", 3), "a\\par \nb\\par \n"},
        {"tab and control bytes", "a\tb\x01", "a\\tab b\\'01\\par \n"},
        // The document cannot close the hidden group or write control words.
        {"a target with braces and backslashes", "@x@^a}b{\\TextrovaField F}^",
         "\\strike x\\strike0 {\\v a\\}b\\{\\\\TextrovaField F\\}}\\par \n"},
        {"text with braces", "{\\TextrovaField F}y", "\\{\\\\TextrovaField F\\}y\\par \n"},
    };
    for (const Case &c : cases) {
        HtDocument doc(kSignatureLine + c.body);
        ASSERT_NE(doc.parser, nullptr);
        const std::vector<std::string> blocks = doc.blocks();
        ASSERT_EQ(blocks.size(), 1u) << c.what;
        EXPECT_EQ(blocks[0], kHead + c.rtf) << c.what;
    }
}

TEST(HtParser, CommandsSetMarksAndCharacterSet)
{
    HtDocument doc(kSignatureLine + ".LinkMark #\r\n.TargMark ~\r\n.Ascii\r\ntext\r\n");
    EXPECT_EQ(doc.parser->linkMark(), '@');
    doc.rtf();
    EXPECT_EQ(doc.parser->linkMark(), '#');
    EXPECT_EQ(doc.parser->targetMark(), '~');
    EXPECT_TRUE(doc.parser->isOem());
}

TEST(HtParser, TitleLine)
{
    const std::string longTitle(600, 't');
    const std::string piece(HtParser::kLineSize + 10, 'x');
    struct Case {
        const char *what;
        std::string bytes;
        std::string title;
    } cases[] = {
        {"none", kSignatureLine + "text\r\n", ""},
        {"trimmed, any case", kSignatureLine + "text\r\n  \t.TITLE My Doc  \r\n", "My Doc"},
        {"the first one counts", kSignatureLine + ".title One\r\n.title Two\r\n", "One"},
        {"from the eighth character on", kSignatureLine + ".titleXYZ\r\n", "YZ"},
        {"a bare keyword gives none", kSignatureLine + ".title\r\n", ""},
        {"a long title keeps its start", kSignatureLine + ".title " + longTitle + "\r\n",
         std::string(HtParser::kTitleSize - 1, 't')},
        {"a title line longer than a piece keeps its start", kSignatureLine + ".title " + piece + "\r\n",
         std::string(HtParser::kTitleSize - 1, 'x')},
        {"the rest of a long line is no title line", kSignatureLine + piece + ".title No\r\n", ""},
    };
    for (const Case &c : cases) {
        HtDocument doc(c.bytes, "named.htx");
        ASSERT_NE(doc.parser, nullptr);
        EXPECT_STREQ(doc.parser->title().c_str(), c.title.c_str()) << c.what;
        trvFileInfo info;
        doc.parser->getFileInfo(info);
        EXPECT_STREQ(info.displayName, c.title.empty() ? "named.htx" : c.title.c_str()) << c.what;
        EXPECT_STREQ(info.title, c.title.c_str()) << c.what;
        EXPECT_EQ(+info.size, c.bytes.size()) << c.what;
        // The title search leaves the viewer at the start.
        EXPECT_EQ(doc.rtf().rfind(kHead, 0), 0u) << c.what;
    }
}

// RTF that does not fit into a block goes into the next one, and a long
// line is read in pieces: together the blocks hold the whole text.
TEST(HtParser, NothingIsCut)
{
    const std::string piece(HtParser::kLineSize - 1, 'x');
    struct Case {
        const char *what;
        std::string body;
        std::string rtf;
        uint32_t blockSize;
    } cases[] = {
        {"a line whose RTF is twice a block", std::string(40000, '\\'), std::string(80000, '\\') + "\\par \n",
         GenericViewer::kBlockSize},
        {"a 100000-byte line, then commands", std::string(100000, 'a') + "\n.LinkMark #\n#x#",
         std::string(100000, 'a') + "\\par \n\\strike x\\strike0 \\par \n", GenericViewer::kBlockSize},
        {"the rest of a long line is never a command", piece + ".LinkMark #\n#y#",
         piece + ".LinkMark #\\par \n#y#\\par \n", GenericViewer::kBlockSize},
        {"a long command line takes its last byte", ".LinkMark" + piece + "#\n#z#",
         "\\strike z\\strike0 \\par \n", GenericViewer::kBlockSize},
        {"a line of exactly one piece", piece + "\r\nb", piece + "\\par \nb\\par \n", GenericViewer::kBlockSize},
        {"a line filling its piece at the end of the document", piece, piece + "\\par \n",
         GenericViewer::kBlockSize},
        {"a host's small block", "@link@^target^ words", "\\strike link\\strike0 {\\v target} words\\par \n", 7},
    };
    for (const Case &c : cases) {
        HtDocument doc(kSignatureLine + c.body);
        ASSERT_NE(doc.parser, nullptr);
        const std::vector<std::string> blocks = doc.blocks(c.blockSize);
        std::string all;
        for (const std::string &b : blocks)
            all += b;
        EXPECT_EQ(all.size(), kHead.size() + c.rtf.size()) << c.what;
        EXPECT_TRUE(all == kHead + c.rtf) << c.what;
        EXPECT_GT(blocks.size(), (kHead.size() + c.rtf.size()) / c.blockSize) << c.what;
    }
}

// A document read again reads as it did the first time, though commands
// further on changed the marks and the character set.
TEST(HtParser, RewindReadsTheSameText)
{
    HtDocument doc(kSignatureLine + "@a@ \x82\r\n.LinkMark #\r\n.TargMark |\r\n.Ascii\r\n#b# |c| \x82\r\n");
    ASSERT_NE(doc.parser, nullptr);
    const std::string first = doc.rtf();
    EXPECT_EQ(first, kHead + "\\strike a\\strike0  \x82\\par \n\\strike b\\strike0  {\\v c} \xe9\\par \n");
    doc.parser->gotoBookMark(ViewerBookMark());
    EXPECT_EQ(doc.parser->linkMark(), '@');
    EXPECT_FALSE(doc.parser->isOem());
    EXPECT_EQ(doc.rtf(), first);

    // Through the registry: a rewind after the whole document reads the
    // same lines again.
    registerHypertext();
    Memory memory{reinterpret_cast<const uint8_t *>(doc.bytes.data()), static_cast<int32_t>(doc.bytes.size()), 0};
    ImportFile file;
    ASSERT_EQ(file.openInputSource(memorydoc::sourceOver(memory, "again.htx")), 0);
    const std::vector<std::string> lines = rawLines(file);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "\x02" "a\x02 \x82");
    file.rewind();
    EXPECT_EQ(rawLines(file), lines);
    file.rewind();
    EXPECT_EQ(rawLines(file), lines);

    // A document of many blocks, its RTF carried from block to block, the
    // first block cached by the generic viewer: every line again, in order.
    std::string many = kSignatureLine;
    for (int i = 0; i < 3000; ++i)
        many += "line " + std::to_string(i) + " @link {" + std::to_string(i) + "}@^target\\" + std::to_string(i)
                + "^\r\n";
    Memory manyMemory{reinterpret_cast<const uint8_t *>(many.data()), static_cast<int32_t>(many.size()), 0};
    ImportFile blocks;
    ASSERT_EQ(blocks.openInputSource(memorydoc::sourceOver(manyMemory, "many.htx")), 0);
    const std::vector<std::string> manyLines = rawLines(blocks);
    ASSERT_EQ(manyLines.size(), 3002u);
    EXPECT_EQ(manyLines[2999 + 1], "line 2999 \x02link {2999}\x02\x03target\\2999\x03");
    blocks.rewind();
    EXPECT_EQ(rawLines(blocks), manyLines);
}

TEST(HtParser, Registration)
{
    trvViewerInfo info;
    makeHtViewerInfo(info);
    EXPECT_STREQ(info.name, "Textrova Hypertext");
    EXPECT_EQ(+info.typeId, 208);
    EXPECT_EQ(+info.sig.signatureOffset, 0u);
    EXPECT_EQ(+info.sig.signatureLength, 18);
    EXPECT_EQ(std::string(info.sig.signature, 18), "TEXTROVA HYPERTEXT");
    EXPECT_EQ(+info.sig.signatureUpper, 1);
    EXPECT_EQ(+info.sig.signatureWild, 0);
    EXPECT_EQ(+info.sig.signatureConfidence, 100);
    EXPECT_EQ(+info.flags, static_cast<uint32_t>(trvViewerRTF));
    EXPECT_EQ(+info.blockSize, GenericViewer::kBlockSize);
    EXPECT_EQ(+info.makeViewer, &makeHtParser);
    EXPECT_NE(+info.readTextBlock, nullptr);
    EXPECT_NE(+info.gotoBookMark, nullptr);
    EXPECT_NE(+info.destroyViewer, nullptr);
    EXPECT_NE(+info.getFileInfo, nullptr);
    EXPECT_EQ(makeHtParser(nullptr), nullptr);

    // The signature in any case; a document without it is plain text.
    registerHypertext();
    const IoTestDir dir;
    ImportFile lower;
    ASSERT_EQ(lower.openFile(dir.write("lower.txt", "textrova hypertext\n@a@^b^\n").c_str()), 0);
    EXPECT_STREQ(lower.getTypeName(), "Textrova Hypertext");
    EXPECT_EQ(lower.getTypeCode(), TypeCode::kHypertext);
    ImportFile plain;
    ASSERT_EQ(plain.openFile(dir.write("plain.htx", "TEXTROVA HYPER TEXT\n@a@\n").c_str()), 0);
    EXPECT_STREQ(plain.getTypeName(), "Ansi");
}

// The fixture through ImportFile: every source word comes back in order,
// the links as links with hidden targets, the title as title.
TEST(HtParser, FixtureReadsThroughImportFile)
{
    registerHypertext();
    const Alphabet alphabet;
    ImportFile file;
    ASSERT_EQ(file.openFile(testData("hypertext.htx").c_str()), 0) << file.errorText().c_str();
    EXPECT_STREQ(file.getTypeName(), "Textrova Hypertext");
    EXPECT_EQ(file.getTypeCode(), TypeCode::kHypertext);
    XString title;
    file.getTitle(title);
    EXPECT_STREQ(title.c_str(), "Joseph and His Dreams");
    EXPECT_STREQ(file.fileInfo()->displayName, "Joseph and His Dreams");

    const std::vector<std::string> source = wordrecall::sourceWords(testData("text-cp1252-crlf.source.txt"));
    ASSERT_GT(source.size(), 100u);
    const std::vector<std::string> engine = wordrecall::engineWords(file, alphabet);
    const wordrecall::Recall r = wordrecall::recall(source, engine);
    EXPECT_TRUE(r.complete()) << r.found << " of " << r.total << ", first missing " << r.firstMissing;

    file.rewind();
    std::string all;
    for (const std::string &line : rawLines(file))
        all += line + "|";
    const std::string link(1, static_cast<char>(TextCode::kLink));
    const std::string hidden(1, static_cast<char>(TextCode::kHidden));
    for (const char *expected : {"land of Canaan", "coat of many colours", "Z\xfcrich"})
        EXPECT_NE(all.find(link + expected + link), std::string::npos) << expected << "\n" << all;
    for (const char *expected : {"canaan.htx", "coat.htx {part \\2}", "dreams.htx", "zurich.htx"})
        EXPECT_NE(all.find(hidden + expected + hidden), std::string::npos) << expected << "\n" << all;
    // The link over two lines, the OEM paragraph translated.
    EXPECT_NE(all.find(link + "dreamed a"), std::string::npos);
    EXPECT_NE(all.find("dream" + link + hidden), std::string::npos);
    EXPECT_NE(all.find("caf\xe9"), std::string::npos);
    EXPECT_EQ(all.find(".LinkMark"), std::string::npos);
}

// The most bytes the engine's allocator held at once while it lives, beyond
// what it held when it was made.
size_t gLive = 0;
size_t gPeak = 0;
void *countingAlloc(size_t count, size_t size)
{
    void *block = std::calloc(count, size);
    if (block != nullptr) {
        gLive += malloc_usable_size(block);
        gPeak = std::max(gPeak, gLive);
    }
    return block;
}
void countingFree(void *block)
{
    if (block != nullptr)
        gLive -= std::min(gLive, malloc_usable_size(block));
    std::free(block);
}
struct PeakMeter {
    PeakMeter()
    {
        gLive = 0;
        gPeak = 0;
        SafeNew::setRawAllocator(countingAlloc, countingFree);
    }
    ~PeakMeter() { SafeNew::setRawAllocator(nullptr, nullptr); }
    size_t peak() const { return gPeak; }
};

// Allocations of more than gFailAbove bytes fail.
size_t gFailAbove = 0;
void *failingAlloc(size_t count, size_t size) { return count * size > gFailAbove ? nullptr : std::calloc(count, size); }

// The importer the registry builds for a document (an RTF reader over the
// hypertext viewer's blocks, for a document with the signature).
void *viaRegistry(trvInputSource *source) { return ViewerTable::global().findViewer(source); }

bool readsToAnEnd(const std::string &bytes, int32_t maxLines)
{
    return memorydoc::readToEnd(viaRegistry, bytes, maxLines) == memorydoc::Outcome::kEnded;
}

// Damaged copies of the fixture, a 1 MB line, a 1 MB target left open, a
// 1 MB paragraph of words and 20,000 links each end in a result, with
// memory that does not grow with the input.
TEST(HtParser, DamagedAndLargeDocumentsEndInAResult)
{
    registerHypertext();
    const std::string fixture = readFile(testData("hypertext.htx"));
    ASSERT_GT(fixture.size(), 1000u);
    std::vector<std::string> copies;
    for (damagedcopies::Copy &copy : damagedcopies::of(fixture, 11, 100)) {
        // Each copy keeps the signature, so that the hypertext viewer reads it.
        if (copy.bytes.size() < kSignatureLine.size())
            copy.bytes = kSignatureLine;
        copy.bytes.replace(0, kSignatureLine.size(), kSignatureLine);
        copies.push_back(std::move(copy.bytes));
    }
    for (const std::string &copy : copies)
        EXPECT_TRUE(readsToAnEnd(copy, 4 * static_cast<int32_t>(copy.size()) + 100)) << copy.size();

    std::string links = kSignatureLine;
    for (int i = 0; i < 20000; ++i)
        links += "@link " + std::to_string(i) + "@^t" + std::to_string(i) + ".htx^ " + (i % 10 == 9 ? "\r\n" : "");
    const std::string manyLinks = links;
    const std::string longLine = kSignatureLine + std::string(1 << 20, 'w') + "\r\nend\r\n";
    const std::string longWords = kSignatureLine + [] {
        std::string s;
        for (int i = 0; i < 200000; ++i)
            s += "word ";
        return s;
    }();
    const std::string openTarget = kSignatureLine + "^" + std::string(1 << 20, 'h');
    for (const std::string *big : {&manyLinks, &longLine, &longWords, &openTarget}) {
        PeakMeter meter;
        EXPECT_TRUE(readsToAnEnd(*big, 4 * static_cast<int32_t>(big->size()) + 100)) << big->size();
        // The viewer and the reader hold a few blocks, whatever the size
        // of the document (about 300 KB here).
        EXPECT_LT(meter.peak(), size_t(1) << 20) << big->size();
    }
}

TEST(HtParser, NoMemoryGivesNoViewer)
{
    const std::string bytes = kSignatureLine + ".title T\r\ntext\r\n";
    Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    trvInputSource source = memorydoc::sourceOver(memory);
    for (const size_t limit : {size_t(0), size_t(3000), size_t(31000)}) {
        gFailAbove = limit;
        const int64_t live = SafeNew::counts().liveBlocks;
        SafeNew::setRawAllocator(failingAlloc, nullptr);
        trvViewerHandle handle = makeHtParser(&source);
        SafeNew::setRawAllocator(nullptr, nullptr);
        EXPECT_EQ(handle, nullptr) << limit;
        delete static_cast<HtParser *>(handle);
        EXPECT_EQ(SafeNew::counts().liveBlocks, live) << limit;
    }
}

} // namespace

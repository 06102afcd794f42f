// The "Properties" viewer over the summary streams of the corpus documents
// (against what gsf reported for them) and over made-up streams: one far
// larger than a text block, and bytes that only look like a property set.
#include "import/office/psviewer.h"

#include "import/office/compoundfile.h"
#include "import/importfile.h"
#include "import/office/inputfromcf.h"
#include "import/memorydocument.h"
#include "import/plaintextsetup.h"
#include "import/propertylisting.h"
#include "import/propertysetbytes.h"
#include "import/typecodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void setUp()
{
    // The initialiser of a static local runs only once, so each Opened can call setUp() and only
    // the first call registers the viewers.
    static const bool done = [] {
        registerPlainTextViewers();
        return true;
    }();
    (void)done;
}

// Gives the whole content of the named stream, or an empty string when the entry is missing
// (negative index) or does not open. openEntry is tried only with a valid index.
std::string streamBytes(CompoundFile &file, const char *name)
{
    const int32_t entry = file.findEntry(name);
    InputFromCF stream;
    if (entry < 0 || stream.openEntry(file, entry) != 0)
        return "";
    std::string bytes(static_cast<size_t>(stream.getLength()), '\0');
    if (!bytes.empty())
        stream.read(&bytes[0], static_cast<int32_t>(bytes.size()));
    return bytes;
}

// Opens the bytes as a stream of that name, through the registry.
struct Opened {
    // Declared before file, so it is built first and destroyed last: the source that file reads
    // from is laid over it.
    memorydoc::Memory memory;
    ImportFile file;
    int result;
    Opened(const std::string &bytes, const char *name)
        : memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0}
    {
        // Must come before the open, which picks the viewer from those registered.
        setUp();
        result = file.openInputSource(memorydoc::sourceOver(memory, name));
    }
};

TEST(PSViewer, CorpusSummaryStreamsShowEveryTextProperty)
{
    const char *files[] = {"word97-features.doc", "word97-long.doc", "word97-properties.doc", "word97-template.dot",
                           "gnumeric-biff7.xls",  "gnumeric-dual.xls", "lo-biff8.xls",        "lo-slides.ppt"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        CompoundFile file;
        // A failed ASSERT leaves the whole test, so the remaining documents are not tried; the
        // trace above names the one that failed.
        ASSERT_EQ(file.open(testData(name).c_str()), 0);
        // Gathers both streams of a document, because the expected listing covers them together.
        // Only lines and fields are merged, not numbers and words.
        proplisting::Listing all;
        // The second name is split in two literals because D is a hexadecimal digit and would
        // otherwise be taken into the \x05 escape. S is none, so the first name needs no split.
        for (const char *stream : {"\x05SummaryInformation", "\x05" "DocumentSummaryInformation"}) {
            Opened opened(streamBytes(file, stream), stream);
            ASSERT_EQ(opened.result, 0) << opened.file.errorText().c_str();
            EXPECT_STREQ(opened.file.getTypeName(), "Properties");
            EXPECT_EQ(opened.file.getTypeCode(), TypeCode::kProperties);
            proplisting::Listing got = proplisting::listingOf(opened.file);
            EXPECT_NE(proplisting::packedText(got.lines).find("Document Properties"), std::string::npos);
            all.lines.insert(all.lines.end(), got.lines.begin(), got.lines.end());
            for (auto &f : got.fields)
                all.fields[f.first].insert(all.fields[f.first].end(), f.second.begin(), f.second.end());
        }
        // Cuts at the last dot: word97-long.doc is checked against word97-long.properties.txt.
        const std::string base = std::string(name).substr(0, std::string(name).rfind('.'));
        const auto expected = proplisting::expectedFields(testData(base + ".properties.txt"));
        // expectedFields gives an empty map for a file it cannot read, and expectProperties would
        // then loop over nothing and pass.
        ASSERT_FALSE(expected.empty());
        proplisting::expectProperties(all, expected);
        // Dates and counts are no text properties.
        EXPECT_EQ(all.fields.count("CREATED"), 0u);
        EXPECT_EQ(all.fields.count("LAST_SAVED"), 0u);
    }
}

TEST(PSViewer, StreamOfAnySizeIsReadWholeOverManyBlocks)
{
    using namespace propsetbytes;
    // 900 distinct words, w1000 to w1899, each with a blank: 5,400 bytes, so a lost or repeated
    // piece shows in the comparison.
    std::string title;
    for (int i = 0; i < 900; ++i)
        title += "w" + std::to_string(1000 + i) + " ";
    // A preview picture after the text makes the stream hundreds of KB.
    const Prop picture{17, u32(0x47) + u32(300000) + std::string(300000, '\x55')};
    const std::string bytes =
        propertySet({{kSummaryId, section({codePage(1252), text(2, title), text(4, "Author tail"), picture})}});
    ASSERT_GT(bytes.size(), 300000u);
    Opened opened(bytes, "\x05SummaryInformation");
    ASSERT_EQ(opened.result, 0);
    const proplisting::Listing got = proplisting::listingOf(opened.file);
    proplisting::expectProperties(got, {{"Title", title}, {"Author", "Author tail"}});
    EXPECT_EQ(got.fields.count("THUMBNAIL"), 0u);

    // The RTF is many blocks of the record's 2,048 bytes.
    memorydoc::Memory memory{reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int32_t>(bytes.size()), 0};
    // Built directly instead of through the registry, so that the test sees the single blocks and
    // their bookmarks.
    PSViewer viewer(memorydoc::sourceOver(memory, "\x05SummaryInformation"));
    std::vector<char> buffer(2048);
    ViewerTextBlock block;
    block.buffer = buffer.data();
    block.bufferSize = 2048;
    std::string delivered;
    int blocks = 0;
    // An empty block marks the end; the limit of 1000 stops the loop if that block never comes.
    for (viewer.readTextBlock(block); block.length > 0 && blocks < 1000; viewer.readTextBlock(block)) {
        // Copies: the packed record's fields are not aligned for references.
        const uint32_t length = block.length;
        const uint32_t position = block.bookMark.position;
        // One byte of the 2,048 is kept for the closing zero checked next.
        ASSERT_LE(length, 2047u);
        EXPECT_EQ(block.buffer[length], '\0');
        // A block's bookmark is the offset of its first byte in the whole text: 0 for the first,
        // then the sum of the lengths before it.
        EXPECT_EQ(position, delivered.size());
        delivered.append(block.buffer, block.length);
        ++blocks;
    }
    // The title alone needs three blocks, since two hold at most 4,094 of its 5,400 bytes.
    EXPECT_GT(blocks, 2);
    const uint32_t progress = block.progress;
    EXPECT_EQ(progress, 1000u);
    EXPECT_EQ(delivered, std::string(viewer.text().c_str(), static_cast<size_t>(viewer.text().length())));
    ViewerBookMark start;
    viewer.rewind(start);
    viewer.readTextBlock(block);
    EXPECT_EQ(std::string(block.buffer, block.length), delivered.substr(0, block.length));
}

TEST(PSViewer, BytesThatAreNoPropertySetGiveAnEmptyDocument)
{
    // The explicit length 4 keeps the two zero bytes, at which a plain C string would end. The
    // cases are the signature with 100 bytes of filler, and the signature alone.
    for (const std::string &bytes : {std::string("\xFE\xFF\x00\x00", 4) + std::string(100, '\x7F'),
                                    std::string("\xFE\xFF\x00\x00", 4)}) {
        Opened opened(bytes, "\x05SummaryInformation");
        ASSERT_EQ(opened.result, 0);
        // The viewer still takes the stream, so a broken property set opens without error and
        // merely yields no words.
        EXPECT_STREQ(opened.file.getTypeName(), "Properties");
        const proplisting::Listing got = proplisting::listingOf(opened.file);
        EXPECT_TRUE(got.words.empty());
    }
    // Without its signature a stream named so is no business of this viewer.
    Opened plain("Summary of the meeting\n", "summary.txt");
    ASSERT_EQ(plain.result, 0);
    EXPECT_STRNE(plain.file.getTypeName(), "Properties");
    // A handle that points to some other object must be turned down with null.
    EXPECT_EQ(PSViewer::fromHandle(&plain), nullptr);
}

}  // namespace

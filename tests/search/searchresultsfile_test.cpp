// Results files: the header's two byte forms checked against offsets
// written out by hand, what an open accepts and refuses, the property
// answers, and reading records and damaged files.
#include "search/searchresultsfile.h"

#include "io/iotestdir.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "search/resultstestfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The record file puts the user area behind its 54 fixed bytes and one
// 32-byte descriptor per field; results records have 16 fields.
constexpr size_t kUserAreaAt = 54 + 32 * 16;

// Writes value low byte first, so 0xDDEE031E lands as 1E 03 EE DD whatever the byte order of the
// test machine. There is no bounds check: at + 3 must lie inside bytes.
void put32(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Cycles a to z for 300 characters, more than the 256-byte request field holds, so a header made
// from it shows where the text is cut.
std::string request300()
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

class ResultsFileTest : public ::testing::Test {
protected:
    // dir must stay declared before path, because path's initialiser calls dir.file() and members
    // are built in declaration order.
    IoTestDir dir;
    std::string path = dir.file("SRCH1.SRS");
};

// Writes a header through create, setTotals and close, then compares the raw bytes with a
// hand-built image. After that it reopens the file and compares the property block with a second
// image, so a shifted field shows up in either form.
TEST_F(ResultsFileTest, StoredHeaderAndPropertyBlockHoldEveryFieldAtItsOffset)
{
    const std::string request = request300();
    {
        SearchResultsFile file;
        ASSERT_EQ(file.create(path.c_str()), 0);
        file.setTotals(request.c_str(), 1234, 56, 900, 12);
        // The top bit is set, so a reader that took the field as a signed 32-bit number would get
        // a negative time.
        file.header().searchTime = 0xF0000001u;    // beyond 2038
        ASSERT_EQ(file.close(), 0);
    }
    // The stored form is 798 bytes: a tag at 0, the request from 4, the numbers from 770 and the
    // closing tag at 794. The last argument of setTotals, 12, is stored ahead of the 1234, 56 and
    // 900 that precede it in the call.
    std::vector<uint8_t> stored(798, 0);
    put32(stored, 0, 0xDDEE031Eu);
    // 255 of the 300 characters are expected. Byte 259 stays zero as the terminator that fills the
    // 256-byte field.
    std::memcpy(&stored[4], request.data(), 255);
    put32(stored, 770, 12);
    put32(stored, 774, 1234);
    put32(stored, 778, 56);
    put32(stored, 782, 900);
    put32(stored, 786, 0xF0000001u);
    put32(stored, 794, 0xDDEE031Eu);

    const std::string bytes = dir.read("SRCH1.SRS");
    // The iterator ranges below reach into the user area, which starts at 54 + 512 = 566, so a
    // shorter file has to stop the test here.
    ASSERT_GE(bytes.size(), kUserAreaAt + 1024);
    // The explicit length 14 takes in the zero byte after the 13 letters, so the terminator in the
    // file is checked too.
    EXPECT_EQ(bytes.compare(10, 14, std::string("SearchResults\0", 14)), 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + kUserAreaAt, bytes.begin() + kUserAreaAt + 798), stored);
    // The rest of the user area stays zero.
    EXPECT_EQ(bytes.substr(kUserAreaAt + 798, 1024 - 798), std::string(1024 - 798, '\0'));

    // The property form keeps the request at 4, but what follows the gap after it sits six bytes
    // later: the numbers start at 776 instead of 770, and the block is 804 bytes instead of 798.
    std::vector<uint8_t> block(804, 0);
    put32(block, 0, 0xDDEE031Eu);
    std::memcpy(&block[4], request.data(), 255);
    put32(block, 776, 12);
    put32(block, 780, 1234);
    put32(block, 784, 56);
    put32(block, 788, 900);
    put32(block, 792, 0xF0000001u);
    put32(block, 800, 0xDDEE031Eu);

    SearchResultsFile file;
    ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
    // Filled with 0xAA so that a byte the call leaves unwritten differs from the expected zero.
    // The call is given size 0 and still fills the whole block, so the caller has to provide 804
    // bytes.
    std::vector<uint8_t> got(804, 0xAA);
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropHeader, got.data(), 0), 0);
    EXPECT_EQ(got, block);
    EXPECT_EQ(file.header().searchTime, 0xF0000001u);
    char text[300];
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRequest, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), request.substr(0, 255));
}

TEST_F(ResultsFileTest, NewEmptyFileHasTagsOnlyAndNoFirstRecord)
{
    {
        SearchResultsFile file;
        ASSERT_EQ(file.create(path.c_str()), 0);
        ASSERT_EQ(file.close(), 0);
    }
    const std::string bytes = dir.read("SRCH1.SRS");
    ASSERT_GE(bytes.size(), kUserAreaAt + 1024);
    std::string expected(1024, '\0');
    // The tag 0xDDEE031E as it lies in the file, low byte first. It goes in at 0 and 794, and the
    // other bytes of the 1024 must be zero.
    const std::string tag("\x1E\x03\xEE\xDD", 4);
    expected.replace(0, 4, tag);
    expected.replace(794, 4, tag);
    EXPECT_EQ(bytes.substr(kUserAreaAt, 1024), expected);

    SearchResultsFile file;
    ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
    EXPECT_EQ(file.header().fileCount, 0);
    EXPECT_EQ(file.header().hitCount, 0);
    EXPECT_EQ(file.header().maxScore, 0);
    EXPECT_EQ(file.header().minScore, 0);
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRecordCount, nullptr, 0), 0);
    // With no record to stand on, first() answers -1, and next() after that failed first() does
    // the same.
    EXPECT_EQ(file.first(), -1);
    EXPECT_EQ(file.next(), -1);
}

TEST_F(ResultsFileTest, FileOfAnotherTypeOrWithOneBadTagIsRefused)
{
    ASSERT_TRUE(writeResultsFile(path, {{"/d/a.txt", "a.txt", 5, {3}}}));
    const std::string good = dir.read("SRCH1.SRS");
    // Each case spoils one byte of a good file: the first letter of the type name, the lowest byte
    // of the opening tag, or the highest byte of the closing tag (794 + 3 = 797).
    struct Case {
        const char *what;
        size_t at;
        char byte;
    } cases[] = {
        {"type name", 10, 'X'},
        {"tag1", kUserAreaAt + 0, 0x1F},
        {"tag2", kUserAreaAt + 797, 0x00},
    };
    for (const Case &c : cases) {
        std::string bad = good;
        bad[c.at] = c.byte;
        const std::string name = dir.write("bad.srs", bad);
        // The same object is opened twice, so a refused open must also leave it closed and fit for
        // another attempt.
        SearchResultsFile file;
        EXPECT_EQ(file.open(name.c_str(), kModeRead), -1) << c.what;
        EXPECT_FALSE(file.isOpen()) << c.what;
        // Opened for update it is refused as well, and not rewritten.
        EXPECT_EQ(file.open(name.c_str(), kModeReadWrite), -1) << c.what;
        EXPECT_EQ(dir.read("bad.srs"), bad) << c.what;
    }
    SearchResultsFile file;
    EXPECT_EQ(file.open(dir.file("missing.srs").c_str(), kModeRead), -1);
}

TEST_F(ResultsFileTest, UnterminatedRequestIsReadWithinItsField)
{
    ASSERT_TRUE(writeResultsFile(path, {{"/d/a.txt", "a.txt", 5, {3}}}));
    std::string bytes = dir.read("SRCH1.SRS");
    // Overwrites both text fields to their last byte, leaving no terminator. The second one ends
    // at 262 + 508 = 770, right where the numbers begin, so a read without a limit would run into
    // them.
    bytes.replace(kUserAreaAt + 4, 256, std::string(256, 'x'));
    bytes.replace(kUserAreaAt + 262, 508, std::string(508, 'y'));
    dir.write("SRCH1.SRS", bytes);
    SearchResultsFile file;
    ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
    EXPECT_EQ(std::string(file.header().request), std::string(255, 'x'));
    char text[400];
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRequest, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), std::string(255, 'x'));
    uint8_t block[804];
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropHeader, block, 0), 0);
    // 259 is the last byte of the request field and 268 + 507 = 775 the last of the second text
    // field in the property form. Both must come back as terminators although the file holds
    // letters there.
    EXPECT_EQ(block[259], 0);
    EXPECT_EQ(block[268 + 507], 0);
}

TEST_F(ResultsFileTest, RecordsReadBackInOrderWithProperties)
{
    // Two records with scores 5 and 7 and with two and one hits, which gives the header totals
    // checked below: 2 files, 3 hits, best score 7, lowest 5.
    ASSERT_TRUE(writeResultsFile(path, {{"/d/a.txt", "a.txt", 5, {3, 9}}, {"/d/b.txt", "b.txt", 7, {1}}}));
    SearchResultsFile file;
    ASSERT_EQ(file.open(path.c_str(), kModeRead), 0);
    EXPECT_EQ(file.header().fileCount, 2);
    EXPECT_EQ(file.header().hitCount, 3);
    EXPECT_EQ(file.header().maxScore, 7);
    EXPECT_EQ(file.header().minScore, 5);
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRecordCount, nullptr, 0), 2);
    ASSERT_EQ(file.first(), 0);
    EXPECT_STREQ(file.item().FileName.c_str(), "/d/a.txt");
    EXPECT_EQ(file.item().Score, 5);
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRecordNumber, nullptr, 0), 0);
    // Taken while the first record is current, before next() moves on. The lookups by offset below
    // depend on it.
    const int32_t firstOffset = file.getRecordOffset();
    ASSERT_EQ(file.next(), 0);
    EXPECT_STREQ(file.item().FileName.c_str(), "/d/b.txt");
    EXPECT_EQ(file.item().hits().getFirstForward(), 1);
    EXPECT_EQ(file.next(), -1);

    // For kPropRecordAt the last argument is the record's offset and not a buffer size. The lookup
    // works even after next() has run off the end.
    RetrDocInfo doc;
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRecordAt, &doc, firstOffset), 0);
    EXPECT_STREQ(doc.FileName.c_str(), "/d/a.txt");
    EXPECT_EQ(doc.HitCount, 2);
    // Offsets that hold no record: inside the header, past the end, inside
    // a record's frame, and a null buffer.
    for (const int32_t offset : {0, 100, firstOffset + 3, 1 << 30, -8})
        EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRecordAt, &doc, offset), -1) << offset;
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropRecordAt, nullptr, firstOffset), -1);

    char text[64];
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropFileName, text, sizeof text), 0);
    // The 64-byte buffer leaves room for 63 characters and the terminator, so a longer temporary
    // path is compared cut.
    EXPECT_EQ(std::string(text), path.substr(0, 63));
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropFileLength, nullptr, 0),
              static_cast<int32_t>(dir.read("SRCH1.SRS").size()));
    EXPECT_GE(file.getProperty(SearchResultsFile::kPropReadPosition, nullptr, 0), 0);
    DateTime when;
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropFileDate, &when, 0), 0);
    EXPECT_GE(when.year, 2020);
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropKind, text, sizeof text), 0);
    EXPECT_STREQ(text, "Search Results");
    file.header().isReport = 1;
    // Size 7 holds the six letters of "Search" and the terminator, which checks that the kind text
    // is cut to the buffer and still ended.
    EXPECT_EQ(file.getProperty(SearchResultsFile::kPropKind, text, 7), 0);
    EXPECT_STREQ(text, "Search");
    for (const int32_t code : {2, 9, 12, -1})
        EXPECT_EQ(file.getProperty(code, text, sizeof text), -1) << code;
}

TEST_F(ResultsFileTest, AttachReadsTheHeaderOfAnOpenFile)
{
    ASSERT_TRUE(writeResultsFile(path, {{"/d/a.txt", "a.txt", 5, {3}}}, "gamma"));
    // The test owns io, and file only attaches to it. io therefore has to outlive the attachment,
    // and file is closed first.
    IOFile io;
    ASSERT_EQ(io.open(path.c_str(), kModeRead), 0);
    SearchResultsFile file;
    ASSERT_EQ(file.attach(&io), 0);
    EXPECT_STREQ(file.header().request, "gamma");
    ASSERT_EQ(file.first(), 0);
    EXPECT_STREQ(file.item().ShortName.c_str(), "a.txt");
    file.close();
    io.close();
}

}  // namespace

// The block cache over files: writes through a 512-byte buffer, reads and
// seeks across blocks, CR LF output, setting the length, shared Files, and
// the error paths of a failed block write.
#include "io/iofile.h"

#include "fakehost.h"
#include "io/filelog.h"
#include "io/iotestdir.h"
#include "platform/win32error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs IOFile over real files and checks both the results of its calls and the bytes found on
// disk. The fixture silences the log and gathers error texts in this list, which lives outside the
// fixture and is therefore emptied before a test starts. Written bytes wait in a block buffer
// until the position leaves the block or the file is flushed or closed, so the tests close a file
// before they compare its content. Where IOFile would ask or tell the user something, a FakeHost
// created beforehand gives the queued answers and keeps the messages.
std::vector<std::string> errors;
void quiet(const char *) {}
void recordError(const char *text) { errors.emplace_back(text); }

class IOFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFileLogSink(quiet);
        setFileErrorSink(recordError);
        errors.clear();
    }
    IoTestDir dir_;
};

std::string numbered(int n)
{
    std::string bytes(static_cast<std::size_t>(n), '\0');
    for (int i = 0; i < n; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 13 + 1);
    return bytes;
}

TEST_F(IOFileTest, WritesLeaveExactlyTheBytesWritten)
{
    const std::string bytes = numbered(1000);
    IOFile file;
    ASSERT_EQ(file.open(dir_.file("w").c_str(), kModeCreateExclusive), 0);
    ASSERT_EQ(file.write(bytes.data(), 1000), 0);
    EXPECT_EQ(file.position(), 1000);
    // The length has to include the 488 bytes of the current block, even while only the buffer
    // holds them.
    EXPECT_EQ(file.getLength(), 1000);
    EXPECT_EQ(file.getBufferPos(), 488);  // block 512-1023 is current
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("w"), bytes);
}

TEST_F(IOFileTest, WritesOfEverySizeAtEveryOffset)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::string expected = numbered(static_cast<int>(random() % 3000));
        dir_.write("r", expected);
        IOFile file;
        ASSERT_EQ(file.open(dir_.file("r").c_str(), kModeReadWrite), 0);
        // The file stays open for all ten writes, so later ones come back to blocks that earlier
        // ones changed, and a block dropped without being written shows in the comparison after
        // close.
        for (int step = 0; step < 10; ++step) {
            // Up to 599 bytes past the end, so that some writes leave a gap.
            const int32_t at = static_cast<int32_t>(random() % (expected.size() + 600));
            std::string piece(random() % 1500, '\0');
            for (char &c : piece)
                c = static_cast<char>(random());
            // The model of what the file must hold: a gap reads as zeros. With 1000 bytes and a
            // piece of 100 at 1200, expected grows to 1200 with zeros here and to 1300 below.
            if (at > static_cast<int32_t>(expected.size()))
                expected.resize(static_cast<std::size_t>(at), '\0');
            if (at + piece.size() > expected.size())
                expected.resize(at + piece.size());
            expected.replace(static_cast<std::size_t>(at), piece.size(), piece);
            ASSERT_EQ(file.writeAt(at, piece.data(), static_cast<int32_t>(piece.size())), 0);
        }
        ASSERT_EQ(file.close(), 0);
        ASSERT_EQ(dir_.read("r"), expected) << "round " << round;
    }
}

TEST_F(IOFileTest, ReadsAcrossBlocksAndSeeks)
{
    const std::string bytes = numbered(1000);
    IOFile file;
    ASSERT_EQ(file.open(dir_.write("data", bytes).c_str(), kModeRead), 0);
    ASSERT_EQ(file.seek(700), 0);
    EXPECT_EQ(file.getc(), static_cast<unsigned char>(bytes[700]));
    // getc moved on to 701, and getPrev both returns byte 700 and steps back to it. In the plain
    // InputBuffer the position stays where it was.
    EXPECT_EQ(file.getPrev(), static_cast<unsigned char>(bytes[700]));
    EXPECT_EQ(file.position(), 700);
    ASSERT_EQ(file.seek(500), 0);
    std::vector<char> out(600, 'x');
    // The read crosses the block boundary at 512 and ends at 1000: 500 real bytes, then 100 zeros.
    EXPECT_EQ(file.read(out.data(), 600), 500);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 500, 500), 0);
    EXPECT_EQ(std::count(out.begin() + 500, out.end(), 0), 100);
    EXPECT_TRUE(file.atEnd());
    ASSERT_EQ(file.seek(10), 0);  // backward: the file can always go back
    EXPECT_FALSE(file.atEnd());
    EXPECT_EQ(file.getc(), static_cast<unsigned char>(bytes[10]));
    ASSERT_EQ(file.seek(514), 0);
    // Takes the two bytes before position 514, low byte first, and leaves the position in front of
    // them, exactly on a block's first byte.
    EXPECT_EQ(file.readShortBackwards(),
              static_cast<int16_t>(static_cast<unsigned char>(bytes[512]) |
                                   (static_cast<unsigned char>(bytes[513]) << 8)));
    EXPECT_EQ(file.position(), 512);
    EXPECT_EQ(file.seek(-1), -1);
    // The list was empty at the start, so this also shows that none of the reads and seeks above
    // reported an error.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(IOFileTest, PrintfAndLinesWriteCrLf)
{
    IOFile file;
    ASSERT_EQ(file.open(dir_.file("t").c_str(), kModeCreateTruncate), 0);
    ASSERT_EQ(file.printf("a\nb"), 0);
    // Only line feeds in the format become CR LF; the one inside the %s argument is written as it
    // is.
    ASSERT_EQ(file.printf(" %d=%s\n", 42, "x\ny"), 0);
    ASSERT_EQ(file.writeLine("line"), 0);
    ASSERT_EQ(file.writeString("end"), 0);
    // Numbers go out low byte first: 0x4241 gives "AB" and 0x46454443 gives "CDEF".
    ASSERT_EQ(file.writeShort(0x4241), 0);
    ASSERT_EQ(file.writeLong(0x46454443), 0);
    ASSERT_EQ(file.putc('!'), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("t"), "a\r\nb 42=x\ny\r\nline\r\nendABCDEF!");

    IOFile reader;
    ASSERT_EQ(reader.open(dir_.file("t").c_str(), kModeRead), 0);
    XString line;
    // "a" and its CR LF make 3 bytes; the line end is counted but not stored.
    EXPECT_EQ(reader.readLine(line), 3);
    EXPECT_STREQ(line.c_str(), "a");
}

TEST_F(IOFileTest, SetLength)
{
    const std::string bytes = numbered(1536);
    IOFile file;
    ASSERT_EQ(file.open(dir_.write("l", bytes).c_str(), kModeReadWrite), 0);
    ASSERT_EQ(file.seek(1200), 0);
    // The position of 1200 lies behind the new end and must come back to 0. The cached block has
    // to be forgotten too, or close could write it into the emptied file.
    file.setLength(0);
    EXPECT_EQ(file.getLength(), 0);
    EXPECT_EQ(file.position(), 0);
    EXPECT_EQ(file.getc(), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("l"), "");

    ASSERT_EQ(file.open(dir_.write("l", bytes).c_str(), kModeReadWrite), 0);
    ASSERT_EQ(file.seek(700), 0);
    file.truncate();
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("l"), bytes.substr(0, 700));

    // Cutting the file at the position leaves the position at the new end:
    // a second cut takes nothing more, and writing goes on behind the last
    // byte kept, inside a block and at a block's boundary.
    for (const int32_t cut : {700, 512, 1}) {
        ASSERT_EQ(file.open(dir_.write("l", bytes).c_str(), kModeReadWrite), 0);
        ASSERT_EQ(file.seek(cut), 0);
        file.truncate();
        EXPECT_EQ(file.position(), cut);
        file.truncate();
        EXPECT_EQ(file.getLength(), cut);
        ASSERT_EQ(file.write("xyz", 3), 0);
        ASSERT_EQ(file.close(), 0);
        EXPECT_EQ(dir_.read("l"), bytes.substr(0, static_cast<size_t>(cut)) + "xyz") << cut;
    }
}

TEST_F(IOFileTest, SecondOpenKeepsTheFirstFile)
{
    IOFile file;
    ASSERT_EQ(file.open(dir_.file("a").c_str(), kModeCreateExclusive), 0);
    ASSERT_EQ(file.write("pending", 7), 0);
    // An object that has a file refuses another one before touching its state; otherwise the 7
    // bytes still in the buffer would be lost or end up in the wrong file.
    EXPECT_EQ(file.open(dir_.file("b").c_str(), kModeCreateExclusive), -1);
    EXPECT_EQ(file.position(), 7);
    EXPECT_TRUE(file.isModified());
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("a"), "pending");
}

TEST_F(IOFileTest, SharedFileKeepsItsOwnPositions)
{
    const std::string bytes = numbered(2000);
    IOFile first;
    ASSERT_EQ(first.open(dir_.write("s", bytes).c_str(), kModeRead), 0);
    IOFile second;
    // Both objects now use one File, but each has its own buffer and position, so the seek to 1500
    // does not disturb the first reader.
    ASSERT_EQ(second.attach(first.file()), 0);
    // Refused because a file is already attached, and the count must stay at 2, or the closes
    // below would not balance.
    EXPECT_EQ(second.attach(first.file()), -1);
    EXPECT_EQ(first.file()->openCount(), 2);
    ASSERT_EQ(second.seek(1500), 0);
    EXPECT_EQ(first.getc(), static_cast<unsigned char>(bytes[0]));
    EXPECT_EQ(second.getc(), static_cast<unsigned char>(bytes[1500]));
    // Gives up one of the two uses; the File stays open until the second is closed.
    first.close();
    EXPECT_EQ(second.getc(), static_cast<unsigned char>(bytes[1501]));
    second.close();

    IOFile none;
    EXPECT_EQ(none.attach(nullptr), -1);
    EXPECT_EQ(none.save(), -1);
    EXPECT_EQ(none.getFileError(), -1);
}

TEST_F(IOFileTest, AFailedBlockWriteIsReportedAsAFailure)
{
    FakeHost host;
    IOFile file;
    // /dev/full can be opened, but writes to it fail for lack of space, which gives a full disk
    // without filling one.
    ASSERT_EQ(file.open("/dev/full", kModeReadWrite), 0);
    const std::string bytes = numbered(600);
    // The first block goes to the device when the write moves past it.
    EXPECT_EQ(file.write(bytes.data(), 600), -1);
    // The system's error arrives as the Win32 code, which callers compare with.
    EXPECT_EQ(file.getFileError(), static_cast<int32_t>(kWin32DiskFull));
    EXPECT_TRUE(file.writeFailed());
    // The failure is remembered, so a caller that looks only at the result of close still learns
    // of it.
    EXPECT_EQ(file.close(), -1);
    ASSERT_FALSE(errors.empty());
    bool sawFlush = false, sawSpace = false;
    for (const std::string &e : errors)
        sawFlush |= e.find("ERROR IOBuffer::flush failed.  name= /dev/full") != std::string::npos;
    for (const FakeHost::Message &m : host.messages())
        sawSpace |= m.text().find("Not enough space on drive /:") != std::string::npos;
    EXPECT_TRUE(sawFlush);
    EXPECT_TRUE(sawSpace);

    IOFile small;
    ASSERT_EQ(small.open("/dev/full", kModeReadWrite), 0);
    // A result of 0 means only that the buffer took the bytes. The device refuses them at the
    // flush, so flush and close have to be checked as well.
    EXPECT_EQ(small.write("abc", 3), 0);  // still in the buffer
    EXPECT_EQ(small.flush(), -1);
    EXPECT_EQ(small.close(), -1);
}

TEST_F(IOFileTest, CreateAsksBeforeReplacingOrAppending)
{
    FakeHost host;
    IOFile file;
    ASSERT_EQ(file.create(dir_.file("new").c_str(), false), 0);
    EXPECT_TRUE(host.messages().empty());
    file.writeString("first");
    ASSERT_EQ(file.close(), 0);

    // Answers are queued before the call, because create asks its questions while it runs.
    host.answer(0);  // do not overwrite
    EXPECT_EQ(file.create(dir_.file("new").c_str(), false), -1);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_NE(host.last().text().find("Overwrite existing file"), std::string::npos);
    EXPECT_EQ(dir_.read("new"), "first");

    host.answer(1);  // append
    ASSERT_EQ(file.create(dir_.file("new").c_str(), true), 0);
    EXPECT_NE(host.last().text().find("Append to existing file"), std::string::npos);
    file.writeString("+more");
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("new"), "first+more");

    // With true, create first offers to append and, when that is declined, asks about overwriting,
    // so two answers are queued in that order.
    host.answer(0);  // not append...
    host.answer(1);  // ...but overwrite
    ASSERT_EQ(file.create(dir_.file("new").c_str(), true), 0);
    file.writeString("new");
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("new"), "new");

    // Forgets the earlier questions, so the count below covers the failed create alone.
    host.clear();
    EXPECT_EQ(file.create(dir_.file("no/such/file").c_str(), false), -1);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_NE(host.last().text().find("Unable to write file"), std::string::npos);
}

TEST_F(IOFileTest, CopyAndAppend)
{
    const std::string bytes = numbered(1700);
    IOFile input;
    ASSERT_EQ(input.open(dir_.write("in", bytes).c_str(), kModeRead), 0);
    IOFile output;
    ASSERT_EQ(output.open(dir_.file("out").c_str(), kModeCreateExclusive), 0);
    ASSERT_EQ(output.copyBlock(input, 600, false, "in"), 0);
    // With true the bytes are consumed but not written: the input moves from 600 to 700 and the
    // output stays at 600.
    ASSERT_EQ(output.copyBlock(input, 100, true, "in"), 0);
    // Copies from the input's current position, not from its start: the last 1000 bytes.
    ASSERT_EQ(output.appendAll(input), 0);
    ASSERT_EQ(output.close(), 0);
    EXPECT_EQ(dir_.read("out"), bytes.substr(0, 600) + bytes.substr(700));
}

TEST_F(IOFileTest, StaticFileUsesItsOwnBufferAndFile)
{
    const std::string bytes = numbered(3000);
    IOFile_Static file;
    ASSERT_EQ(file.open(dir_.file("st").c_str(), kModeCreateExclusive), 0);
    EXPECT_EQ(file.bufferSize(), 1024);
    // Two full blocks of 1024 and 952 bytes more, so the last part still needs the flush.
    ASSERT_EQ(file.write(bytes.data(), 3000), 0);
    ASSERT_EQ(file.flush(), 0);
    ASSERT_EQ(file.save(), 0);
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(dir_.read("st"), bytes);
    // The same object is opened again after close, so its fixed buffer must not carry anything
    // over from the writing.
    ASSERT_EQ(file.open(dir_.file("st").c_str(), kModeRead), 0);
    ASSERT_EQ(file.seek(2999), 0);
    EXPECT_EQ(file.getc(), static_cast<unsigned char>(bytes[2999]));
}

}  // namespace

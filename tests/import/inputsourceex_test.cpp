/*
 * Exercises a document source and the readers stacked on it. InputSourceEx opens memory or a file
 * and hands out a trvInputSource record, whose seek and read callbacks find their source through
 * userData. BufferedISource and InputFromISource then read through such a record alone, without
 * knowing what lies behind it. The source must therefore stay open while a record or reader is
 * used.
 */
#include "import/inputsourceex.h"

#include "import/bufferedisource.h"
#include "import/inputfromisource.h"
#include "importtesthelpers.h"
#include "platform/win32error.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(InputSourceEx, MemorySourceFillsTheRestWithZeros)
{
    InputSourceEx source;
    ASSERT_EQ(0, source.openMemory(30, "mem"));
    std::memset(source.memoryData(), 'x', 30);
    trvInputSource *record = source.getSource();
    EXPECT_EQ(30, record->size);
    uint8_t buffer[100];
    // The buffer starts with a pattern other than zero, so the zeros after byte 30 can only have
    // been written by read.
    std::memset(buffer, 0x55, sizeof buffer);
    ASSERT_EQ(0, record->seek(record->userData, 0));
    EXPECT_EQ(30, record->read(record->userData, buffer, 100));
    EXPECT_EQ('x', buffer[29]);
    for (int i = 30; i < 100; ++i)
        ASSERT_EQ(0, buffer[i]);
    EXPECT_EQ(1, source.isOpen());
    EXPECT_EQ(0, source.isFileBacked());
    EXPECT_EQ(-1, source.makeFileBacked());
}

TEST(InputSourceEx, RefusesPositionsOutsideTheDocument)
{
    InputSourceEx source;
    ASSERT_EQ(0, source.openMemory(10));
    trvInputSource *record = source.getSource();
    ASSERT_EQ(0, record->seek(record->userData, 4));
    // Both refused seeks must leave the position at 4, which is why the next read gives 10 - 4 = 6
    // bytes. Position 10, the size itself, is allowed and reads nothing.
    EXPECT_EQ(-1, record->seek(record->userData, -1));
    EXPECT_EQ(-1, record->seek(record->userData, 11));
    EXPECT_EQ(4, source.tell());
    uint8_t buffer[8];
    EXPECT_EQ(6, record->read(record->userData, buffer, 8));
    EXPECT_EQ(0, record->seek(record->userData, 10));
    EXPECT_EQ(0, record->read(record->userData, buffer, 8));
}

TEST(InputSourceEx, ForeignUserDataIsIgnored)
{
    InputSourceEx source;
    ASSERT_EQ(0, source.openMemory(10));
    trvInputSource record = *source.getSource();
    int notASource[64] = {0};
    record.userData = notASource;
    uint8_t buffer[4];
    EXPECT_EQ(-1, record.seek(record.userData, 2));
    EXPECT_EQ(0, record.read(record.userData, buffer, 4));
    EXPECT_EQ(nullptr, InputSourceEx::fromRecord(&record));
    EXPECT_EQ(&source, InputSourceEx::fromRecord(source.getSource()));
    trvInputSource closed;
    {
        InputSourceEx gone;
        closed = *gone.getSource();
    }
    EXPECT_EQ(0, closed.read(closed.userData, buffer, 4));
}

TEST(InputSourceEx, FilesAndMissingFiles)
{
    IoTestDir dir;
    const std::string path = dir.write("doc.txt", "hello world");
    InputSourceEx source;
    ASSERT_EQ(0, source.open(path.c_str()));
    EXPECT_EQ(11, source.getSize());
    EXPECT_STREQ(path.c_str(), source.getName());
    EXPECT_EQ(1, source.isFileBacked());
    EXPECT_NE(0, source.getModified().year);
    trvInputSource *record = source.getSource();
    char buffer[6] = {0};
    record->seek(record->userData, 6);
    EXPECT_EQ(5, record->read(record->userData, buffer, 5));
    EXPECT_STREQ("world", buffer);
    EXPECT_EQ(0, source.releaseFile());
    EXPECT_EQ(0, source.retakeFile());
    source.close();
    // The record stays reachable after close, but reading through it now fails with -1 rather than
    // the 0 that means no more data.
    EXPECT_EQ(-1, record->read(record->userData, buffer, 5));

    InputSourceEx missing;
    EXPECT_EQ(-1, missing.open(dir.file("missing.txt").c_str()));
    EXPECT_FALSE(missing.errorText().isBlank());
    char expected[256];
    // The expected text is made by the same function for the file-not-found code, so the test does
    // not depend on its wording.
    win32ErrorText(kWin32FileNotFound, expected, sizeof expected);
    EXPECT_STREQ(expected, missing.errorText().c_str());
}

TEST(BufferedISource, ReadsThroughTheRecordAndStopsAtTheEnd)
{
    InputSourceEx source;
    ASSERT_EQ(0, source.openMemory(100));
    for (int i = 0; i < 100; ++i)
        source.memoryData()[i] = static_cast<uint8_t>('A' + i % 26);
    BufferedISource buffer(*source.getSource(), 16);
    EXPECT_EQ('A', buffer.getc());
    EXPECT_EQ(1, buffer.tell());
    // One byte was taken by getc, so 99 of the 100 remain; the read has to cross several refills
    // of the 16-byte buffer.
    uint8_t rest[99];
    EXPECT_EQ(99, buffer.read(rest, 99));
    // Asking twice shows that the end is a lasting state, which the seek to 50 below then clears.
    EXPECT_EQ(-1, buffer.refill());
    EXPECT_EQ(-1, buffer.refill());
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(0, buffer.seek(50));
    EXPECT_EQ('A' + 50 % 26, buffer.getc());
    EXPECT_EQ(-1, buffer.seek(-3));
    EXPECT_EQ(-1, buffer.seek(101));
    EXPECT_EQ(0, buffer.rewind());
    EXPECT_EQ('A', buffer.getc());
}

TEST(IsInputFile, OpensNamedFiles)
{
    IoTestDir dir;
    IsInputFile file;
    ASSERT_EQ(0, file.open(dir.write("a.txt", "line one\nline two\n").c_str()));
    XString line;
    file.readLine(line);
    EXPECT_STREQ("line one", line.c_str());
    EXPECT_EQ(-1, file.open(dir.file("none").c_str()));
}

TEST(InputFromISource, ReadsTheRecordAsABuffer)
{
    InputSourceEx source;
    ASSERT_EQ(0, source.openMemory(2000, "doc"));
    // The pattern repeats every 251 bytes, which no power-of-two buffer size divides evenly, so a
    // wrong block would show. Position 1500 holds 1500 - 5 * 251 = 245.
    for (int i = 0; i < 2000; ++i)
        source.memoryData()[i] = static_cast<uint8_t>(i % 251);
    InputFromISource input(*source.getSource());
    EXPECT_EQ(2000, input.getLength());
    EXPECT_EQ(0, input.seek(1500));
    EXPECT_EQ(1500 % 251, input.getc());
    EXPECT_EQ(0, input.seek(3));
    EXPECT_EQ(3, input.getc());
    EXPECT_STREQ("doc", input.getName());
    // This reader is bound to its record and only reads, so opening by name and writing are both
    // refused.
    EXPECT_EQ(-1, input.open("x", 1));
    EXPECT_EQ(-1, input.writeBlock(0, 1));
    uint8_t tail[10];
    input.seek(1995);
    // Only 2000 - 1995 = 5 bytes are left, and a short read also sets the end state.
    EXPECT_EQ(5, input.read(tail, 10));
    EXPECT_TRUE(input.atEnd());
}

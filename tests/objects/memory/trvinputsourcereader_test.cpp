/*
 * Drives the source reader over an in-memory document whose seek and read callbacks record what
 * they are asked. Each test builds a source from that document, hands it to a reader, and compares
 * the reader's answers with the document's own record. Covered are the limits on reads, the
 * refusal of sources whose callbacks cannot be called, and the file information derived from a
 * source.
 */
#include "objects/memory/trvinputsourcereader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Packed record fields may sit at any address: compare copies of them.
template <typename T> T v(T value) { return value; }

struct FakeDocument {
    std::string bytes;
    int32_t position = 0;
    std::vector<int32_t> asked; // counts handed to the read callback
    int32_t claim = -1;         // when >= 0, the read callback answers this
};

int32_t fakeSeek(void *data, int32_t position)
{
    static_cast<FakeDocument *>(data)->position = position;
    return 0;
}

int32_t fakeRead(void *data, void *buffer, int32_t count)
{
    FakeDocument *doc = static_cast<FakeDocument *>(data);
    doc->asked.push_back(count);
    // What remains after the current position caps the copy, so this callback relies on the
    // position lying within the bytes.
    const int32_t left = static_cast<int32_t>(doc->bytes.size()) - doc->position;
    const int32_t n = count < left ? count : left;
    std::memcpy(buffer, doc->bytes.data() + doc->position, static_cast<std::size_t>(n));
    return doc->claim >= 0 ? doc->claim : n;
}

trvInputSource makeSource(FakeDocument &doc, const char *name)
{
    trvInputSource source;
    source.name = name;
    source.size = static_cast<int32_t>(doc.bytes.size());
    source.modified.year = 1999;
    source.created.year = 1998;
    // The callbacks get the document back through this pointer, so it has to outlive the source
    // and any reader using it.
    source.userData = &doc;
    source.seek = fakeSeek;
    source.read = fakeRead;
    return source;
}

} // namespace

TEST(TrvInputSourceReader, ReadsAreCutToTheSize)
{
    FakeDocument doc;
    doc.bytes.assign(1000, 'a');
    trvInputSourceReader reader(makeSource(doc, "doc.txt"));
    char buffer[100];
    reader.seek(950);
    EXPECT_EQ(doc.position, 950);
    EXPECT_EQ(reader.read(buffer, 100), 50);
    ASSERT_EQ(doc.asked.size(), 1u);
    // From position 950 of 1000 only 50 bytes remain, and the reader lowers the request before the
    // callback sees it.
    EXPECT_EQ(doc.asked[0], 50);
    // A read does not move the reader's position; a caller going through a source must seek
    // between reads.
    EXPECT_EQ(reader.tell(), 950);
    reader.seek(1000);
    EXPECT_EQ(reader.read(buffer, 100), 0);
    // At the end of the document the reader answers 0 by itself, so the count of callback calls
    // stays at one.
    EXPECT_EQ(doc.asked.size(), 1u);
    // A source that claims more than it was asked for is held to the count.
    doc.claim = 5000;
    reader.seek(0);
    EXPECT_EQ(reader.read(buffer, 10), 10);
}

TEST(TrvInputSourceReader, InvalidSourceIsCleared)
{
    FakeDocument doc;
    doc.bytes = "hello";
    trvInputSource source = makeSource(doc, "x");
    // A small non-null address shows that validity takes more than a null check.
    source.read = reinterpret_cast<trvSourceReadFn>(reinterpret_cast<void *>(uintptr_t{16}));
    EXPECT_FALSE(source.isValid());
    trvInputSourceReader reader(source);
    EXPECT_EQ(reader.getSize(), 0);
    EXPECT_EQ(reader.getName(), nullptr);
    char buffer[8];
    EXPECT_EQ(reader.read(buffer, 8), 0);
    source.read = nullptr;
    EXPECT_FALSE(source.isValid());
    // Readable data is no code either.
    static const unsigned char notCode[16] = {};
    // This array can be read but not executed, so a test for mapped memory alone would wrongly
    // accept it.
    source.read = reinterpret_cast<trvSourceReadFn>(reinterpret_cast<uintptr_t>(notCode));
    EXPECT_FALSE(source.isValid());
    EXPECT_TRUE(makeSource(doc, "x").isValid());
}

TEST(TrvInputSourceReader, FileInfoFromTheSource)
{
    FakeDocument doc;
    doc.bytes = "12345";
    trvInputSourceReader reader;
    EXPECT_EQ(reader.getSize(), 0);
    reader.attach(makeSource(doc, "/docs/a.txt"));
    trvFileInfo info;
    // Old text in the record shows that the title is overwritten with an empty one, not merely
    // left alone.
    std::strcpy(info.title, "old");
    reader.getFileInfo(info);
    EXPECT_STREQ(info.filename, "/docs/a.txt");
    EXPECT_STREQ(info.displayName, "/docs/a.txt");
    EXPECT_STREQ(info.title, "");
    EXPECT_EQ(v(info.size), 5u);
    EXPECT_EQ(v(info.modified.year), 1999);
    EXPECT_EQ(v(info.created.year), 1998);

    const std::string longName(600, 'n');
    reader.attach(makeSource(doc, longName.c_str()));
    reader.getFileInfo(info);
    // A name of 600 characters does not fit: the file name is left empty rather than cut to a
    // different path, while the display name keeps the first 511 characters.
    EXPECT_STREQ(info.filename, "");
    EXPECT_EQ(std::strlen(info.displayName), 511u);
}

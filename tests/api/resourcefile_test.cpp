// Menu files: written and read back whole; a failed write keeps the old
// file; and hostile files, made by editing a written file at the places the
// layout names, are refused without reading outside them.
#include "api/resourcefile.h"

#include "fakehost.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Binary mode keeps line-end bytes as they are on each platform, so the result can be compared
// byte for byte. A file that cannot be opened gives an empty vector, not an error.
Bytes readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller reads it. Truncating matters where an edit made the content shorter than the old file.
void writeBytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first: bytes 34 12 give 0x1234. Nothing checks the range, so at + 1 must lie inside the
// vector.
uint32_t u16(const Bytes &b, std::size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t u32(const Bytes &b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
// Keeps the low 16 bits of v and overwrites in place, so the file's length and the places of the
// other fields stay as they were.
void put16(Bytes &b, std::size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes &b, std::size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Record links count from this place, not from the start of the file, so each one needs kBlock
// added before it indexes the bytes.
constexpr std::size_t kBlock = 52;   // where the record block starts in the file

// A menu file of two menus and a list, with strings in every table.
void fill(ResourceFile &f)
{
    // Each reference is used up before a sibling of its record is added, so this order works even
    // if adding moves the earlier records. Keep it when extending the data.
    ResourceFile::Menu &file = f.addMenu("File");
    ResourceFile::Group &open = f.addGroup(file, "Open", 3);
    ResourceFile::Item &first = f.addItem(open, "&Open index...", 101);
    first.value1 = 7;
    first.value4 = -123456;
    f.addItem(open, "", 0).value2 = 9;
    f.addItem(open, "Close", 102).value3 = -2;
    f.addGroup(file, "Empty", -1);
    ResourceFile::Menu &search = f.addMenu("Search");
    f.addItem(f.addGroup(search, "Connectors", 0), "and", 201).value1 = 3;
    ResourceFile::List &list = f.addList("Fuzziness");
    // Gives 11 entries, 0 to 10; the last holds 10, -10 and 10000. The round trip test counts
    // them.
    for (int16_t i = 0; i <= 10; ++i)
        f.addEntry(list, i, static_cast<int16_t>(-i), i * 1000);
    f.addList("Empty list");
    // Numbering starts here, so the two strings that follow get 40 and 41. The table strings below
    // are numbered from 0 within their own table.
    f.setFirstNumber(40);
    EXPECT_EQ(f.addString("Textrova Search"), 40);
    EXPECT_EQ(f.addString("Enter a request"), 41);
    EXPECT_EQ(f.addTableString(0, "zero"), 0);
    EXPECT_EQ(f.addTableString(2, "two"), 0);
    EXPECT_EQ(f.addTableString(2, "second of two"), 1);
}

class MenuFileTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so each test can rely on a written
    // file at path and on its bytes in sound.
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        path = dir.file("menus.mnu");
        fill(original);
        ASSERT_EQ(original.write(path.c_str()), 0);
        sound = readBytes(path);
    }
    // Looks for the text anywhere within a single logged line; a text split over two lines is not
    // found.
    bool logged(const std::string &text) const
    {
        for (const std::string &line : host.logLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    FakeHost host;
    IoTestDir dir;
    std::string path;
    ResourceFile original;
    // The bytes of original as first written. Tests compare with them or edit a copy, and leave
    // these unchanged.
    Bytes sound;
};

TEST_F(MenuFileTest, AWrittenFileReadsBackTheSame)
{
    ResourceFile again;
    ASSERT_EQ(again.read(path.c_str()), 0);
    EXPECT_EQ(again.menus, original.menus);
    EXPECT_EQ(again.lists, original.lists);
    EXPECT_EQ(again.firstNumber(), 40);
    EXPECT_EQ(again.getString(40), "Textrova Search");
    EXPECT_EQ(again.getString(41), "Enter a request");
    // Numbers on either side of the stored 40 and 41 give an empty string.
    EXPECT_EQ(again.getString(39), "");
    EXPECT_EQ(again.getString(42), "");
    EXPECT_EQ(again.tableString(0, 0), "zero");
    EXPECT_EQ(again.tableString(2, 1), "second of two");
    EXPECT_EQ(again.tableCount(2), 2);
    EXPECT_EQ(again.mapId(101), 7);
    EXPECT_EQ(again.mapId(201), 3);
    // The untitled item from fill has id 0, yet asking for 0 gives -1, the same as for the unused
    // id 999.
    EXPECT_EQ(again.mapId(0), -1);
    EXPECT_EQ(again.mapId(999), -1);
    ASSERT_NE(again.findMenu("Search"), nullptr);
    ASSERT_NE(again.findGroup(*again.findMenu("File"), "Empty"), nullptr);
    EXPECT_EQ(again.findGroup(*again.findMenu("File"), "Empty")->value, -1);
    EXPECT_EQ(again.findList("Fuzziness")->entries.size(), 11u);
    EXPECT_EQ(again.findItem(102)->text, "Close");
    // Written again, the bytes are the same.
    ASSERT_EQ(again.write(dir.file("again.mnu").c_str()), 0);
    EXPECT_EQ(readBytes(dir.file("again.mnu")), sound);
    // An empty file has no records and empty tables.
    ResourceFile empty;
    ASSERT_EQ(empty.write(dir.file("empty.mnu").c_str()), 0);
    // 68 bytes: the 52 before the block, 4 reserved bytes in the block, and a 2-byte count and
    // 2-byte length for each of the three tables.
    EXPECT_EQ(readBytes(dir.file("empty.mnu")).size(), kBlock + 4 + 3 * 4);
    // Reads into an object that still holds the full file, which shows that a read replaces the
    // old contents and does not add to them.
    ASSERT_EQ(again.read(dir.file("empty.mnu").c_str()), 0);
    EXPECT_TRUE(again.menus.empty());
    EXPECT_EQ(again.getString(40), "");
}

TEST_F(MenuFileTest, WhatDoesNotFitIsRefusedAndTheOldFileKept)
{
    ResourceFile big;
    ResourceFile::Group &group = big.addGroup(big.addMenu("Big"), "All", 0);
    // The block size is stored in 16 bits, so the block cannot pass 65535 bytes. 1,400 items still
    // fit, as the chain test shows; 1,600 do not.
    for (int i = 0; i < 1600; ++i)
        big.addItem(group, "", 1);
    EXPECT_EQ(big.write(path.c_str()), -1);
    EXPECT_EQ(readBytes(path), sound);
    ResourceFile strings;
    for (int i = 0; i < 20; ++i)
        EXPECT_GE(strings.addString("s"), 0);
    EXPECT_EQ(strings.addString("one too many"), -1);
    // Each call returns the string's index in its table, up to 299; the next one is refused. These
    // texts are short, so it is their count that reaches the limit.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(strings.addTableString(0, "x"), i);
    EXPECT_EQ(strings.addTableString(0, "x"), -1);
    EXPECT_EQ(strings.addTableString(1, "numbered only through addString"), -1);
    EXPECT_EQ(strings.addTableString(2, std::string(20000, 'y')), -1);
    // Nothing is left beside the file by the refused write.
    int files = 0;
    // Only the menu file from SetUp may remain; a leftover working file would make the count 2.
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(MenuFileTest, ALongChainIsReadWithoutRecursion)
{
    ResourceFile chain;
    ResourceFile::Group &group = chain.addGroup(chain.addMenu("M"), "G", 0);
    // Only items 1 to 499 get a nonzero id, which stays within the 500 ids a read accepts. The
    // chain's length is then the one thing under test.
    for (int i = 0; i < 1400; ++i)
        chain.addItem(group, "", static_cast<int16_t>(i < 500 ? i : 0));
    ASSERT_EQ(chain.write(path.c_str()), 0);
    ResourceFile again;
    ASSERT_EQ(again.read(path.c_str()), 0);
    EXPECT_EQ(again.menus, chain.menus);
}

// One way to damage a sound file: what names the case in a failure message, edit changes the bytes
// in place.
struct Hostile {
    const char *what;
    std::function<void(Bytes &)> edit;
};

TEST_F(MenuFileTest, HostileFilesAreRefused)
{
    // The layout's places in the sound file.
    const uint32_t menu = u16(sound, 4);
    // Follows the links down: the menu record holds its first group at offset 4, and the group
    // holds its first item at offset 6.
    const uint32_t group = u32(sound, kBlock + menu + 4);
    const uint32_t item = u32(sound, kBlock + group + 6);
    const uint32_t blockSize = u16(sound, 2);
    // A link of 0 means no record, so the edits below would hit the reserved bytes if either were
    // 0.
    ASSERT_NE(menu, 0u);
    ASSERT_NE(item, 0u);
    // Each edit breaks one rule and leaves the rest of the file sound. The lambdas capture the
    // offsets by reference, so they may run only inside this test.
    const std::vector<Hostile> cases = {
        {"wrong magic", [](Bytes &b) { put16(b, 0, 0x3334); }},
        {"block size 65535", [](Bytes &b) { put16(b, 2, 0xFFFF); }},
        {"block size beyond the file", [](Bytes &b) { put16(b, 2, static_cast<uint32_t>(b.size())); }},
        {"first menu past the block", [&](Bytes &b) { put16(b, 4, blockSize); }},
        {"first menu inside the reserved bytes", [](Bytes &b) { put16(b, 4, 1); }},
        {"a record that runs past the block", [&](Bytes &b) { put16(b, 6, blockSize - 4); }},
        {"an item link past the block", [&](Bytes &b) { put32(b, kBlock + item, 0x7FFFFFF0); }},
        {"a name past the block", [&](Bytes &b) { put32(b, kBlock + menu, blockSize + 10); }},
        {"a text that does not end in the block",
         [&](Bytes &b) {
             // Points the name at the block's last byte and overwrites that byte with a letter, so
             // no terminator follows before the block ends.
             put32(b, kBlock + menu, blockSize - 1);
             b[kBlock + blockSize - 1] = 'x';
         }},
        {"an item that leads to itself", [&](Bytes &b) { put32(b, kBlock + item, item); }},
        {"a group chain that comes back to the group", [&](Bytes &b) { put32(b, kBlock + group + 10, group); }},
        {"two menus that share a group",
         [&](Bytes &b) {
             // Offset 8 of a menu leads to the next menu. Both links stay within the block, so a
             // range check alone would accept them; the fault is that one group is reached twice.
             const uint32_t second = u32(b, kBlock + menu + 8);
             put32(b, kBlock + second + 4, group);
         }},
        {"too many numbered strings", [](Bytes &b) { put16(b, 48, 21); }},
        {"a truncated string table", [](Bytes &b) { b.resize(b.size() - 3); }},
        {"a table count past its strings", [&](Bytes &b) { put16(b, kBlock + blockSize, 2); }},
        {"a table length past its capacity", [&](Bytes &b) { put16(b, kBlock + blockSize + 2, 20001); }},
        {"bytes after the tables", [](Bytes &b) { b.push_back(0); }},
        {"a truncated header", [](Bytes &b) { b.resize(30); }},
    };
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = sound;
        c.edit(bytes);
        writeBytes(path, bytes);
        // Without this, the message logged by an earlier case would satisfy the check for this
        // one.
        host.clear();
        ResourceFile f;
        // Gives the object contents beforehand, so the check below shows that a refused read
        // empties it.
        f.addMenu("stale");
        EXPECT_EQ(f.read(path.c_str()), -1);
        EXPECT_TRUE(f.menus.empty());
        EXPECT_TRUE(logged("Invalid menu file " + path));
    }
}

TEST_F(MenuFileTest, ALoopOf100000LinksAndTooManyIdsAreRefused)
{
    // 1,400 items, the last leading back to the first: following the links
    // would never end.
    ResourceFile chain;
    ResourceFile::Group &group = chain.addGroup(chain.addMenu("M"), "G", 0);
    for (int i = 0; i < 1400; ++i)
        chain.addItem(group, "", 0);
    ASSERT_EQ(chain.write(path.c_str()), 0);
    Bytes bytes = readBytes(path);
    const uint32_t g = u32(bytes, kBlock + u16(bytes, 4) + 4);
    const uint32_t first = u32(bytes, kBlock + g + 6);
    uint32_t last = first;
    // An item's first four bytes link to the next item, and 0 ends the chain. The walk ends
    // because the file is still unedited here.
    while (u32(bytes, kBlock + last) != 0)
        last = u32(bytes, kBlock + last);
    put32(bytes, kBlock + last, first);
    writeBytes(path, bytes);
    ResourceFile f;
    EXPECT_EQ(f.read(path.c_str()), -1);
    EXPECT_TRUE(logged("Invalid menu file "));
    // 501 items with ids.
    ResourceFile ids;
    ResourceFile::Group &many = ids.addGroup(ids.addMenu("M"), "G", 0);
    // One id over the limit. Writing accepts it and reading refuses it; with the last item
    // removed, the 500 left are read, by the same object that was refused before.
    for (int i = 1; i <= 501; ++i)
        ids.addItem(many, "", static_cast<int16_t>(i));
    ASSERT_EQ(ids.write(path.c_str()), 0);
    EXPECT_EQ(f.read(path.c_str()), -1);
    ids.menus[0].groups[0].items.pop_back();
    ASSERT_EQ(ids.write(path.c_str()), 0);
    EXPECT_EQ(f.read(path.c_str()), 0);
}

TEST_F(MenuFileTest, AFileThatCannotBeOpenedSaysWhy)
{
    const std::string missing = dir.file("missing.mnu");
    ResourceFile f;
    EXPECT_EQ(f.read(missing.c_str()), -1);
    // A file that cannot be opened gets a different message from one with bad contents, and a line
    // with the error.
    EXPECT_TRUE(logged("Error reading menu file: " + missing));
    EXPECT_TRUE(logged("Error = "));
    EXPECT_EQ(f.read(nullptr), -1);
}

} // namespace

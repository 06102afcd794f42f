/*
 * Pins the index information record down in three steps: the place of its fields in the file, the
 * records that decode must adapt or refuse, and what read gives from files damaged at random. The
 * tests start from the sound record that fill sets up and then change fields or bytes of it, so a
 * failure points at the change. A refused record shows in two ways, a non-zero return and a
 * signature of 0. An accepted one must have its counts in order and its strings terminated.
 */
#include "index/indexinfo.h"

#include "import/indexfieldtable.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Puts four bytes together with the lowest first, whatever the byte order of the machine: 9b 01 00
// 00 gives 0x19b, which is 411. The cast to uint8_t keeps bytes from 0x80 up from being
// sign-extended into the higher ones.
uint32_t u32At(const std::string &bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// Keeps to the rules decode checks, such as obsoleteCount 2 not above docCount 7, so that a test
// can break one rule at a time. It adds no field names.
void fill(IndexInfo &info)
{
    info.version = 500;
    info.signature = 411;
    info.docCount = 7;
    info.dirCount = 3;
    info.obsoleteCount = 2;
    info.fragmentCount = 4;
    // Reserved bytes get a value too, to show that they are stored and read back rather than
    // zeroed.
    info.reserved1[5] = 0x5a;
    info.wordCount = 1234;
    std::strcpy(info.docRoot, "/docs");
    std::strcpy(info.name, "Annual reports");
    info.created = 0x01020304;
    info.updated = 0x05060708;
    info.compressed = 0x0a0b0c0d;
    std::strcpy(info.creator, "Jane Doe");
    std::strcpy(info.indexTag, "Textrova_5");
    info.stripAccents = 1;
    info.foldCase = 0;
    info.relativePaths = 1;
    // With 0 here decode would replace the flags by defaults, and the foldCase of 0 would come
    // back as 1.
    info.flagsValid = 1;
    info.reserved4[100] = 0x77;
    info.updateCount = 9;
    info.keyFileVersion = 2;
}

TEST(IndexInfoTest, FieldsSitAtTheirOffsetsAndReadBack)
{
    IoTestDir dir;
    IndexInfo info;
    fill(info);
    info.fieldTable().addField("Author");
    info.fieldTable().addField("Subject");
    ASSERT_EQ(info.write(dir.file("INDEX_I.IX").c_str()), 0);

    const std::string bytes = dir.read("INDEX_I.IX");
    // The field table follows the 863 bytes of the record as text: the number of fields, then a
    // line with name and number for each.
    ASSERT_EQ(bytes.substr(863), "2\nAuthor 1\nSubject 2\n");
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xF4);    // 500
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x01);
    EXPECT_EQ(u32At(bytes, 2), 411u);
    EXPECT_EQ(u32At(bytes, 6), 7u);
    EXPECT_EQ(u32At(bytes, 10), 3u);
    EXPECT_EQ(u32At(bytes, 14), 2u);
    EXPECT_EQ(u32At(bytes, 18), 4u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[27]), 0x5a);
    EXPECT_EQ(u32At(bytes, 46), 1234u);
    EXPECT_EQ(bytes.substr(50, 6), std::string("/docs\0", 6));
    EXPECT_EQ(bytes.substr(562, 15), std::string("Annual reports\0", 15));
    EXPECT_EQ(u32At(bytes, 602), 0x01020304u);
    EXPECT_EQ(u32At(bytes, 606), 0x05060708u);
    EXPECT_EQ(u32At(bytes, 610), 0x0a0b0c0du);
    EXPECT_EQ(bytes.substr(615, 9), std::string("Jane Doe\0", 9));
    EXPECT_EQ(bytes.substr(646, 11), std::string("Textrova_5\0", 11));
    // The length has to be given, since the literal starts with a null byte and would otherwise
    // make an empty string.
    EXPECT_EQ(bytes.substr(678, 5), std::string("\0\1\0\1\1", 5));
    EXPECT_EQ(u32At(bytes, 693), 9u);
    EXPECT_EQ(u32At(bytes, 697), 2u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[801]), 0x77);

    IndexInfo back;
    ASSERT_EQ(back.read(dir.file("INDEX_I.IX").c_str()), 0);
    EXPECT_STREQ(back.docRoot, "");    // only the options section gives it
    EXPECT_STREQ(back.name, "Annual reports");
    EXPECT_STREQ(back.creator, "Jane Doe");
    EXPECT_EQ(back.docCount, 7);
    EXPECT_EQ(back.updateCount, 9);
    EXPECT_EQ(back.keyFileVersion, 2);
    EXPECT_EQ(back.foldCase, 0);
    EXPECT_EQ(back.reserved1[5], 0x5a);
    EXPECT_EQ(back.reserved4[100], 0x77);
    // The name was added as "Subject", so the lookup must ignore case; the result is the stored
    // number, which counts from 1.
    EXPECT_EQ(back.fieldTable().findField("subject"), 2);

    // A shorter table later leaves nothing of the longer one behind.
    IndexInfo shorter;
    fill(shorter);
    ASSERT_EQ(shorter.write(dir.file("INDEX_I.IX").c_str()), 0);
    EXPECT_EQ(dir.read("INDEX_I.IX").substr(863), "0\n");
}

TEST(IndexInfoTest, OlderRecordsAndRefusedRecords)
{
    IndexInfo info;
    fill(info);
    // Marks the flags as not valid. Decode must then ignore the four values set below and give its
    // defaults: folding, stripping and relative paths on, archive off.
    info.flagsValid = 0;
    info.foldCase = 0;
    info.stripAccents = 0;
    info.relativePaths = 0;
    info.archive = 1;
    uint8_t bytes[IndexInfo::kRecordSize];
    info.encode(bytes);
    IndexInfo older;
    ASSERT_EQ(older.decode(bytes, sizeof bytes), 0);
    EXPECT_EQ(older.foldCase, 1);
    EXPECT_EQ(older.stripAccents, 1);
    EXPECT_EQ(older.relativePaths, 1);
    EXPECT_EQ(older.archive, 0);
    EXPECT_EQ(older.flagsValid, 1);

    struct Case {
        const char *what;
        std::function<void(IndexInfo &)> damage;
    };
    // Each case damages one field of a record that is otherwise accepted, for example 8 obsolete
    // documents out of 7.
    const std::vector<Case> cases = {
        {"signature", [](IndexInfo &i) { i.signature = 412; }},
        {"negative docCount", [](IndexInfo &i) { i.docCount = -1; }},
        {"obsolete above docCount", [](IndexInfo &i) { i.obsoleteCount = 8; }},
        {"negative dirCount", [](IndexInfo &i) { i.dirCount = -5; }},
        {"negative key-file version", [](IndexInfo &i) { i.keyFileVersion = -1; }},
        {"negative update count", [](IndexInfo &i) { i.updateCount = -3; }},
    };
    for (const Case &c : cases) {
        IndexInfo bad;
        fill(bad);
        c.damage(bad);
        bad.encode(bytes);
        IndexInfo read;
        EXPECT_EQ(read.decode(bytes, sizeof bytes), -1) << c.what;
        EXPECT_EQ(read.signature, 0) << c.what;
    }
    fill(info);
    info.encode(bytes);
    IndexInfo cut;
    // The record is whole here, so the refusal comes from the length alone, one byte short.
    EXPECT_EQ(cut.decode(bytes, IndexInfo::kRecordSize - 1), -1);
}

TEST(IndexInfoTest, DamagedFilesGiveSoundValues)
{
    IoTestDir dir;
    IndexInfo info;
    fill(info);
    info.fieldTable().addField("Author");
    ASSERT_EQ(info.write(dir.file("good").c_str()), 0);
    const std::string good = dir.read("good");
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        // The rounds take turns: cut to a random length from 0 to the full size, flip up to eight
        // bits, or replace all bytes.
        if (round % 3 == 0)
            bytes.resize(random() % (bytes.size() + 1));
        else if (round % 3 == 1)
            for (int flips = 0; flips < 8; ++flips)
                bytes[random() % bytes.size()] ^= static_cast<char>(1 << (random() % 8));
        else
            for (char &c : bytes)
                c = static_cast<char>(random());
        // A random signature would nearly always be refused before the other fields count. As 5
        // and 3 share no factor, these rounds meet all three kinds of damage: round 0 is a cut, 5
        // a replacement, 10 bit flips. The size check guards bytes 2 to 5 after a cut.
        if (round % 5 == 0 && bytes.size() > 5) {
            bytes[2] = static_cast<char>(0x9b);    // keep the signature sound
            bytes[3] = 0x01;
            bytes[4] = bytes[5] = 0;
        }
        IndexInfo read;
        if (read.read(dir.write("damaged", bytes).c_str()) != 0) {
            EXPECT_EQ(read.signature, 0);
            continue;
        }
        EXPECT_EQ(read.signature, 411);
        EXPECT_GE(read.docCount, read.obsoleteCount);
        EXPECT_GE(read.obsoleteCount, 0);
        EXPECT_GE(read.keyFileVersion, 0);
        // A length below the array size shows that a terminator lies inside the array, even when
        // the file had none.
        EXPECT_LT(std::strlen(read.name), sizeof read.name);
        EXPECT_LT(std::strlen(read.creator), sizeof read.creator);
        EXPECT_LT(std::strlen(read.indexTag), sizeof read.indexTag);
        EXPECT_LE(read.foldCase, 1);
    }
}

} // namespace

/*
 * Tests the table that turns a character set and number into one byte: its defaults and range
 * checks, its binary file form, and the set-up step that picks a file. mapFile builds file images
 * with a chosen value in each entry and writeFile puts them on disk, so a test can tell from the
 * values which file was read. The set-up test works on the map shared by the whole process, must
 * name its folders before calling setupWPCharMap, and ends with the defaults back in place.
 */
#include "import/wordperfect/wpcharmap.h"

#include "io/iotestdir.h"
#include <sys/stat.h>
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The binary form written from its layout: the header and its 0 byte, the
// code page, then 16 sets of 256 bytes.
std::string mapFile(uint16_t codePage, uint8_t (*entry)(int32_t set, int32_t number))
{
    // The text is 35 bytes, so the 0 byte is at offset 35, the code page at 36 and 37, and the
    // entries start at 38. Set 1, number 41 is at 38 + 256 + 41 = 335, and the whole file has 4134
    // bytes.
    std::string bytes("Textrova WordPerfect Character Map\n", 35);
    bytes += '\0';
    // Low byte first: 1252 is 0x04E4 and is stored as E4 04.
    bytes += static_cast<char>(codePage & 0xFF);
    bytes += static_cast<char>(codePage >> 8);
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t n = 0; n < 256; ++n)
            bytes += static_cast<char>(entry(s, n));
    return bytes;
}

// The two factors differ so that swapped indexes show: set 1, number 2 gives 46, while set 2,
// number 1 gives 70.
uint8_t pattern(int32_t set, int32_t number) { return static_cast<uint8_t>((set * 31 + number * 7 + 1) & 0xFF); }

void writeFile(const std::string &path, const std::string &bytes)
{
    // Truncation lets a shorter case fully replace a longer file at the same path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(WPCharMapTest, ResetDefaultsAndRanges)
{
    WPCharMap map;
    EXPECT_EQ(map.codePage(), 0);
    for (int32_t c = 0; c < 128; ++c)
        EXPECT_EQ(map.get(0, c), c);
    EXPECT_EQ(map.get(0, 128), 0);
    EXPECT_EQ(map.get(1, 41), 0);

    map.setDefaults();
    EXPECT_EQ(map.get(1, 41), 0xE9);
    EXPECT_EQ(map.get(4, 3), 0x95);
    EXPECT_EQ(map.get(2, 10), 0) << "unmapped: the readers show '?'";
    EXPECT_EQ(map.get(1, 241), 0x6F);
    EXPECT_EQ(map.get(6, 39), 0xD7);
    EXPECT_EQ(map.get(8, 25), 0xB5);
    // Set 0 keeps reset's identity, the control range included.
    for (int32_t c = 0; c < 128; ++c)
        EXPECT_EQ(map.get(0, c), c) << c;

    EXPECT_EQ(map.get(16, 65), 0);
    EXPECT_EQ(map.get(1, 256), 0);
    EXPECT_EQ(map.get(-1, 0), 0);
    // The whole table is compared, since an unchecked index could land in another set: 0 * 256 +
    // 256 is the place of set 1, number 0.
    WPCharMap before = map;
    map.set(-1, 0, 'x');
    map.set(16, 0, 'x');
    map.set(0, 256, 'x');
    map.set(0, -1, 'x');
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t n = 0; n < 256; ++n)
            ASSERT_EQ(map.get(s, n), before.get(s, n));
    // The last valid pair must still be accepted.
    map.set(15, 255, 'z');
    EXPECT_EQ(map.get(15, 255), 'z');

    // The process-wide map starts with the defaults.
    EXPECT_EQ(wpCharMap().get(1, 41), 0xE9);
}

TEST(WPCharMapTest, ReadsTheBinaryFormEntryForEntry)
{
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("wpchars-read.dat");
    writeFile(path, mapFile(1252, pattern));
    WPCharMap map;
    ASSERT_EQ(map.read(path.c_str()), 0);
    EXPECT_EQ(map.codePage(), 1252);
    for (int32_t s = 0; s < 16; ++s)
        for (int32_t n = 0; n < 256; ++n)
            ASSERT_EQ(map.get(s, n), pattern(s, n)) << s << "," << n;

    // A wrong header, a short file and a missing one fail and leave the
    // map as it was.
    WPCharMap defaults;
    defaults.setDefaults();
    std::string wrong = mapFile(437, pattern);
    // Index 9 is the W of WordPerfect, so the header has to match in case too.
    wrong[9] = 'w';
    // These images carry code page 437, so a read that stored it before failing would show as 437
    // where the checks expect 0.
    const std::string full = mapFile(437, pattern);
    struct Case {
        const char *what;
        std::string bytes;
    } failing[] = {
        {"a wrong header", wrong},
        {"no terminating 0 byte", full.substr(0, 35) + "X" + full.substr(36)},
        {"one byte short", full.substr(0, full.size() - 1)},
        {"only the header", full.substr(0, 38)},
        {"empty", ""},
    };
    for (const Case &c : failing) {
        writeFile(path, c.bytes);
        // A new map for each case keeps one failed read from hiding behind another.
        WPCharMap m;
        m.setDefaults();
        EXPECT_EQ(m.read(path.c_str()), -1) << c.what;
        EXPECT_EQ(m.codePage(), 0) << c.what;
        for (int32_t s = 0; s < 16; ++s)
            for (int32_t n = 0; n < 256; ++n)
                ASSERT_EQ(m.get(s, n), defaults.get(s, n)) << c.what;
    }
    WPCharMap m;
    EXPECT_EQ(m.read(dir.file("no-such-wpchars.dat").c_str()), -1);
    EXPECT_EQ(m.read(nullptr), -1);
    std::remove(path.c_str());
}

// The set-up step takes the work folder's copy, else the home folder's,
// else the defaults.
TEST(WPCharMapTest, SetupReadsWorkThenHomeThenDefaults)
{
    IoTestDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string home = dir.file("home");
    const std::string work = dir.file("work");
    ::mkdir(home.c_str(), 0700);
    ::mkdir(work.c_str(), 0700);
    ASSERT_EQ(setFolders(home.c_str(), work.c_str()), 0);
    const std::string homeFile = home + "/WPCHARS.DAT";
    const std::string workFile = work + "/WPCHARS.DAT";
    // The fill letter and the code page both tell which folder's file was taken.
    writeFile(homeFile, mapFile(850, [](int32_t, int32_t) -> uint8_t { return 'h'; }));
    writeFile(workFile, mapFile(1252, [](int32_t, int32_t) -> uint8_t { return 'w'; }));
    EXPECT_EQ(setupWPCharMap(), 0);
    EXPECT_EQ(wpCharMap().get(3, 3), 'w');
    EXPECT_EQ(wpCharMap().codePage(), 1252);

    // The work copy still exists but is too short to read, and that must lead on to the home copy,
    // still with result 0.
    writeFile(workFile, "short");
    EXPECT_EQ(setupWPCharMap(), 0);
    EXPECT_EQ(wpCharMap().get(3, 3), 'h');
    EXPECT_EQ(wpCharMap().codePage(), 850);

    std::remove(homeFile.c_str());
    // With the home file gone and the work file still short, the result is -1, yet the map is not
    // left alone as after a failed read(): the h entries from the call before must give way to the
    // defaults.
    EXPECT_EQ(setupWPCharMap(), -1);
    EXPECT_EQ(wpCharMap().get(3, 3), 0);
    EXPECT_EQ(wpCharMap().get(1, 41), 0xE9);
    std::remove(workFile.c_str());
    setFolders(nullptr, nullptr);
}

} // namespace

/*
 * Checks the two compact records an import relies on: ImportMap, a bounded list of positions used
 * to resume near a given word, and PackedTextFormat, which squeezes margins, justification and tab
 * stops into eight bytes. The map tests fill it past its limit, store it at an offset in a file
 * and load it back, then feed the loader damaged bytes. The format tests pack a TextFormatDef and
 * compare the packed runs, the unpacked stops and the text form.
 */
#include "import/importmap.h"

#include "import/importposition.h"
#include "import/packedtextformat.h"
#include "import/textformatdef.h"
#include "importtesthelpers.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// Derives every field from the word count, so positions with different counts differ and any
// mix-up of entries shows. For 30 words it gives pointer 210, line count 11 and page 1.
ImportPosition positionAt(int32_t words)
{
    ImportPosition p;
    p.wordCount = words;
    p.pointer = static_cast<uint32_t>(words * 7);
    p.lineCount = words / 3 + 1;
    p.line = 2;
    p.page = 1 + words / 100;
    return p;
}

} // namespace

TEST(ImportMap, ThinsItselfOutWhenFull)
{
    ImportMap map;
    for (int32_t i = 1; i <= 1000; ++i) {
        map.add(positionAt(i * 10));
        EXPECT_LE(map.count(), 145);
        if (i == 145) {
            EXPECT_EQ(145, map.count());
        }
        // Entry 146 triggers the thinning: every second one stays, 146 / 2 = 73, and the interval
        // doubles from 1 to 2.
        if (i == 146) {
            EXPECT_EQ(73, map.count());
            EXPECT_EQ(2, map.interval());
        }
        // No stored position lies before word 1, so the search answers with the start of the
        // document, word count 0, however often the map was thinned.
        EXPECT_EQ(0, map.findCheckpoint(1).wordCount);
    }
    for (int32_t i = 1; i < map.count(); ++i)
        EXPECT_LT(map.entry(i - 1).wordCount, map.entry(i).wordCount);
    // The checkpoint for a word lies at or before it.
    const ImportPosition &p = map.findCheckpoint(5001);
    // A position's word count is the number of words already passed, so word 5001 may start from a
    // count of 5000 at most.
    EXPECT_LE(p.wordCount, 5000);
    EXPECT_GT(p.wordCount, 0);
}

TEST(ImportMap, SameWordCountIsStoredOnce)
{
    ImportMap map;
    map.add(positionAt(5));
    map.add(positionAt(5));
    EXPECT_EQ(1, map.count());
}

TEST(ImportMap, StoredFormRoundTripsAndChecksDates)
{
    IoTestDir dir;
    const std::string path = dir.file("map.bin");
    ImportMap map;
    DateTime date;
    date.fromTimeT(1700000000);
    map.setDate(date);
    for (int32_t i = 1; i <= 20; ++i)
        map.add(positionAt(i * 3));
    {
        IOFile out;
        ASSERT_EQ(0, out.open(path.c_str(), kModeCreateTruncate));
        // Three bytes in front put the map at offset 3, which shows that write and load work from
        // a given place and not just from the start of a file.
        out.write("pad", 3);
        ASSERT_EQ(0, map.write(out));
        ASSERT_EQ(0, out.flush());
        out.close();
    }
    const std::string bytes = importtest::readWholeFile(path);
    ASSERT_EQ(static_cast<size_t>(3 + map.storedSize()), bytes.size());
    EXPECT_EQ("IMAP", bytes.substr(3, 4));
    ImportMap *loaded = ImportMap::load(path.c_str(), 3);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(map.count(), loaded->count());
    for (int32_t i = 0; i < map.count(); ++i)
        EXPECT_TRUE(map.entry(i) == loaded->entry(i));
    // The date travels with the map, so a map made for another state of the document can be told
    // apart.
    EXPECT_EQ(1, loaded->checkDate(date));
    DateTime other;
    other.fromTimeT(1600000000);
    EXPECT_EQ(0, loaded->checkDate(other));
    delete loaded;
    EXPECT_EQ(nullptr, ImportMap::load(path.c_str(), 0));          // "padI" is no signature
    EXPECT_EQ(nullptr, ImportMap::load(dir.file("none").c_str(), 0));
}

TEST(ImportMap, RejectsBadCountsAndDamagedBytes)
{
    IoTestDir dir;
    // The header is 10 bytes: the signature, four bytes, then the entry count at offset 8, low
    // byte first.
    std::string header = "IMAP";
    header += std::string("\0\0\0\0", 4);
    header += static_cast<char>(147);
    header += '\0';
    // The file holds the full 147 * 28 bytes, so only the count can be the reason for refusal.
    const std::string tooMany = dir.write("many.bin", header + std::string(147 * 28, '\0'));
    EXPECT_EQ(nullptr, ImportMap::load(tooMany.c_str(), 0));
    std::string negative = header;
    // With the high byte at 0xFF the count reads 0xFF93, which is -109 as a signed 16-bit number.
    negative[9] = static_cast<char>(0xFF);
    EXPECT_EQ(nullptr, ImportMap::load(dir.write("neg.bin", negative).c_str(), 0));
    std::string shortMap = header;
    shortMap[8] = 3;
    // Three entries need 84 bytes, but only 50 follow the header.
    EXPECT_EQ(nullptr, ImportMap::load(dir.write("short.bin", shortMap + std::string(50, 'x')).c_str(), 0));

    // The fixed seed makes every run use the same bytes. Odd rounds begin with the signature, so
    // that they get past that check and reach the count and the entries.
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = round % 2 ? std::string("IMAP") : std::string();
        const int n = static_cast<int>(random() % 600);
        for (int i = 0; i < n; ++i)
            bytes += static_cast<char>(random() % 256);
        ImportMap *map = ImportMap::load(dir.write("random.bin", bytes).c_str(), 0);
        if (map != nullptr) {
            EXPECT_LE(map->count(), ImportMap::kMaxEntries);
            // A map that loads must not claim more bytes than the file had.
            EXPECT_LE(static_cast<size_t>(map->storedSize()), bytes.size());
            delete map;
        }
    }
}

TEST(ImportMap, DumpListsEntries)
{
    ImportMap map;
    map.add(positionAt(3));
    std::ostringstream out;
    map.dump(out);
    EXPECT_NE(std::string::npos, out.str().find("1 entries"));
    EXPECT_NE(std::string::npos, out.str().find("WordCount:  3"));
    // The pointer is 3 * 7 = 21, printed in hexadecimal as 15.
    EXPECT_NE(std::string::npos, out.str().find("Pointer:    15"));
}

TEST(PackedTextFormat, PacksTabRuns)
{
    // A run byte holds the number of stops in its low 3 bits and their distance in the upper 5.
    // The gap of 42 from 8 to 50 exceeds 31, so a run with no stops skips 31 and the next adds 11.
    // Eight equal stops need two runs, as one holds at most 7.
    struct Case {
        std::vector<int> stops;
        std::vector<uint8_t> runs;
    } cases[] = {
        {{8, 16, 24}, {static_cast<uint8_t>(3 | (8 << 3))}},
        {{8, 50}, {static_cast<uint8_t>(1 | (8 << 3)), static_cast<uint8_t>(31 << 3), static_cast<uint8_t>(1 | (11 << 3))}},
        {{4, 8, 12, 16, 20, 24, 28, 32}, {static_cast<uint8_t>(7 | (4 << 3)), static_cast<uint8_t>(1 | (4 << 3))}},
        {{0, 8}, {}},
    };
    for (const auto &c : cases) {
        TextFormatDef format;
        format.clearTabs();
        for (int s : c.stops)
            format.addTab(s);
        PackedTextFormat packed;
        packed.pack(format);
        for (int i = 0; i < PackedTextFormat::kRuns; ++i)
            EXPECT_EQ(i < static_cast<int>(c.runs.size()) ? c.runs[static_cast<size_t>(i)] : 0, packed.run(i));
        TextFormatDef back;
        packed.unpack(back);
        // A stop at column 0 yields no runs at all, so that case has nothing to compare after
        // unpacking.
        if (c.stops[0] != 0) {
            ASSERT_EQ(static_cast<int>(c.stops.size()), back.tabStopCount());
            for (size_t i = 0; i < c.stops.size(); ++i)
                EXPECT_EQ(c.stops[i], back.tabStop(static_cast<int32_t>(i)));
        }
    }
}

TEST(PackedTextFormat, MarginsAndText)
{
    TextFormatDef format;
    format.setLeftMargin(200);
    format.setRightMargin(200);
    format.setJustification(TextFormatDef::kJustifyCenter);
    PackedTextFormat packed;
    packed.pack(format);
    // Margins of 200 do not survive packing: the left one comes out as 0 and the right one as 80.
    EXPECT_EQ(0, packed.leftMargin());
    EXPECT_EQ(80, packed.rightMargin());
    EXPECT_EQ(2, packed.justification());
    format.setLeftMargin(12);
    format.setRightMargin(70);
    format.clearTabs();
    format.addTab(8);
    format.addTab(16);
    packed.pack(format);
    XString text;
    packed.appendText(text);
    // Stops at 8 and 16 form a single run, written as count x distance.
    EXPECT_STREQ("{format: lm: 12 rm: 70 just center (2 x 8)}", text.c_str());
    uint8_t bytes[8];
    packed.toBytes(bytes);
    PackedTextFormat again;
    again.fromBytes(bytes);
    EXPECT_TRUE(packed == again);
}

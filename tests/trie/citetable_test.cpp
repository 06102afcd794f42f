/*
 * Checks the cite table against hand-worked cases, reference results from the standard library and
 * damaged input. Tables are filled in index order, largest position first, and read back through
 * the forward walk, which returns them as added, or the reverse walk, which starts at the last one
 * added. Both walks end at 0, so 0 cannot stand for a position. Packed blocks pass through a
 * MemoryBuffer, which is set back to its start before it is read. Random input comes from fixed
 * seeds, so a failing round repeats.
 */
#include "trie/citetable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "memorybuffer.h"
#include "objects/strings/xstring.h"
#include "trie/bitio.h"

namespace {

// A failed ASSERT_EQ leaves only this helper, not the calling test, which then goes on with a
// partly filled table. A 0 must be accepted by add too, since the tests of verify store one.
void fill(CiteTable &table, const std::vector<int32_t> &positions) {
    table.clear();
    for (int32_t p : positions) ASSERT_EQ(table.add(p), 0);
}

// Moves the table's own forward reading position, so a forward walk in progress is lost. Positions
// behind a stored 0 do not appear.
std::vector<int32_t> stored(CiteTable &table) {
    std::vector<int32_t> out;
    for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward()) out.push_back(p);
    return out;
}

TEST(CiteTable, TheFiveHundredTwelfthPositionStartsASecondBlock) {
    CiteTable table;
    EXPECT_EQ(table.blockCount(), 1);
    // Stores 1000 down to 490, which fills the one block an empty table already has. The 1 added
    // next keeps the falling order and needs the second block.
    for (int32_t i = 0; i < 511; ++i) table.add(1000 - i);
    EXPECT_EQ(table.blockCount(), 1);
    table.add(1);
    EXPECT_EQ(table.blockCount(), 2);
    EXPECT_EQ(table.count(), 512);
    table.clear();
    EXPECT_EQ(table.blockCount(), 1);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.getFirst(), 0);
}

TEST(CiteTable, ReadingBothWaysAcrossBlocks) {
    CiteTable table;
    std::vector<int32_t> positions;
    // 1200 positions take three blocks (511 + 511 + 178), so each walk crosses two block borders.
    for (int32_t i = 1200; i > 0; --i) positions.push_back(i);
    fill(table, positions);
    EXPECT_EQ(stored(table), positions);
    std::vector<int32_t> backwards;
    for (int32_t p = table.getFirst(); p != 0; p = table.getNext()) backwards.push_back(p);
    EXPECT_EQ(backwards, std::vector<int32_t>(positions.rbegin(), positions.rend()));
    // rewind puts the reverse position behind the last one.
    table.getFirst();
    // The two reads deliver 1 and 2. Without the rewind the next one would give 3.
    table.getNext();
    table.rewind();
    EXPECT_EQ(table.getNext(), 1);
    CiteTable empty;
    empty.rewind();
    EXPECT_EQ(empty.getNext(), 0);
}

TEST(CiteTable, SetOperationsOnTablesOfCases) {
    struct Case {
        std::vector<int32_t> a, b, onion, both;
        int32_t common;
    };
    // Each row holds two inputs, their union, their intersection and the common count. In the
    // first row 5 stands in both inputs, so the union lists it once: 9 7 5 2.
    const Case cases[] = {
        {{9, 5, 2}, {7, 5}, {9, 7, 5, 2}, {5}, 1},
        {{}, {7, 5}, {7, 5}, {}, 0},
        {{}, {}, {}, {}, 0},
        {{3, 2, 1}, {3, 2, 1}, {3, 2, 1}, {3, 2, 1}, 3},
        {{10, 8, 6}, {9, 7, 5}, {10, 9, 8, 7, 6, 5}, {}, 0},
        {{100}, {100, 50, 1}, {100, 50, 1}, {100}, 1},
        // Into an empty table the other comes as it stands.
        {{}, {9, 4, 4, 7}, {9, 4, 4, 7}, {}, 0},
    };
    for (const Case &c : cases) {
        CiteTable a, b, result;
        fill(a, c.a);
        fill(b, c.b);
        result.setUnion(a, b);
        EXPECT_EQ(stored(result), c.onion);
        result.setIntersection(a, b);
        EXPECT_EQ(stored(result), c.both);
        // The count must not depend on which table is asked.
        EXPECT_EQ(a.countCommon(b), c.common);
        EXPECT_EQ(b.countCommon(a), c.common);

        CiteTable inPlace;
        inPlace.copyFrom(a);
        inPlace.unionWith(b);
        EXPECT_EQ(stored(inPlace), c.onion);
        // The copy has to replace the union left by the step before; anything remaining would show
        // up in the intersection.
        inPlace.copyFrom(a);
        inPlace.intersectWith(b);
        EXPECT_EQ(stored(inPlace), c.both);
        // An input that is also the target.
        inPlace.copyFrom(a);
        inPlace.setUnion(inPlace, b);
        EXPECT_EQ(stored(inPlace), c.onion);
    }
}

TEST(CiteTable, SetOperationsMatchAReferenceOnRandomTables) {
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        // The sets sort downwards and drop repeated draws, so walking one gives positions in index
        // order. Up to 1499 draws can carry a table past its first block of 511.
        std::set<int32_t, std::greater<int32_t>> sa, sb;
        const int na = static_cast<int>(random() % 1500), nb = static_cast<int>(random() % 1500);
        for (int i = 0; i < na; ++i) sa.insert(1 + static_cast<int32_t>(random() % 3000));
        for (int i = 0; i < nb; ++i) sb.insert(1 + static_cast<int32_t>(random() % 3000));
        CiteTable a, b, result;
        fill(a, std::vector<int32_t>(sa.begin(), sa.end()));
        fill(b, std::vector<int32_t>(sb.begin(), sb.end()));
        std::vector<int32_t> onion, both;
        // The comparator must match the order of the sets; with the default one the inputs would
        // count as unsorted and the result would be undefined.
        std::set_union(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(onion),
                       std::greater<int32_t>());
        std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(both),
                              std::greater<int32_t>());
        result.setUnion(a, b);
        ASSERT_EQ(stored(result), onion);
        result.setIntersection(a, b);
        ASSERT_EQ(stored(result), both);
        ASSERT_EQ(a.countCommon(b), static_cast<int32_t>(both.size()));
        XString why;
        ASSERT_EQ(result.verify(why), 0) << why.c_str();
    }
}

TEST(CiteTable, ReverseCopyAndOffset) {
    CiteTable table;
    fill(table, {9, 5, 2});
    // Reversing leaves the table rising. The offset is then added to each position without
    // restoring the order.
    table.reverse();
    EXPECT_EQ(stored(table), (std::vector<int32_t>{2, 5, 9}));
    table.addOffset(10);
    EXPECT_EQ(stored(table), (std::vector<int32_t>{12, 15, 19}));
    CiteTable copy;
    copy.copyFrom(table);
    EXPECT_EQ(stored(copy), stored(table));
    // Copying a table onto itself must keep its contents, so the target cannot simply be emptied
    // first.
    copy.copyFrom(copy);
    EXPECT_EQ(copy.count(), 3);
}

TEST(CiteTable, PackedSizeAndBlockBits) {
    CiteTable table;
    fill(table, {6, 3, 1});
    // The largest position, 6, needs 3 bits: 5 bits for the width, 3 for the count and 3 × 3 for
    // the positions make 17 bits, hence 3 bytes.
    EXPECT_EQ(table.getPackedSize(), 3);
    MemoryBuffer buffer;
    table.writePacked(buffer);
    // 00011 011 110 011 001, then zero fill.
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{0x1B, 0xCC, 0x80}));
    buffer.seek(0);
    CiteTable back;
    ASSERT_EQ(back.readPacked(buffer), 0);
    EXPECT_EQ(stored(back), (std::vector<int32_t>{6, 3, 1}));

    CiteTable empty;
    EXPECT_EQ(empty.getFirst(), 0);
    // An empty table still packs as a block, with width 1 and count 0: 6 bits, one byte.
    EXPECT_EQ(empty.getPackedSize(), 1);
    MemoryBuffer emptyBuffer;
    empty.writePacked(emptyBuffer);
    EXPECT_EQ(emptyBuffer.bytes(), (std::vector<uint8_t>{0x08}));   // 00001 0
}

TEST(CiteTable, PackedSizeMatchesTheBytesWritten) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::set<int32_t, std::greater<int32_t>> s;
        const int n = static_cast<int>(random() % 700);
        // The shift by 1 to 31 spreads the ranges from 1 up to the largest int32_t, so many field
        // widths occur. Setting the low bit keeps the range from being 0, which the modulo below
        // could not take.
        const uint32_t range = (static_cast<uint32_t>(random()) >> (1 + random() % 31)) | 1u;
        for (int i = 0; i < n; ++i) s.insert(1 + static_cast<int32_t>(random() % range));
        CiteTable table;
        fill(table, std::vector<int32_t>(s.begin(), s.end()));
        MemoryBuffer buffer;
        table.writePacked(buffer);
        ASSERT_EQ(static_cast<int32_t>(buffer.bytes().size()), table.getPackedSize());
        buffer.seek(0);
        CiteTable back;
        ASSERT_EQ(back.readPacked(buffer), 0);
        ASSERT_EQ(stored(back), stored(table));
    }
}

TEST(CiteTable, UnorderedTablesStillPackReadably) {
    // Never written by the index, but the block must hold what was there.
    CiteTable table;
    // The largest position stands in the middle, so a width taken from either end would be too
    // small. 1000 needs 10 bits.
    fill(table, {2, 1000, 7});
    MemoryBuffer buffer;
    table.writePacked(buffer);
    EXPECT_EQ(static_cast<int32_t>(buffer.bytes().size()), table.getPackedSize());
    buffer.seek(0);
    BitIO bits;
    bits.attach(static_cast<InputBuffer *>(&buffer));
    const int32_t width = static_cast<int32_t>(bits.readBits(5));
    EXPECT_EQ(width, 10);
    EXPECT_EQ(bits.readBits(width), 3u);
    EXPECT_EQ(bits.readBits(width), 2u);
    EXPECT_EQ(bits.readBits(width), 1000u);
}

TEST(CiteTable, VerifyExplainsWhatIsWrong) {
    CiteTable table;
    fill(table, {3, 5});
    XString why;
    EXPECT_EQ(table.verify(why), -1);
    // Read from the end the table gives 5 and then 3, where an ordered one would rise.
    EXPECT_STREQ(why.c_str(), "Cites out of order: 53");
    fill(table, {5, 3});
    XString fine;
    EXPECT_EQ(table.verify(fine), 0);
    EXPECT_TRUE(fine.isEmpty());
    CiteTable empty;
    EXPECT_EQ(empty.verify(fine), 0);
}

// A 0 ends a table when it is read, so a table holding one has fewer
// positions than its count, wherever the 0 stands.
TEST(CiteTable, VerifyReadsAZeroAsTheEnd) {
    // The count includes the 0 and whatever lies beyond it, but the reverse walk stops there: {5,
    // 0, 3} yields only the 3 against a count of 3.
    const std::vector<std::vector<int32_t>> cases = {{0}, {5, 3, 0}, {5, 0, 3}, {0, 7, 4}};
    for (const std::vector<int32_t> &positions : cases) {
        CiteTable table;
        fill(table, positions);
        XString why;
        EXPECT_EQ(table.verify(why), -1) << positions.size();
        EXPECT_STREQ(why.c_str(), "Incorrect count");
    }
    // Across blocks too: the 0 stands in the second block.
    CiteTable table;
    std::vector<int32_t> positions;
    for (int32_t p = 600; p >= 1; --p) positions.push_back(p);
    // Index 550 lies in the second block, which begins at index 511. Read from the end, 49
    // positions come before the 0, against a count of 600.
    positions[550] = 0;
    fill(table, positions);
    ASSERT_EQ(table.blockCount(), 2);
    XString why;
    EXPECT_EQ(table.verify(why), -1);
    EXPECT_STREQ(why.c_str(), "Incorrect count");
}

TEST(CiteTable, TextForms) {
    CiteTable table;
    fill(table, {9, 5, 2});
    std::ostringstream out;
    table.dump(out);
    // Both text forms list positions from the last added, so smallest first here. formatInto
    // appends, which is why the x stays in front.
    EXPECT_EQ(out.str(), "CiteTable count=3 {2 5 9 }");
    XString text("x");
    table.formatInto(text);
    EXPECT_STREQ(text.c_str(), "x {3: 2 5 9 }");
}

TEST(CiteTable, DamagedBlocksAreRefused) {
    struct Case {
        const char *label;
        std::vector<uint8_t> bytes;
    };
    // In the first row 200 positions of 8 bits would need 1600 bits, and 19 remain after the
    // header. In the second, 0x1A is 00011 010, so width and count use up the whole byte.
    const Case cases[] = {
        // width 8, count 200, but only a few bytes follow
        {"count beyond the data", {0x46, 0x40, 0x01, 0x02}},
        // width 3, count 2, but only one position follows
        {"block cut short", {0x1A}},
        {"nothing at all", {}},
    };
    for (const Case &c : cases) {
        MemoryBuffer buffer(c.bytes);
        CiteTable table;
        EXPECT_EQ(table.readPacked(buffer), -1) << c.label;
        // A refused block must leave the table empty, with no positions from a partial read.
        EXPECT_EQ(table.count(), 0) << c.label;
        // Skipping must refuse the same bytes as reading does, and starts on a fresh buffer
        // because the first has been read from.
        MemoryBuffer again(c.bytes);
        BitIO bits;
        bits.attach(static_cast<InputBuffer *>(&again));
        EXPECT_EQ(skipCiteBlock(bits), -1) << c.label;
    }
}

TEST(CiteTable, RandomBytesNeverCrashTheBlockReader) {
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes(random() % 40);
        for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
        MemoryBuffer buffer(bytes, 8);
        CiteTable table;
        if (table.readPacked(buffer) == 0) {
            // Each position takes at least one bit, so a block that was accepted cannot hold more
            // positions than the data has bits.
            EXPECT_LE(table.count(), 8 * static_cast<int32_t>(bytes.size()));
        } else {
            EXPECT_EQ(table.count(), 0);
        }
        MemoryBuffer again(bytes, 8);
        BitIO bits;
        bits.attach(static_cast<InputBuffer *>(&again));
        // The result is not compared; the call only has to return on whatever bytes it meets.
        skipCiteBlock(bits);
    }
}

TEST(CiteTablePool, ThreadsShareThePool) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed, and the vector is read only
    // after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            CiteTable a, b;
            for (int round = 0; round < 500; ++round) {
                a.clear();
                b.clear();
                // a gets the 300 even numbers up to 600 and b the 200 multiples of 3. They share
                // the 100 multiples of 6, so the union holds 300 + 200 - 100 = 400. It contains
                // all of b, so the intersection then leaves 200.
                for (int32_t p = 600; p > 0; p -= 2) a.add(p);
                for (int32_t p = 600; p > 0; p -= 3) b.add(p);
                if (a.unionWith(b) != 0 || a.count() != 400) ++failures[static_cast<size_t>(t)];
                if (a.intersectWith(b) != 0 || a.count() != 200) ++failures[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(CiteTablePool, TemporaryTablesComeBackCleared) {
    {
        // The inner scope ends this table's use while it still holds a 5. The next temporary table
        // must be empty whether or not it is the same one.
        TempCiteTable t;
        ASSERT_TRUE(t);
        t->add(5);
    }
    TempCiteTable again;
    EXPECT_EQ(again->count(), 0);
    EXPECT_GE(citeTablePool().made(), 5);
}

}  // namespace

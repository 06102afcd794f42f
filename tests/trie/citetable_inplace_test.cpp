// Intersecting and reversing a table in place must give what the merge into
// a table of its own gives, over tables of many blocks and tables out of
// order (as a damaged list delivers them), and leave a table that reads
// both ways and grows as any other.
#include "trie/citetable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<int32_t> stored(CiteTable &table)
{
    std::vector<int32_t> out;
    for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward())
        out.push_back(p);
    return out;
}

std::vector<int32_t> backwards(CiteTable &table)
{
    std::vector<int32_t> out;
    for (int32_t p = table.getFirst(); p != 0; p = table.getNext())
        out.push_back(p);
    return out;
}

void fill(CiteTable &table, const std::vector<int32_t> &positions)
{
    table.clear();
    for (const int32_t p : positions)
        table.add(p);
}

std::vector<int32_t> randomPositions(std::mt19937 &random, int32_t n, bool ordered)
{
    std::vector<int32_t> out;
    int32_t p = n * 3 + 10;
    for (int32_t i = 0; i < n && p > 0; ++i) {
        out.push_back(p);
        p -= ordered ? 1 + static_cast<int32_t>(random() % 4) : static_cast<int32_t>(random() % 7) - 2;
    }
    return out;
}

TEST(CiteTableInPlace, IntersectionEqualsTheMergeIntoATableOfItsOwn)
{
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        const bool ordered = round % 5 != 4;
        const int32_t na = static_cast<int32_t>(random() % (round % 4 == 0 ? 2000 : 60));
        const int32_t nb = static_cast<int32_t>(random() % (round % 3 == 0 ? 2000 : 60));
        CiteTable a, b, merged, inPlace;
        fill(a, randomPositions(random, na, ordered));
        fill(b, randomPositions(random, nb, ordered));
        ASSERT_EQ(merged.setIntersection(a, b), 0);
        inPlace.copyFrom(a);
        ASSERT_EQ(inPlace.intersectWith(b), 0);
        const std::vector<int32_t> expected = stored(merged);
        ASSERT_EQ(stored(inPlace), expected) << "round " << round;
        ASSERT_EQ(inPlace.count(), static_cast<int32_t>(expected.size()));
        std::vector<int32_t> reversed(expected.rbegin(), expected.rend());
        ASSERT_EQ(backwards(inPlace), reversed);
        ASSERT_EQ(inPlace.blockCount(), std::max<int32_t>(1, (inPlace.count() + CiteRecord::kCapacity - 1) /
                                                                 CiteRecord::kCapacity));
        // The table grows on from where the intersection left it.
        inPlace.add(1);
        ASSERT_EQ(inPlace.count(), static_cast<int32_t>(expected.size()) + 1);
        ASSERT_EQ(stored(inPlace).back(), 1);
    }
}

TEST(CiteTableInPlace, IntersectingWithItselfKeepsTheTable)
{
    CiteTable table;
    fill(table, {9, 7, 7, 3});
    ASSERT_EQ(table.intersectWith(table), 0);
    EXPECT_EQ(stored(table), (std::vector<int32_t>{9, 7, 7, 3}));
}

TEST(CiteTableInPlace, ReverseOverBlocks)
{
    std::mt19937 random(8);
    for (const int32_t n : {0, 1, 2, 3, 510, 511, 512, 1022, 1023, 1500}) {
        CiteTable table;
        const std::vector<int32_t> positions = randomPositions(random, n, n % 2 == 0);
        fill(table, positions);
        table.getFirst();   // a reading position left behind
        ASSERT_EQ(table.reverse(), 0);
        const std::vector<int32_t> reversed(positions.rbegin(), positions.rend());
        ASSERT_EQ(stored(table), reversed) << n;
        ASSERT_EQ(backwards(table), positions) << n;
        ASSERT_EQ(table.count(), static_cast<int32_t>(positions.size()));
    }
}

}  // namespace

// Runs of positions appended to one table and united in one step must give
// the table that uniting the first run with each later one in turn gives:
// the same positions in the same order, for runs in index order and for
// runs a damaged list delivers out of order.
#include "trie/citetable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Runs = std::vector<std::vector<int32_t>>;

std::vector<int32_t> stored(CiteTable &table)
{
    std::vector<int32_t> out;
    for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward())
        out.push_back(p);
    return out;
}

std::vector<int32_t> unitedInTurn(const Runs &runs)
{
    CiteTable result;
    for (const std::vector<int32_t> &run : runs) {
        CiteTable one;
        for (const int32_t p : run)
            one.add(p);
        EXPECT_EQ(result.unionWith(one), 0);
    }
    return stored(result);
}

std::vector<int32_t> unitedAtOnce(const Runs &runs, int32_t &rc)
{
    CiteTable table;
    std::vector<int32_t> starts;
    for (const std::vector<int32_t> &run : runs) {
        starts.push_back(table.count());
        for (const int32_t p : run)
            table.add(p);
    }
    rc = table.uniteRuns(starts.data(), static_cast<int32_t>(starts.size()));
    EXPECT_EQ(table.count(), static_cast<int32_t>(stored(table).size()));
    return stored(table);
}

TEST(CiteTableUniteRuns, GivesWhatUnitingInTurnGives)
{
    struct Case {
        const char *label;
        Runs runs;
    };
    const Case cases[] = {
        {"one run", {{9, 5, 2}}},
        {"two apart", {{9, 5, 2}, {8, 4, 1}}},
        {"equal positions once", {{9, 5, 2}, {9, 6, 2}, {5, 3}}},
        {"an empty run between", {{7, 3}, {}, {6}}},
        {"the same run twice", {{12, 11, 10}, {12, 11, 10}}},
        {"a later run larger", {{3, 2}, {900, 800, 700, 1}}},
        {"a run that rises", {{9, 5, 2}, {1, 4, 8}, {6}}},
        {"a run that repeats", {{9, 5, 5, 2}, {5, 3}}},
        {"the first run out of order", {{2, 9, 5}, {8, 4}}},
    };
    for (const Case &c : cases) {
        int32_t rc = -1;
        EXPECT_EQ(unitedAtOnce(c.runs, rc), unitedInTurn(c.runs)) << c.label;
        EXPECT_EQ(rc, 0) << c.label;
    }
}

TEST(CiteTableUniteRuns, RandomRunsAcrossBlocks)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        Runs runs(1 + random() % 6);
        for (std::vector<int32_t> &run : runs) {
            // Long runs cross the table's blocks of 511.
            const int32_t n = static_cast<int32_t>(random() % (round % 10 == 0 ? 1500 : 40));
            int32_t p = 1 + static_cast<int32_t>(random() % 100000);
            for (int32_t i = 0; i < n; ++i) {
                run.push_back(p);
                // Most runs fall; a few step up or stand still, as a damaged
                // list can deliver them.
                const uint32_t step = random() % 50;
                p = round % 7 == 3 && step < 3 ? p + static_cast<int32_t>(step) : p - 1 - static_cast<int32_t>(step);
                if (p < 1)
                    break;
            }
        }
        int32_t rc = -1;
        ASSERT_EQ(unitedAtOnce(runs, rc), unitedInTurn(runs)) << "round " << round;
        ASSERT_EQ(rc, 0);
    }
}

TEST(CiteTableUniteRuns, StartsThatDoNotFitAreRefused)
{
    CiteTable table;
    for (const int32_t p : {9, 7, 5, 3})
        table.add(p);
    const std::vector<std::vector<int32_t>> bad = {{0, 5}, {0, 3, 2}, {0, -1}};
    for (const std::vector<int32_t> &starts : bad) {
        EXPECT_EQ(table.uniteRuns(starts.data(), static_cast<int32_t>(starts.size())), -1);
        EXPECT_EQ(stored(table), (std::vector<int32_t>{9, 7, 5, 3}));
    }
}

}  // namespace

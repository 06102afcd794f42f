/*
 * Looks up ids by name and names by id in two maps built from static tables, one ignoring case and
 * one respecting it. Both keep their entries sorted, so an index into the map follows name order
 * and not table order.
 */
#include "objects/containers/nametoidmap.h"

#include <gtest/gtest.h>

namespace {

// The last pair ends the table and is not counted: seven pairs give a count of 6.
const INameIdPair kTags[] = {{"body", 1}, {"HEAD", 2}, {"title", 3}, {"BR", 4},
                             {"\xc9tude", 5}, {"br", 6}, {"", 0}};

TEST(INameToIdMap, IgnoresCase)
{
    INameToIdMap map(kTags);
    EXPECT_EQ(map.count(), 6);
    EXPECT_EQ(map.getId("BODY"), 1);
    EXPECT_EQ(map.getId("head"), 2);
    EXPECT_EQ(map.getId("Title"), 3);
    EXPECT_EQ(map.getId("\xe9TUDE"), 5);  // Windows-1252 letters too
    EXPECT_EQ(map.getId("missing"), -1);
    EXPECT_EQ(map.getId(nullptr), -1);
    const int32_t br = map.getId("Br");
    // "BR" and "br" are equal here, and which of them is found is left open.
    EXPECT_TRUE(br == 4 || br == 6);
    EXPECT_STREQ(map.getName(3), "title");
    EXPECT_EQ(map.getName(99), nullptr);
    for (int32_t i = 1; i < map.count(); ++i)
        EXPECT_FALSE(map[i] < map[i - 1]);
    INameToIdMap firstTwo(kTags, 2);
    EXPECT_EQ(firstTwo.count(), 2);
    EXPECT_EQ(firstTwo.getId("title"), -1);
}

TEST(NameToIdMap, IsCaseSensitive)
{
    const NameIdPair words[] = {{"par", 10}, {"Par", 11}, {"b", 12}, {nullptr, 0}};
    NameToIdMap map(words);
    EXPECT_EQ(map.count(), 3);
    EXPECT_EQ(map.getId("par"), 10);
    EXPECT_EQ(map.getId("Par"), 11);
    EXPECT_EQ(map.getId("PAR"), -1);
    EXPECT_STREQ(map.getName(12), "b");
    // Capitals sort before small letters, so "Par" precedes "b" and "par".
    EXPECT_STREQ(map[0].name, "Par");
}

}  // namespace

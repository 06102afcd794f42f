/*
 * Checks the table that maps message numbers to texts. Its two sizes limit the text store and the
 * range of ids; texts come from the built-in set when first asked for, from setString, or from a
 * stream written by another table. getString tells of a failure with null, while getText puts a
 * readable text in its place.
 */
#include "objects/messages/enumstringtable.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

TEST(EnumStringTable, TextsByNumber)
{
    EnumStringTable &table = messageTextTable();
    EXPECT_STREQ(table.getText(143), "$E Unable to write file \"%s\".");
    EXPECT_STREQ(table.getText(9), "Missing string");
    // Ids run from 0 to 3999, so 4000 is just outside and gets the bracketed text; id 9 is inside
    // but has no text of its own.
    EXPECT_STREQ(table.getText(4000), "[Missing string]");
    EXPECT_EQ(table.getString(-1), nullptr);
    EXPECT_EQ(table.idCount(), 4000);
}

TEST(EnumStringTable, LoadsEachTextOnce)
{
    EnumStringTable table(32000, 400);
    const char *first = table.getString(143);
    EXPECT_EQ(table.loadCount(), 1);
    EXPECT_EQ(table.getString(143), first);
    EXPECT_EQ(table.getString(9), EnumStringTable::kMissing);
    EXPECT_EQ(table.getString(9), EnumStringTable::kMissing);
    // A missing text is remembered too: four requests cost two loads, one for 143 and one for 9.
    EXPECT_EQ(table.loadCount(), 2);
}

TEST(EnumStringTable, FullStoreLeavesTextsUncached)
{
    EnumStringTable table(20, 400);
    EXPECT_EQ(table.getString(143), nullptr);
    EXPECT_EQ(table.getString(143), nullptr);
    // Text 143 has 29 characters and cannot fit a store of 20. Nothing is cached, so the second
    // request loads again.
    EXPECT_EQ(table.loadCount(), 2);
    EXPECT_STREQ(table.getText(143), "[Missing string]");
    // The failed loads used up no room, so a short text still fits.
    EXPECT_EQ(table.setString(5, "short"), 0);
    EXPECT_EQ(table.setString(6, "this does not fit any more"), -1);
}

TEST(EnumStringTable, SetStringKeepsTheFirstText)
{
    EnumStringTable table(1000, 10);
    EXPECT_EQ(table.setString(3, "three"), 0);
    // Success here does not mean that the text was stored: the id already has one, and the first
    // stays.
    EXPECT_EQ(table.setString(3, "other"), 0);
    EXPECT_STREQ(table.getString(3), "three");
    EXPECT_EQ(table.setString(10, "x"), -1);
    EXPECT_EQ(table.setString(-1, "x"), -1);
    // Counts up to the highest id in use, 3 + 1, and not the number of texts.
    EXPECT_EQ(table.usedIds(), 4);
}

TEST(EnumStringTable, StreamRoundTripKeepsEveryId)
{
    // More than 500 ids: a table of any size reads back whole.
    EnumStringTable table(64000, 2000);
    for (int32_t id = 0; id < 1500; id += 3)
        ASSERT_EQ(table.setString(id, ("text " + std::to_string(id)).c_str()), 0);
    table.getString(143); // loaded, not set: written as well when inside the used range
    std::stringstream stream;
    ASSERT_EQ(table.write(stream), 0);
    // Built with default sizes, so reading must make room for whatever the stream holds.
    EnumStringTable back;
    ASSERT_EQ(back.read(stream), 0);
    EXPECT_EQ(back.usedIds(), table.usedIds());
    for (int32_t id = 0; id < 1500; id += 3) {
        const char *b = back.getString(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_STREQ(table.getString(id), b) << id;
    }
    ASSERT_NE(back.getString(143), nullptr);
    EXPECT_STREQ(back.getString(143), "$E Unable to write file \"%s\".");
}

TEST(EnumStringTable, DamagedStreamsAreRefused)
{
    EnumStringTable table(1000, 10);
    table.setString(1, "one");
    table.setString(2, "two");
    std::stringstream stream;
    table.write(stream);
    const std::string good = stream.str();

    EnumStringTable target(1000, 10);
    target.setString(0, "kept");
    // Every shortened stream must be refused, and the target must keep its old text, so read may
    // replace the table only after the whole stream has proved good.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::istringstream in(good.substr(0, cut));
        EXPECT_EQ(target.read(in), -1) << cut;
        EXPECT_STREQ(target.getString(0), "kept");
    }
    const char *bad[] = {"16961 1 5 0 ", "16962 1 5 9 xxxxx", "16962 99999 5 0 ",
                         "16962 1 -5 0 ", "16962 1 999999999 0 "};
    for (const char *text : bad) {
        std::istringstream in(text);
        EXPECT_EQ(target.read(in), -1) << text;
    }

    // The fixed seed repeats the same damage on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string noisy = good;
        for (int k = 0; k < 3; ++k)
            noisy[random() % noisy.size()] = static_cast<char>(random());
        std::istringstream in(noisy);
        EnumStringTable t;
        // Damage inside a text may go unnoticed, so success is allowed; the table must then answer
        // for each id without crashing.
        if (t.read(in) == 0)
            for (int32_t id = 0; id < t.usedIds(); ++id)
                (void)t.getText(id);
    }
}

// The connector table: its default and user-list contents, how words fit
// entries, the 49-entry limit, names by code, and that it fills once.
#include "search/connectortable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the one global connector table with option texts chosen by each test. The fixture stores
// a text in g_list, installs list() as the table's source and empties the table; the next lookup
// then fills it from that text, or with the defaults when it is null or blank. The table is shared
// by the tests, so the fixture goes back to a null list before and after each one. Only a pointer
// is kept here, so a text must live until the table has been filled.
const char *g_list = nullptr;
const char *list() { return g_list; }

class ConnectorTableTest : public ::testing::Test {
protected:
    void SetUp() override { useList(nullptr); }
    void TearDown() override { useList(nullptr); }
    // Leaves the table empty rather than filled: a test has to make a call that fills it, such as
    // lookup, before it looks at the entries.
    static void useList(const char *text)
    {
        g_list = text;
        table().setListSource(::list);
        table().reset();
    }
    static ConnectorTable &table() { return ConnectorTable::global(); }
    // Joins the entries in table order as "name code;". Asking for the count does not fill the
    // table, so right after a reset this gives an empty string.
    static std::string contents()
    {
        std::string out;
        for (int32_t i = 0; i < table().count(); ++i) {
            const ConnectorEntry *e = table().entry(i);
            // Also holds for names that were cut: the length is that of the stored name, not of
            // the one in the list.
            EXPECT_EQ(e->length, static_cast<int32_t>(std::strlen(e->name)));
            out += std::string(e->name) + " " + std::to_string(e->code) + ";";
        }
        return out;
    }
};

// The checks before the first lookup must stay ahead of it, because they show that loaded, count
// and entryFor leave the table empty.
TEST_F(ConnectorTableTest, FillsWithTheDefaultsOnFirstUse)
{
    EXPECT_FALSE(table().loaded());
    EXPECT_EQ(table().count(), 0);
    EXPECT_STREQ(table().entryFor(connAnd), "Unknown");  // does not fill
    EXPECT_EQ(table().lookup("and"), connAnd);
    EXPECT_TRUE(table().loaded());
    EXPECT_EQ(contents(), "XFILTER 11;NLQ 10;WORD 0;PHRASE 1;CONTAINS 2;AND 3;OR 7;NOT 8;W/ 5;WI 5;TO 9;NOTWITHIN 6;");
    EXPECT_EQ(table().entry(table().count()), nullptr);
    EXPECT_EQ(table().entry(-1), nullptr);
}

// W/, WI and NOTWITHIN need a digit right behind the full name: "w/12x" fits, while "W/", "W/x"
// and "NOTWITHINx9" are plain words.
TEST_F(ConnectorTableTest, WordsFitWholeOrAsPrefixBeforeADigit)
{
    const struct {
        const char *word;
        int32_t code;
    } cases[] = {
        {"AND", connAnd},        {"aNd", connAnd},           {"ANDY", connWord},       {"AN", connWord},
        {"", connWord},          {"WORD", connWord},         {"phrase", connPhrase},   {"W/5", connWithin},
        {"w/12x", connWithin},   {"W/", connWord},           {"W/x", connWord},        {"WI", connWord},
        {"wi0", connWithin},     {"NOTWITHIN", connWord},    {"notwithin9", connNotWithin},
        {"NOTWITHINx9", connWord}, {"notwI5", connWord},     {"\"AND", connWord},      {"TO", connTo},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table().lookup(c.word), c.code) << "'" << c.word << "'";
    EXPECT_EQ(table().lookup(nullptr), connWord);
    // A lookup gives connWord both for the entry WORD and for a word that fits nothing; the null
    // from match tells the two apart.
    EXPECT_EQ(table().match("blue"), nullptr);
    const ConnectorEntry *e = table().match("WI7");
    ASSERT_NE(e, nullptr);
    // W/ and WI share code 5, so only the name shows which entry was fitted.
    EXPECT_STREQ(e->name, "WI");
}

TEST_F(ConnectorTableTest, NamesByCode)
{
    // Of the two entries with code 5 the earlier one gives the name. This call must come before
    // the entryFor checks, which rely on a filled table.
    EXPECT_STREQ(table().nameOf(connWithin), "W/");  // fills the table
    EXPECT_STREQ(table().nameOf(connNotWithin), "NOTWITHIN");
    EXPECT_STREQ(table().nameOf(connWord), "WORD");
    // No default entry has code 4, so a gap within the range of codes is answered like a negative
    // one.
    EXPECT_STREQ(table().nameOf(4), "???");
    EXPECT_STREQ(table().nameOf(-1), "???");
    EXPECT_STREQ(table().entryFor(connOr), "OR");
    EXPECT_STREQ(table().entryFor(12), "Unknown");
}

// With no words at all the answer is true. "WORD" fails although it has an entry, since its code
// is that of an ordinary word.
TEST_F(ConnectorTableTest, AllConnectorsNeedsEveryBlankSeparatedWord)
{
    EXPECT_TRUE(table().allConnectors(""));
    EXPECT_TRUE(table().allConnectors(nullptr));
    EXPECT_TRUE(table().allConnectors("   "));
    EXPECT_TRUE(table().allConnectors("AND"));
    EXPECT_TRUE(table().allConnectors(" and  OR W/5 not "));
    EXPECT_FALSE(table().allConnectors("AND apple"));
    EXPECT_FALSE(table().allConnectors("apple"));
    EXPECT_FALSE(table().allConnectors("WORD"));
}

TEST_F(ConnectorTableTest, AUserListReplacesTheDefaults)
{
    const struct {
        const char *list;
        const char *contents;
    } cases[] = {
        {"{UND AND} {ODER OR}", "UND 3;ODER 7;"},
        {"{UND and},{ODER Or} {NICHT not} {BIS to} {NAH w/} {IN contains}", "UND 3;ODER 7;NICHT 8;BIS 9;NAH 5;IN 2;"},
        {"UND=AND ODER=OR", "UND 3;ODER 7;"},
        // A pair with an unknown meaning adds nothing; so does an odd word.
        {"{NEAR WI} {UND AND} {NOT NOTWITHIN} {ALONE}", "UND 3;"},
        {"{ALONE}", ""},
        // Names are cut to 31 characters.
        {"{ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 AND}", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234 3;"},
    };
    // The lookup of "x" is there to fill the table. The four entries from XFILTER to PHRASE stay
    // in front of any user list, even one that yields nothing.
    for (const auto &c : cases) {
        useList(c.list);
        EXPECT_EQ(table().lookup("x"), connWord);
        EXPECT_EQ(contents(), std::string("XFILTER 11;NLQ 10;WORD 0;PHRASE 1;") + c.contents) << c.list;
    }
    useList("{UND AND} {ODER OR}");
    EXPECT_EQ(table().lookup("und"), connAnd);
    EXPECT_EQ(table().lookup("AND"), connWord);
    EXPECT_EQ(table().lookup("OR"), connWord);
    EXPECT_EQ(table().lookup("W/5"), connWord);
    // A blank list means the defaults.
    useList(" \t ");
    EXPECT_EQ(table().lookup("AND"), connAnd);
    // Four fixed entries and eight default connectors.
    EXPECT_EQ(table().count(), 12);
}

TEST_F(ConnectorTableTest, FillsOnceUntilReset)
{
    useList("{UND AND}");
    EXPECT_EQ(table().lookup("UND"), connAnd);
    // Set directly, because useList would also reset the table and hide that the old contents are
    // kept.
    g_list = "{ET AND}";  // a later change of the option
    EXPECT_EQ(table().lookup("ET"), connWord);
    EXPECT_EQ(table().lookup("UND"), connAnd);
    table().reset();
    EXPECT_EQ(table().lookup("ET"), connAnd);
}

TEST_F(ConnectorTableTest, HoldsAtMost49Entries)
{
    std::string many;
    for (int i = 0; i < 60; ++i)
        many += "{C" + std::to_string(i) + " AND} ";
    // The four fixed entries leave room for 45 names, C0 to C44.
    useList(many.c_str());
    table().lookup("x");
    EXPECT_EQ(table().count(), ConnectorTable::kMaxEntries);
    EXPECT_EQ(table().lookup("C44"), connAnd);   // the 49th entry
    EXPECT_EQ(table().lookup("C45"), connWord);  // would have been the 50th
    // Adding to a full table changes nothing.
    table().add("EXTRA", connOr);
    EXPECT_EQ(table().count(), ConnectorTable::kMaxEntries);
    EXPECT_EQ(table().lookup("EXTRA"), connWord);

    table().reset();
    useList(nullptr);
    // Both adds meet an empty table, so it is not the entry limit that turns them away.
    table().add("", connWithin);  // an empty prefix would fit every number
    table().add(nullptr, connAnd);
    EXPECT_EQ(table().count(), 0);
    EXPECT_EQ(table().lookup("5"), connWord);
}

TEST_F(ConnectorTableTest, FillsOnceWhenManyThreadsAskAtOnce)
{
    std::vector<std::thread> threads;
    // No connector has code -1, so a slot its thread never wrote would fail below. The vector has
    // its full size beforehand and each thread writes its own element.
    std::vector<int32_t> codes(8, -1);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&codes, i] { codes[i] = table().lookup("NOTWITHIN3"); });
    for (std::thread &t : threads)
        t.join();
    for (const int32_t code : codes)
        EXPECT_EQ(code, connNotWithin);
    // A second fill on top of the first would show here as more than 12 entries.
    EXPECT_EQ(table().count(), 12);
}

}  // namespace

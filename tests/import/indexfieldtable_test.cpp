/*
 * Exercises a table that gives field names ids from 1 upward, finds them without regard to case,
 * and collects values for the names chosen as stored. Two helpers carry a table through its text
 * form by way of a MemoryBuffer: a count line, then one name and id per line. The tests go from
 * direct use, to a round trip through that text, to damaged and random text that must leave a
 * bounded table.
 */
#include "import/indexfieldtable.h"

#include "trie/memorybuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string written(const IndexFieldTable &table)
{
    MemoryBuffer out;
    EXPECT_EQ(table.write(out), 0);
    const std::vector<uint8_t> &bytes = out.bytes();
    return std::string(bytes.begin(), bytes.end());
}

int readFrom(IndexFieldTable &table, const std::string &text)
{
    MemoryBuffer in(std::vector<uint8_t>(text.begin(), text.end()), 32);
    return table.read(in);
}

TEST(IndexFieldTableTest, NamesIdsAndStoredValues)
{
    IndexFieldTable table;
    EXPECT_EQ(table.addField("Subject"), 1);
    EXPECT_EQ(table.addField("author"), 2);
    EXPECT_EQ(table.addField("Mail From"), 3);
    EXPECT_EQ(table.findField("SUBJECT"), 1);
    EXPECT_EQ(table.findField("mail from"), 3);
    EXPECT_EQ(table.findField("none"), -1);
    EXPECT_STREQ(table.getFieldName(1), "Subject");
    EXPECT_STREQ(table.getFieldName(0), "Unknown_field");
    EXPECT_STREQ(table.getFieldName(4), "Unknown_field");

    StringSet stored(64);
    stored.append("subj*");
    stored.append("MAIL FROM");
    table.setStoredNames(stored);
    EXPECT_TRUE(table.isStoredName("Subject"));
    EXPECT_FALSE(table.isStoredName("author"));
    // Of these four calls only the first leaves a value: author is not a stored name, blanks alone
    // count as no value, and id 9 was never given out. The two strings that come back are one name
    // and its value, with each run of blanks or tabs reduced to one blank.
    table.appendValue(1, "Subject:   hello\tworld");
    table.appendValue(2, "not stored");
    table.appendValue(3, "   ");
    table.appendValue(9, "no such field");
    StringSet values(64);
    table.getStoredValues(values);
    ASSERT_EQ(values.count(), 2);
    EXPECT_STREQ(values.getString(0), "Subject");
    EXPECT_STREQ(values.getString(1), "Subject: hello world");

    // Values are cut at their capacity.
    table.clearValues();
    table.appendValue(1, std::string(300, 'v').c_str());
    values.clear();
    table.getStoredValues(values);
    EXPECT_EQ(std::string(values.getString(1)), std::string(127, 'v'));
}

TEST(IndexFieldTableTest, WritesAndReadsNamesWithBlanks)
{
    IndexFieldTable table;
    table.addField("Subject");
    table.addField("Mail From");
    table.addField("author");
    const std::string text = written(table);
    // Names are sorted without regard to case; by plain byte order "author" would come last, since
    // lower-case letters follow upper-case ones.
    EXPECT_EQ(text, "3\nauthor 3\nMail From 2\nSubject 1\n");

    IndexFieldTable back;
    ASSERT_EQ(readFrom(back, text), 0);
    EXPECT_EQ(back.count(), 3);
    EXPECT_EQ(back.findField("mail from"), 2);
    EXPECT_STREQ(back.getFieldName(2), "Mail From");
    EXPECT_EQ(back.findField("Subject"), 1);
    EXPECT_EQ(back.findField("AUTHOR"), 3);
    EXPECT_EQ(written(back), text);
    // A file out of name order is still found by name.
    IndexFieldTable shuffled;
    ASSERT_EQ(readFrom(shuffled, "3\nSubject 1\nauthor 3\nMail From 2\n"), 0);
    EXPECT_EQ(shuffled.findField("author"), 3);
    EXPECT_EQ(shuffled.findField("subject"), 1);
    EXPECT_EQ(shuffled.findField("MAIL FROM"), 2);
    EXPECT_EQ(written(shuffled), text);

    // A table that was read goes on numbering after its highest id, here 3, and the new name must
    // not disturb the lookup of the old ones.
    EXPECT_EQ(back.addField("Title"), 4);
    EXPECT_EQ(back.findField("title"), 4);
    EXPECT_EQ(back.findField("author"), 3);
}

TEST(IndexFieldTableTest, DamagedTablesAreBounded)
{
    struct Case {
        std::string text;
        int32_t count;
    } cases[] = {
        {"", 0},
        {"2\nSubject 1\n", 1},
        {"2\nSubject 2000000000\nauthor 2\n", 1},   // id beyond the count
        {"2\nSubject -1\nauthor 0\n", 0},
        {"2\nSubject 1\nauthor 1\n", 1},            // an id taken twice
        {"2000000000\nSubject 1999999999\n", 0},    // an id no real table reaches
        {"3\nnoblank\n 2\nx 3\n", 1},
        {"abc\nSubject 1\n", 0},
    };
    for (const Case &c : cases) {
        IndexFieldTable table;
        readFrom(table, c.text);
        EXPECT_EQ(table.count(), c.count) << c.text;
    }

    // The fixed seed makes every run build the same texts, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        std::string text = std::to_string(random() % 50) + "\n";
        const int n = static_cast<int>(random() % 3000);
        for (int i = 0; i < n; ++i)
            text += static_cast<char>(random() % 4 == 0 ? ' ' : random() % 5 == 0 ? '\n' : '0' + random() % 75);
        IndexFieldTable table;
        // The cut may fall anywhere, from an empty text to the whole one, and so also inside the
        // count or a name.
        readFrom(table, text.substr(0, random() % (text.size() + 1)));
        EXPECT_LE(table.count(), 50);
        // Ids past the largest possible count, 49, are asked for as well; the call only has to
        // return.
        for (int32_t id = 0; id < 60; ++id)
            table.getFieldName(id);
    }
}

} // namespace

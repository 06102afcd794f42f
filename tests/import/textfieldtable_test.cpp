/*
 * Loads field definitions into a TextFieldTable and checks the texts, flags and limits of its
 * items and the search that each kind of item makes. The tests on the data file address items by
 * position, 0 to 5, so they depend on the order of its definitions. Selecting by file name or line
 * count takes items out of a table, so those checks start from fresh copies of the loaded one. The
 * other input is written to temporary files that the test removes after loading.
 */
#include "import/textfieldtable.h"

#include "import/indexfieldtable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

const std::string kFields = std::string(TRV_TEST_DATA_DIR) + "/import/FIELDS.DAT";

std::string tempFile(const std::string &content)
{
    // mkstemp writes the final name over the six X, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/fieldsXXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
        (void)!write(fd, content.data(), content.size());
        close(fd);
    }
    return name;
}

TEST(TextFieldTableTest, LoadsQuotedAndDefaultedDefinitions)
{
    TextFieldTable table;
    ASSERT_EQ(table.load(kFields.c_str()), 0);
    ASSERT_EQ(table.count(), 6);

    const TextFieldItem &subject = table.getItem(0);
    EXPECT_STREQ(subject.name, "Subject");
    EXPECT_STREQ(subject.startText, "Subject:");
    EXPECT_TRUE(subject.isEndOfLine());
    EXPECT_EQ(subject.lineLimit, 0);
    EXPECT_STREQ(subject.filePatterns, "*.txt");
    EXPECT_TRUE(subject.stored);
    EXPECT_FALSE(subject.caseInsensitive);
    EXPECT_FALSE(subject.useRegex);

    // A quoted name keeps its comma; an empty pattern field keeps its place
    // so that the flags after it are still the flags.
    const TextFieldItem &from = table.getItem(1);
    EXPECT_STREQ(from.name, "From, sender");
    EXPECT_EQ(from.lineLimit, 5);
    EXPECT_STREQ(from.filePatterns, "");
    EXPECT_TRUE(from.stored);

    // Flags 6: the case-insensitive search wins over the expression.
    const TextFieldItem &anyCase = table.getItem(2);
    EXPECT_TRUE(anyCase.caseInsensitive);
    EXPECT_TRUE(anyCase.useRegex);
    EXPECT_STREQ(anyCase.filePatterns, "*.txt;*.eml");
    const char *line = "The CASE: here";
    // "The " fills offsets 0 to 3, so the capital CASE: has to be found at offset 4.
    EXPECT_EQ(anyCase.find(line, anyCase.startText), line + 4);

    const TextFieldItem &regex = table.getItem(3);
    const char *reply = "Reply: yes";
    // A result equal to the line itself is a match at offset 0; the next line has Reply: at offset
    // 3 and must give null.
    EXPECT_EQ(regex.find(reply, regex.startText), reply);
    EXPECT_EQ(regex.find("No Reply: here", regex.startText), nullptr);

    // Missing trailing fields read as empty or 0.
    const TextFieldItem &end = table.getItem(4);
    EXPECT_STREQ(end.endText, "</b>");
    EXPECT_EQ(end.lineLimit, 0);
    EXPECT_STREQ(end.filePatterns, "");
    EXPECT_FALSE(end.stored);
    const char *plain = "a <B> b <b> c";
    // This search minds the case: it passes over <B> at offset 2 and stops at <b> at offset 8.
    EXPECT_EQ(end.find(plain, end.startText), plain + 8);
    EXPECT_STREQ(table.getItem(5).name, "Bare");
    EXPECT_STREQ(table.getItem(5).startText, "");
}

TEST(TextFieldTableTest, HeaderOnlyAndMissingFilesGiveEmptyTables)
{
    TextFieldTable table;
    const std::string header = tempFile("\n  \nTEXTROVA TEXT FIELD TABLE\n\n");
    EXPECT_EQ(table.load(header.c_str()), 0);
    EXPECT_EQ(table.count(), 0);
    std::remove(header.c_str());
    // The table is filled first, so the count of 0 after the failed load shows that the old items
    // are gone.
    table.load(kFields.c_str());
    EXPECT_EQ(table.load("/nonexistent/FIELDS.DAT"), -1);
    EXPECT_EQ(table.count(), 0);

    // Overlong texts are cut to 79 characters, overlong lines to 8191.
    const std::string longText(300, 'x');
    // Cut to 8191 characters, the line keeps 8191 - 602 = 7589 of the y, still more than the 79
    // that an end text holds.
    const std::string big = tempFile(longText + "," + longText + "," + std::string(9000, 'y') + "\n");
    ASSERT_EQ(table.load(big.c_str()), 0);
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(std::string(table.getItem(0).name), std::string(79, 'x'));
    EXPECT_EQ(std::string(table.getItem(0).endText), std::string(79, 'y'));
    std::remove(big.c_str());
}

TEST(TextFieldTableTest, SelectsByFileAndDropsPastTheLineLimit)
{
    TextFieldTable table;
    ASSERT_EQ(table.load(kFields.c_str()), 0);
    TextFieldTable copy;
    copy = table;
    copy.selectForFile("/Mail/Notes.TXT");
    EXPECT_EQ(copy.count(), 6);   // every pattern matches or is "*"
    copy = table;
    copy.selectForFile("/mail/a.eml");
    ASSERT_EQ(copy.count(), 5);   // Subject is for *.txt only
    for (int32_t i = 0; i < copy.count(); ++i)
        EXPECT_STRNE(copy.getItem(i).name, "Subject");
    // The copy keeps its own find functions.
    const char *line = "x CASE: y";
    for (int32_t i = 0; i < copy.count(); ++i)
        if (std::string(copy.getItem(i).name) == "Case") {
            EXPECT_EQ(copy.getItem(i).find(line, "case:"), line + 2);
        }

    copy = table;
    copy.dropPastLimit(5);
    EXPECT_EQ(copy.count(), 6);
    copy.dropPastLimit(6);
    ASSERT_EQ(copy.count(), 5);
    // Removal moves the last item into the freed slot.
    EXPECT_STREQ(copy.getItem(1).name, "Bare");

    // One name is registered beforehand and has id 1. Item 3 must reuse that id, item 0 gets the
    // next one, and six names make six ids in all. Names are compared without regard to case.
    IndexFieldTable ids;
    ids.addField("regex");
    table.assignFieldIds(ids);
    EXPECT_EQ(table.getItem(3).fieldId, 1);
    EXPECT_EQ(table.getItem(0).fieldId, 2);
    EXPECT_EQ(ids.count(), 6);
    EXPECT_EQ(ids.findField("FROM, SENDER"), table.getItem(1).fieldId);
}

TEST(TextFieldTableTest, RandomFilesLoad)
{
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        std::string content;
        const size_t n = random() % 20000;
        for (size_t i = 0; i < n; ++i)
            content += static_cast<char>(random() % 8 == 0 ? ',' : random() % 8 == 1 ? '"' : random());
        const std::string name = tempFile(content);
        TextFieldTable table;
        EXPECT_EQ(table.load(name.c_str()), 0);
        for (int32_t i = 0; i < table.count(); ++i)
            EXPECT_LT(std::strlen(table.getItem(i).name), 80u);
        std::remove(name.c_str());
    }
}

} // namespace

/*
 * Checks the message table as a whole, then selected texts, then the named numbers. messageTexts()
 * hands out the table and its size, and findMessageText() turns a number into a text, so the first
 * test walks one and queries the other for each entry. The later tests go through the lookup alone
 * and compare the wording character by character.
 */
#include "objects/messages/messagetexts.h"

#include "objects/messages/messagenumbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

TEST(MessageTexts, TableIsOrderedAndComplete)
{
    std::size_t count = 0;
    const MessageText *texts = messageTexts(count);
    // An assertion that ends the test here, so the loop and the first and last id below work on a
    // table of the expected size.
    ASSERT_EQ(count, 189u);
    std::set<int32_t> ids;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            // Strictly less, so the ids must rise and a duplicate fails as well.
            EXPECT_LT(texts[i - 1].id, texts[i].id);
        }
        ids.insert(texts[i].id);
        // Compares pointers, not characters: the lookup has to return the table's own string, not
        // an equal copy.
        EXPECT_EQ(findMessageText(texts[i].id), texts[i].text);
        // Numbered messages carry a head the channels dispatch on.
        if (texts[i].text[0] == '$') {
            EXPECT_TRUE(std::strchr("EIQ", texts[i].text[1]) && texts[i].text[2] == ' ')
                << texts[i].id;
        }
    }
    EXPECT_EQ(*ids.begin(), 1);
    // A std::set is sorted, so its two ends are the lowest and the highest id.
    EXPECT_EQ(*ids.rbegin(), 4111);
    EXPECT_EQ(findMessageText(0), nullptr);
    // 9 and 4096 lie between 1 and 4111 but belong to no message. A gap must give null, just as 0
    // and -1 below the first id do.
    EXPECT_EQ(findMessageText(9), nullptr);
    EXPECT_EQ(findMessageText(4096), nullptr);
    EXPECT_EQ(findMessageText(-1), nullptr);
}

// Texts that other code relies on, exactly.
TEST(MessageTexts, PinnedTexts)
{
    struct Case {
        int32_t id;
        const char *text;
    } cases[] = {
        {1, "$E Unable to access index in directory %s."},
        {2, "$Q There may not be enough space on drive %s.\n\n Space needed: %sk (estimated)\n"
            "Space available: %sk\n\nContinue anyway?"},
        {112, "$E Not enough memory."},
        {116, "$E Error(s) in search request: \n%s"},
        {117, "$I File \"%s\" not found."},
        {139, "$E Unable to access input file \"%s\"."},
        {143, "$E Unable to write file \"%s\"."},
        {161, "$Q Search limit reached (%ld files).  Halt search now?\n"},
        {173, "$E File \"%s\" is not a script file."},
        {182, "$Q Halt indexing?"},
        {246, " files were not indexed because they were encrypted."},
        {257, " Type:       "},
        {263, " Directory:  %-40s"},
        {265, " Modified:   %-24s   Obsolete documents: %6s "},
        {276, "%c%-8s%4s  Directory: %c:%-45s %c%c%s%c\n"},
        {286, "Page"},
        {287, "Paragraph"},
        {297, "Binary file not indexed:    %s in %s"},
        {4111, "Create Index Library"},
    };
    for (const Case &c : cases) {
        // Ends the test at a missing id, before the text comparison.
        ASSERT_NE(findMessageText(c.id), nullptr) << c.id;
        EXPECT_STREQ(findMessageText(c.id), c.text) << c.id;
    }
}

TEST(MessageTexts, NamedNumbersNameTheirTexts)
{
    EXPECT_STREQ(findMessageText(msgUnableToWriteFile), "$E Unable to write file \"%s\".");
    EXPECT_STREQ(findMessageText(msgSearchLimitReached),
                 "$Q Search limit reached (%ld files).  Halt search now?\n");
    EXPECT_STREQ(findMessageText(msgNotAScriptFile), "$E File \"%s\" is not a script file.");
    EXPECT_STREQ(findMessageText(msgUnitPage), "Page");
    EXPECT_STREQ(findMessageText(msgUnitParagraph), "Paragraph");
    EXPECT_STREQ(findMessageText(msgImageLabel), "[Image]");
    // Only the existence of these texts is required; their wording may change without touching
    // this test.
    for (int32_t n : {msgUnableToAccessIndex, msgNotEnoughMemory, msgHaltIndexing, msgIndexEmpty,
                      msgInfoType, msgReportRetrieved, msgNotAccessedNotIndexed})
        EXPECT_NE(findMessageText(n), nullptr) << n;
}

// Search listings of results files byte for byte (the heading's date line
// left out), and the listing comparison with each of its error texts.
#include "search/listingflags.h"
#include "search/searchresultsfile.h"

#include "io/iotestdir.h"
#include "objects/strings/xstring.h"
#include "search/resultstestfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The listing without its "* Search Performed: " line, whose date depends
// on the clock.
std::string withoutDateLine(const std::string &text)
{
    const std::string mark = "* Search Performed: ";
    const size_t at = text.find(mark);
    // Listings made without the heading bit hold no such line and come back unchanged, so flags
    // 0x0 can go through the same comparison.
    if (at == std::string::npos)
        return text;
    // The search starts at the mark, so this is the date line's own newline; it goes with the
    // line, and the neighbours join without a blank line.
    const size_t end = text.find('\n', at);
    return text.substr(0, at) + text.substr(end + 1);
}

class ListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hit lists hold 2, 1 and 0 positions, which gives the "3 documents containing 3 hits"
        // of kHeading; change both together. The second name has a container and an inner part,
        // listed as "box.zip -> report.doc" without the 3, and the third covers a document with no
        // hits.
        ASSERT_TRUE(writeResultsFile(results,
                                     {{"/docs/a.txt", "a.txt", 9, {3, 9}},
                                      {"/mail/box.zip>3|report.doc", "report.doc", 5, {12}},
                                      {"/docs/empty.txt", "empty.txt", 1, {}}},
                                     "alpha and beta"));
    }
    // Each call opens the results file anew but writes to the same list.txt unless given a name,
    // so a second call in one test meets the listing left by the first.
    std::string list(uint32_t flags, const std::string &name = "list.txt")
    {
        SearchResultsFile file;
        EXPECT_EQ(file.open(results.c_str(), kModeRead), 0);
        EXPECT_EQ(file.writeListing(dir.file(name).c_str(), flags), 0);
        return dir.read(name);
    }

    // Must stay before results, whose initializer calls dir.file(); members are initialized in the
    // order of declaration.
    IoTestDir dir;
    std::string results = dir.file("SRCH1.SRS");
};

const char kHeading[] = "* Textrova Search Listing\n"
                        "* Search Request:   \"alpha and beta\"\n"
                        "* Retrieved 3 documents containing 3 hits\n";

TEST_F(ListingTest, FlagsChooseHeadingCountsAndHitLines)
{
    // Bit 0x400 writes the heading, 0x01 puts the hit count before the name in five columns, 0x02
    // adds the line of positions, and 0x20 gives both count and positions. So 0x420 is a heading,
    // then "    2 /docs/a.txt" and "     {3 9 }".
    struct Case {
        uint32_t flags;
        std::string expected;
    } cases[] = {
        {0x400, std::string(kHeading) + "/docs/a.txt\n/mail/box.zip -> report.doc\n/docs/empty.txt\n"},
        {0x401, std::string(kHeading) + "    2 /docs/a.txt\n    1 /mail/box.zip -> report.doc\n"
                                        "    0 /docs/empty.txt\n"},
        {0x402, std::string(kHeading) + "/docs/a.txt\n     {3 9 }\n/mail/box.zip -> report.doc\n     {12 }\n"
                                        "/docs/empty.txt\n     {}\n"},
        {0x420, std::string(kHeading) + "    2 /docs/a.txt\n     {3 9 }\n    1 /mail/box.zip -> report.doc\n"
                                        "     {12 }\n    0 /docs/empty.txt\n     {}\n"},
        {0x0, "/docs/a.txt\n/mail/box.zip -> report.doc\n/docs/empty.txt\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withoutDateLine(list(c.flags)), c.expected) << std::hex << c.flags;
    // The comparisons above drop the date line and would pass if it were never written, so its
    // presence is checked here.
    const std::string text = list(0x400);
    EXPECT_NE(text.find("* Search Performed: "), std::string::npos);
}

TEST_F(ListingTest, AppendingKeepsWhatTheFileHeld)
{
    dir.write("list.txt", "earlier line\n");
    // 0x801 is the append bit 0x800 with counts, and no heading.
    EXPECT_EQ(list(0x801), "earlier line\n    2 /docs/a.txt\n    1 /mail/box.zip -> report.doc\n"
                           "    0 /docs/empty.txt\n");
    // Without the append bit the file is replaced.
    EXPECT_EQ(list(0x0), "/docs/a.txt\n/mail/box.zip -> report.doc\n/docs/empty.txt\n");
}

TEST_F(ListingTest, UnwritableListingGivesMessage143Result)
{
    SearchResultsFile file;
    ASSERT_EQ(file.open(results.c_str(), kModeRead), 0);
    EXPECT_EQ(file.writeListing(dir.file("no/such/folder/list.txt").c_str(), 0x400), -1);
    EXPECT_EQ(file.writeListing("", 0x400), -1);
}

TEST_F(ListingTest, CompareListingFindsTheItemWithItsHits)
{
    // The folder and the case of the listed name do not matter: C:\DOCS\A.TXT answers to "a.txt".
    // Nor does the count column, as 12 stands here beside two positions.
    dir.write("cmp.txt", "* Textrova Search Listing\n   12 C:\\DOCS\\A.TXT\n     {3 9 }\n");
    const std::string cmp = dir.file("cmp.txt");
    // A 0 ends the expected positions.
    const int32_t hits39[] = {3, 9, 0};
    XString error;
    EXPECT_EQ(SearchResultsFile::compareListing(cmp.c_str(), "a.txt", hits39, error), 0);
    EXPECT_STREQ(error.c_str(), "");
    // A leading ~ turns the question round: finding the item is now the failure, and the message
    // names it without the ~.
    EXPECT_EQ(SearchResultsFile::compareListing(cmp.c_str(), "~a.txt", hits39, error), -1);
    EXPECT_STREQ(error.c_str(), "Item should not be retrieved: a.txt");
    // An item the listing does not hold, asked not to be there.
    EXPECT_EQ(SearchResultsFile::compareListing(cmp.c_str(), "~b.txt", hits39, error), 0);

    // A listing the results file wrote compares as well (a blank line
    // between name and hits is skipped).
    list(0x420, "mine.txt");
    // The item is matched by the part after the arrow in "/mail/box.zip -> report.doc".
    const int32_t hits12[] = {12, 0};
    EXPECT_EQ(SearchResultsFile::compareListing(dir.file("mine.txt").c_str(), "REPORT.DOC", hits12, error), 0)
        << error.c_str();
    dir.write("blank.txt", "    2 /x/a.txt\n\n     {3 9 }\n");
    EXPECT_EQ(SearchResultsFile::compareListing(dir.file("blank.txt").c_str(), "a.txt", hits39, error), 0)
        << error.c_str();
}

TEST_F(ListingTest, CompareListingErrorTexts)
{
    const int32_t hits39[] = {3, 9, 0};
    const int32_t hits3[] = {3, 0};
    const int32_t hits394[] = {3, 9, 4, 0};
    // Positions are compared in order, and the first difference is reported. {3 8 } against 3, 9
    // passes 3 and stops at "8 != 9"; a surplus 9 meets the closing 0, hence "9 != 0"; a line that
    // ends too soon gives "Hit not found: 4".
    struct Case {
        // Null stands for a listing that does not exist.
        const char *listing;
        const char *item;
        const int32_t *expected;
        const char *error;
    } cases[] = {
        {nullptr, "a.txt", hits39, "Unable to open file "},
        {"   2 /d/b.txt\n     {3 9 }\n", "a.txt", hits39, "Not retrieved: a.txt"},
        {"   2 /d/a.txt\n     {3 9 }\n   2 /e/A.TXT\n     {3 9 }\n", "a.txt", hits39,
         "Duplicate item: a.txt in    2 /e/A.TXT"},
        {"   2 /d/a.txt\n     {3 9 }\n", "~a.txt", hits39, "Item should not be retrieved: a.txt"},
        {"   2 /d/a.txt\n     {3 8 }\n", "a.txt", hits39, "Hits mismatch: 8 != 9 in      {3 8 }"},
        {"   2 /d/a.txt\n     {3 9 }\n", "a.txt", hits3, "Hits mismatch: 9 != 0 in      {3 9 }"},
        {"   2 /d/a.txt\n     {3 x }\n", "a.txt", hits39, "Hits mismatch: x != 9 in      {3 x }"},
        {"   2 /d/a.txt\n     {3 9 }\n", "a.txt", hits394, "Hit not found: 4 in      {3 9 }"},
        {"   2 /d/a.txt", "a.txt", hits3, "Hit not found: 3 in "},
        {"* a.txt heading\n", "a.txt", hits3, "Not retrieved: a.txt"},
    };
    for (const Case &c : cases) {
        const std::string name = c.listing != nullptr ? dir.write("case.txt", c.listing) : dir.file("none.txt");
        XString error;
        EXPECT_EQ(SearchResultsFile::compareListing(name.c_str(), c.item, c.expected, error), -1) << c.error;
        std::string expected = c.error;
        // The message ends with the path, which is known only at run time.
        if (c.listing == nullptr)
            expected += name;
        EXPECT_EQ(std::string(error.c_str()), expected);
    }
}

TEST_F(ListingTest, CompareListingOfRandomTextGivesAnAnswer)
{
    // A fixed seed repeats the same 300 texts in every run, so a failing round can be reproduced.
    std::mt19937 random(7);
    // The characters a listing is made of, so that many texts come near to names, hit lines and
    // headings; about one character in 50 is an arbitrary byte instead, zero included.
    const std::string alphabet = "a.tx {}*~0123456789\n\r\t";
    const int32_t hits[] = {3, 9, 0};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 400);
        for (int i = 0; i < n; ++i)
            text += random() % 50 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        const std::string name = dir.write("random.txt", text);
        XString error;
        const int result = SearchResultsFile::compareListing(name.c_str(), round % 2 ? "a.txt" : "~a.txt", hits, error);
        // Either answer will do, but a -1 must come with a text.
        EXPECT_TRUE(result == 0 || (result == -1 && !error.isBlank()));
    }
}

}  // namespace

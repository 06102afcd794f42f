// The search filter's text block: written and read back, cut to its
// fields, and read safely from damaged text.
#include "index/searchfilter.h"

#include "objects/strings/cstrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

namespace {

// The six texts all differ, so a value read into the wrong field shows up, and the two date
// numbers are not 0, so that a cleared field can be told from a kept one.
SearchFilter sampleFilter()
{
    SearchFilter f;
    strCopy(f.nameMatch, "*.txt *.doc", SearchFilter::kNameSize);
    strCopy(f.nameNotMatch, "~*", SearchFilter::kNameSize);
    strCopy(f.sizeGreaterThan, "1000", SearchFilter::kLimitSize);
    strCopy(f.sizeLessThan, "200000", SearchFilter::kLimitSize);
    strCopy(f.dateAfter, "M01/D01/Y1999", SearchFilter::kLimitSize);
    strCopy(f.dateBefore, "M12/D31/Y1999", SearchFilter::kLimitSize);
    f.dateDelta = 5;
    f.dateUnits = 2;
    return f;
}

TEST(SearchFilter, StartsClearedAndDumpsItsSixTexts)
{
    SearchFilter empty;
    EXPECT_STREQ(empty.nameMatch, "");
    EXPECT_EQ(empty.dateDelta, 0);
    EXPECT_EQ(empty.dateUnits, 0);

    std::ostringstream out;
    // The date delta and units are set in the sample but have no line in the dump.
    sampleFilter().dump(out);
    EXPECT_EQ(out.str(),
              "Filter\r\nname = *.txt *.doc\r\nname != ~*\r\nsize > 1000\r\nsize < 200000\r\n"
              "date after M01/D01/Y1999\r\ndate before M12/D31/Y1999\r\nEnd Filter\r\n");
}

TEST(SearchFilter, ReadsBackWhatItDumpsButNotTheDateDelta)
{
    std::ostringstream out;
    const SearchFilter f = sampleFilter();
    f.dump(out);
    // The line behind "End Filter" must stay unread; otherwise it would replace the name pattern
    // with "after the end".
    std::istringstream in(out.str() + "name = after the end\r\n");
    SearchFilter back;
    // Set to 9 so that the 0 expected below proves that read() cleared it.
    back.dateDelta = 9;
    back.read(in);
    EXPECT_STREQ(back.nameMatch, f.nameMatch);
    EXPECT_STREQ(back.nameNotMatch, f.nameNotMatch);
    EXPECT_STREQ(back.sizeGreaterThan, f.sizeGreaterThan);
    EXPECT_STREQ(back.sizeLessThan, f.sizeLessThan);
    EXPECT_STREQ(back.dateAfter, f.dateAfter);
    EXPECT_STREQ(back.dateBefore, f.dateBefore);
    EXPECT_EQ(back.dateDelta, 0);   // cleared, not stored
    EXPECT_EQ(back.dateUnits, 0);
}

TEST(SearchFilter, LinesAreTrimmedAndCutToTheirFields)
{
    // Longer than a line may count. Two blanks and the seven characters of "name = " use up nine
    // places, which leaves kLineSize - 9 of the n's.
    const std::string longName(600, 'n');
    const std::string longSize(40, '9');
    std::istringstream in("  name = " + longName + "  \n\tsize > " + longSize +
                          "\nsize <\nunknown line\ndate after   M02/D03/Y2004\n" + std::string(5000, 'x') +
                          "date before M01\nEnd Filter trailing\nsize < 5\n");
    SearchFilter f;
    // The stale text must go, as "size <" comes without a value. "End Filter trailing" must still
    // end the block, or the last line would put "5" here.
    strCopy(f.sizeLessThan, "stale", SearchFilter::kLimitSize);
    f.read(in);
    // A line counts only up to 512 characters, its leading blanks and key
    // among them.
    EXPECT_EQ(std::string(f.nameMatch), std::string(SearchFilter::kLineSize - 9, 'n'));
    EXPECT_EQ(std::string(f.sizeGreaterThan), std::string(SearchFilter::kLimitSize - 1, '9'));
    EXPECT_STREQ(f.sizeLessThan, "");
    // The key ends with one blank. Of the three blanks in the line, the other two therefore belong
    // to the value and are kept.
    EXPECT_STREQ(f.dateAfter, "  M02/D03/Y2004");
    EXPECT_STREQ(f.dateBefore, "");   // behind a long line's first 512 characters
}

TEST(SearchFilter, RandomTextReadsWithinTheRecord)
{
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        // Keys, line ends and filler are strung together at random, so sound lines, broken keys
        // and early ends all occur. The index below is drawn from 11, which must stay the number
        // of pieces.
        const char *pieces[] = {"name = ", "name != ", "size > ", "size < ", "date after ", "date before ",
                                "End Filter", "\n", "\r\n", " ", "x"};
        for (int i = 0; i < 60; ++i) {
            text += pieces[random() % 11];
            // About one piece in four is followed by up to 699 copies of one random byte, enough
            // to overrun a line and each field; that byte may also be a zero or a line end.
            if (random() % 4 == 0)
                text += std::string(random() % 700, static_cast<char>(random()));
        }
        std::istringstream in(text);
        SearchFilter f;
        f.read(in);
        EXPECT_LT(std::strlen(f.nameMatch), static_cast<size_t>(SearchFilter::kNameSize));
        // strnlen() returns the limit itself when it finds no zero, so a smaller result proves
        // that the text ends within its field.
        EXPECT_LT(strnlen(f.dateBefore, SearchFilter::kLimitSize), static_cast<size_t>(SearchFilter::kLimitSize));
    }
}

}  // namespace

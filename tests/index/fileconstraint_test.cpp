// The constraint texts each class builds from values and from text, read
// back as numbers and dates, and written in request form.
#include "index/fileconstraint.h"

#include "objects/messages/datetime.h"
#include "objects/text/searchchars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The fields of DateTime are narrower than int, hence the casts. Without a time the result is
// midnight, the first moment of the day.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    DateTime d;
    d.year = static_cast<int16_t>(year);
    d.month = static_cast<int8_t>(month);
    d.day = static_cast<int8_t>(day);
    d.hour = static_cast<int8_t>(hour);
    d.minute = static_cast<int8_t>(minute);
    d.second = static_cast<int8_t>(second);
    return d;
}

std::string formatted(const FileConstraint &c, char op)
{
    XString out;
    c.format(out, op);
    return out.c_str();
}

}  // namespace

// Each row: a constraint, its text, its ends read back (high 0 for a single
// value) and its request form under the '&' and '~' operators. Dates are
// written by hand from the MS-DOS layout (7 bits year - 1980, 4 month,
// 5 day, 5 hour, 6 minute, 5 seconds / 2).
TEST(FileConstraintTexts, ValuesRangesAndTexts)
{
    // The constraints are held by base pointer, so one loop serves all classes. For name and path
    // rows low and high are mere fillers, since only numeric constraints are asked for a range.
    struct Case {
        FileConstraint *constraint;
        const char *text;
        int32_t low;
        int32_t high;
        const char *required;
        const char *excluded;
    };
    SizeConstraint size4096(4096);
    SizeConstraint size100to500(100, 500);
    SizeConstraint sizeOpen(100, 0);
    SizeConstraint minusOne(-1);
    SizeConstraint tooLarge("99999999999");
    SizeConstraint words("12 kB");
    SizeConstraint none("abc");
    SizeConstraint openText("100~~");
    // A missing low end of a number becomes 0, while a missing high end, or a high end given as 0,
    // becomes 0x7fffffff.
    SizeConstraint lowText("~~500");
    IntegerConstraint ints("10~~20");
    IntegerConstraint negative("-5");
    IntegerConstraint zeroHigh("3~~0");
    NameConstraint name("/Docs/A Report.TXT");
    PathConstraint path("/Docs");
    // Worked out: year 19 << 25 is 0x26000000, month 5 << 21 is 0x00a00000 and day 1 << 16 is
    // 0x00010000; hour 13 << 11 is 0x6800 and minute 59 << 5 is 0x0760. Together they give
    // 0x26a16f60.
    ModDateConstraint may(at(1999, 5, 1, 13, 59, 0));
    // Seconds are stored halved, so second 1 becomes 0 and the text equals that of the constraint
    // above.
    ModDateConstraint oddSecond(at(1999, 5, 1, 13, 59, 1));
    ModDateConstraint late(at(2050, 6, 1, 8, 0, 0));
    CreateDateConstraint early(at(1975, 6, 1, 10, 0, 0));
    // The braces are needed: with round brackets this line would declare a function instead of a
    // constraint.
    CreateDateConstraint noDate{DateTime()};
    // An empty date as the high end leaves the range open, and the request form then writes
    // nothing after the range mark.
    ModDateConstraint openDates(at(1999, 1, 1), DateTime());
    ModDateConstraint day("M01/D01/Y1999");
    ModDateConstraint usDay("12/31/1999");
    ModDateConstraint year("M01/D01/Y1999~~M12/D31/Y1999");
    // The missing low end becomes 0x00210000, the first day of 1980, and not 0, which stands for
    // no date.
    ModDateConstraint upTo("~~M12/D31/Y1999");
    ModDateConstraint from("M01/D01/Y2040~~");
    // Both ends are held at the last moment of 2043, so the range shrinks to 0x7f9fbf7d twice.
    // That differs from an open end, which is 0x7fffffff.
    ModDateConstraint beyond("M01/D01/Y2050~~M01/D01/Y2060");
    ModDateConstraint nothing("no date");
    const Case cases[] = {
        {&size4096, "!s00001000", 4096, 0, "size \"4096\"", "size \"~4096\""},
        {&size100to500, "!s00000064~~!s000001f4", 100, 500, "size \"100~~500\"",
         "size \"~100~~500\""},
        {&sizeOpen, "!s00000064~~!s7fffffff", 100, 0x7fffffff, "size \"100~~2147483647\"",
         "size \"~100~~2147483647\""},
        // Eight digits of the 32-bit value, never sixteen.
        {&minusOne, "!sffffffff", -1, 0, "size \"-1\"", "size \"~-1\""},
        {&tooLarge, "!s7fffffff", 0x7fffffff, 0, "size \"2147483647\"", "size \"~2147483647\""},
        {&words, "!s0000000c", 12, 0, "size \"12\"", "size \"~12\""},
        {&none, "!s00000000", 0, 0, "size \"0\"", "size \"~0\""},
        {&openText, "!s00000064~~!s7fffffff", 100, 0x7fffffff, "size \"100~~2147483647\"",
         "size \"~100~~2147483647\""},
        {&lowText, "!s00000000~~!s000001f4", 0, 500, "size \"0~~500\"", "size \"~0~~500\""},
        {&ints, "!i0000000a~~!i00000014", 10, 20, "int \"10~~20\"", "int \"~10~~20\""},
        {&negative, "!ifffffffb", -5, 0, "int \"-5\"", "int \"~-5\""},
        {&zeroHigh, "!i00000003~~!i7fffffff", 3, 0x7fffffff, "int \"3~~2147483647\"",
         "int \"~3~~2147483647\""},
        {&name, "!n/docs/a report.txt", 0, 0, "name \"/docs/a report.txt\" ",
         "excl \"/docs/a report.txt\" "},
        {&path, "!p/docs", 0, 0, "path \"/docs\" ", "path \"/docs\" "},
        {&may, "!d26a16f60", 0x26a16f60, 0, "date \"M05/D01/Y1999\"", "date \"~M05/D01/Y1999\""},
        {&oddSecond, "!d26a16f60", 0x26a16f60, 0, "date \"M05/D01/Y1999\"",
         "date \"~M05/D01/Y1999\""},
        // After 2043 the MS-DOS form would set bit 31 and sort below every
        // date: held at 2043-12-31 23:59:58 like the record file holds it.
        {&late, "!d7f9fbf7d", 0x7f9fbf7d, 0, "date \"M12/D31/Y2043\"", "date \"~M12/D31/Y2043\""},
        // Before 1980 the form keeps month and day in year 1980: held at
        // its first moment instead, so that order is kept.
        {&early, "!c00210000", 0x00210000, 0, "created \"M01/D01/Y1980\"",
         "created \"~M01/D01/Y1980\""},
        {&noDate, "!c00000000", 0, 0, "created \"M00/D00/Y1980\"", "created \"~M00/D00/Y1980\""},
        {&openDates, "!d26210000~~!d7fffffff", 0x26210000, 0x7fffffff, "date \"M01/D01/Y1999~~\"",
         "date \"~M01/D01/Y1999~~\""},
        // A date of a text covers its whole day.
        {&day, "!d26210000~~!d2621bf7d", 0x26210000, 0x2621bf7d,
         "date \"M01/D01/Y1999~~M01/D01/Y1999\"", "date \"~M01/D01/Y1999~~M01/D01/Y1999\""},
        {&usDay, "!d279f0000~~!d279fbf7d", 0x279f0000, 0x279fbf7d,
         "date \"M12/D31/Y1999~~M12/D31/Y1999\"", "date \"~M12/D31/Y1999~~M12/D31/Y1999\""},
        {&year, "!d26210000~~!d279fbf7d", 0x26210000, 0x279fbf7d,
         "date \"M01/D01/Y1999~~M12/D31/Y1999\"", "date \"~M01/D01/Y1999~~M12/D31/Y1999\""},
        {&upTo, "!d00210000~~!d279fbf7d", 0x00210000, 0x279fbf7d,
         "date \"M01/D01/Y1980~~M12/D31/Y1999\"", "date \"~M01/D01/Y1980~~M12/D31/Y1999\""},
        {&from, "!d78210000~~!d7fffffff", 0x78210000, 0x7fffffff, "date \"M01/D01/Y2040~~\"",
         "date \"~M01/D01/Y2040~~\""},
        {&beyond, "!d7f9fbf7d~~!d7f9fbf7d", 0x7f9fbf7d, 0x7f9fbf7d,
         "date \"M12/D31/Y2043~~M12/D31/Y2043\"", "date \"~M12/D31/Y2043~~M12/D31/Y2043\""},
        {&nothing, "!d00000000", 0, 0, "date \"M00/D00/Y1980\"", "date \"~M00/D00/Y1980\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.constraint->text().c_str(), c.text);
        if (const auto *numeric = dynamic_cast<const NumericConstraint *>(c.constraint)) {
            // No row expects -2, so an end that getRange leaves unset is noticed.
            int32_t low = -2;
            int32_t high = -2;
            numeric->getRange(low, high);
            EXPECT_EQ(low, c.low);
            EXPECT_EQ(high, c.high);
        }
        EXPECT_EQ(formatted(*c.constraint, '&'), c.required);
        EXPECT_EQ(formatted(*c.constraint, '~'), c.excluded);
        // The base class writes the same from the text alone.
        EXPECT_EQ(formatted(FileConstraint(c.text), '|'), formatted(*c.constraint, '|'));
    }
}

TEST(FileConstraintTexts, CopiesAndUnknownCodes)
{
    const ModDateConstraint year("M01/D01/Y1999~~M12/D31/Y1999");
    const ModDateConstraint copy(year);
    EXPECT_STREQ(copy.text().c_str(), year.text().c_str());
    FileConstraint assigned;
    // Assigning to the base class keeps only the base part, so the text alone must carry the whole
    // constraint. The 900 letters show that it is not cut to a short buffer, and they come back in
    // lower case.
    assigned = NameConstraint(std::string(900, 'A').c_str());
    EXPECT_EQ(std::string(assigned.text().c_str()), "!n" + std::string(900, 'a'));

    // No text, a mark without a code, an unknown code and a code without its mark: format must
    // write nothing for these rather than a broken request.
    for (const char *text : {"", "!", "!x00000001", "xs00000001"})
        EXPECT_EQ(formatted(FileConstraint(text), '&'), "") << text;
}

TEST(FileConstraintDates, RangeEndsAsDates)
{
    DateTime low;
    DateTime high;
    ModDateConstraint("M01/D01/Y1999~~M12/D31/Y1999").getDateRange(low, high);
    EXPECT_EQ(low, at(1999, 1, 1));
    // The end of the day reads back as second 58, because 59 / 2 is 29 and 29 * 2 is 58.
    EXPECT_EQ(high, at(1999, 12, 31, 23, 59, 58));

    ModDateConstraint(at(2001, 2, 3, 4, 5, 6)).getDateRange(low, high);
    EXPECT_EQ(low, at(2001, 2, 3, 4, 5, 6));
    // A single value has 0 as its high end, which reads back as an empty date.
    EXPECT_TRUE(high.isEmpty());

    EXPECT_EQ(DateConstraint::keyValue(at(2043, 12, 31, 23, 59, 59)), 0x7f9fbf7du);
    // Year 2044 would be 64 << 25, which sets bit 31 and makes the signed value negative, so the
    // key stays at the last moment of 2043.
    EXPECT_EQ(DateConstraint::keyValue(at(2044, 1, 1)), 0x7f9fbf7du);
    EXPECT_EQ(DateConstraint::keyValue(at(1979, 12, 31, 23, 59, 58)), 0x00210000u);
    // With true the time of day gives way to the day's last moment: 0x6f60 becomes 0xbf7d, which
    // is 23:59:58, under the same date half 0x26a1.
    EXPECT_EQ(DateConstraint::keyValue(at(1999, 5, 1, 13, 59, 0), true), 0x26a1bf7du);
    // No date stays 0 even when the end of the day is asked for; otherwise it would turn into a
    // time without a day.
    EXPECT_EQ(DateConstraint::keyValue(DateTime(), true), 0u);
}

TEST(FileConstraintPaths, NamePatternOfAFolder)
{
    // A closing slash is not doubled, and the root and an empty folder both give the pattern for
    // every name. Texts that are not paths pass through unchanged.
    const struct {
        const char *text;
        const char *pattern;
    } cases[] = {
        {"!p/docs", "!n/docs/*"},
        {"!p/docs/", "!n/docs/*"},
        {"!p/", "!n/*"},
        {"!p", "!n/*"},
        {"!n*.txt", "!n*.txt"},
        {"!s00000001", "!s00000001"},
    };
    for (const auto &c : cases) {
        XString out;
        PathConstraint::toNamePattern(c.text, out);
        EXPECT_STREQ(out.c_str(), c.pattern) << c.text;
    }
    const std::string deep = "!p/" + std::string(600, 'd');
    XString out;
    PathConstraint::toNamePattern(deep.c_str(), out);
    EXPECT_EQ(std::string(out.c_str()), "!n/" + std::string(600, 'd') + "/*");
}

// The range mark is the stemming character twice, whatever it is.
TEST(FileConstraintTexts, RangeMarkFollowsTheStemmingCharacter)
{
    // The character is shared by the whole process, so it must be set back to '~' before other
    // tests run.
    SearchChars::setStemmingChar('^');
    const SizeConstraint range("1^^2");
    // While '^' is the stemming character "~~" is no range mark, so reading stops after the 1 and
    // a single value results.
    const SizeConstraint single("1~~2");
    // Formatted before the character is set back, because the mark in force must match the one
    // stored in the text when the constraint was built.
    const std::string form = formatted(range, '&');
    SearchChars::setStemmingChar('~');
    EXPECT_STREQ(range.text().c_str(), "!s00000001^^!s00000002");
    EXPECT_STREQ(single.text().c_str(), "!s00000001");
    EXPECT_EQ(form, "size \"1^^2\"");
}

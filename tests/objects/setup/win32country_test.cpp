#include "objects/setup/win32country.h"

#include "objects/messages/datetime.h"
#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

DateTime date(int y, int m, int d)
{
    DateTime t;
    t.year = static_cast<int16_t>(y);
    t.month = static_cast<int8_t>(m);
    t.day = static_cast<int8_t>(d);
    return t;
}

} // namespace

TEST(Country, PlainFormatsFollowDateOrderAndClock)
{
    Country c;
    char text[64];
    EXPECT_STREQ(c.formatDate(text, sizeof text, date(1997, 5, 17)), "05/17/97");
    c.dateOrder = Country::dayMonthYear;
    c.dateSeparator = '.';
    EXPECT_STREQ(c.formatDate(text, sizeof text, date(1997, 5, 17)), "17.05.97");
    c.dateOrder = Country::yearMonthDay;
    c.dateSeparator = '-';
    EXPECT_STREQ(c.formatDate(text, sizeof text, date(2004, 5, 17)), "04-05-17");
    EXPECT_STREQ(c.formatTime(text, sizeof text, 0, 5, 9), "12:05:09 am");
    EXPECT_STREQ(c.formatTime(text, sizeof text, 12, 5, 9), "12:05:09 pm");
    EXPECT_STREQ(c.formatTime(text, sizeof text, 14, 5, 9), "02:05:09 pm");
    c.use24Hour = 1;
    EXPECT_STREQ(c.formatTime(text, sizeof text, 14, 5, 9), "14:05:09 ");
}

TEST(Country, GenericDateParsesBackInEveryOrder)
{
    char text[64];
    Country::formatGenericDate(text, sizeof text, date(1997, 5, 17));
    EXPECT_STREQ(text, "M05/D17/Y1997");
    for (int16_t order : {0, 1, 2}) {
        Country c;
        c.dateOrder = order;
        DateTime t;
        ASSERT_EQ(c.parseDate(text, t), 0);
        EXPECT_EQ(t, date(1997, 5, 17)) << order;
        Win32Country w(order == 1 ? "dd.MM.yyyy" : order == 2 ? "yyyy-MM-dd" : "M/d/yyyy");
        DateTime u;
        ASSERT_EQ(w.parseDate("d17-y97-m5", u), 0);
        EXPECT_EQ(u, date(1997, 5, 17)) << order;
    }
}

TEST(Country, ParsesInDateOrderWithTwoDigitYears)
{
    Country c;
    DateTime t;
    ASSERT_EQ(c.parseDate("5/17/61", t), 0);
    EXPECT_EQ(t, date(2061, 5, 17));
    ASSERT_EQ(c.parseDate("5/17/62", t), 0);
    EXPECT_EQ(t, date(1962, 5, 17));
    c.dateOrder = Country::dayMonthYear;
    ASSERT_EQ(c.parseDate("17-5-1997", t), 0);
    EXPECT_EQ(t, date(1997, 5, 17));
    // Two pieces: the first two fields of the order; the year stays.
    ASSERT_EQ(c.parseDate("3/4", t), 0);
    EXPECT_EQ(t, date(1997, 4, 3));
    EXPECT_EQ(c.parseDate("abc", t), -1);
    EXPECT_EQ(c.parseDate("", t), -1);
}

TEST(Country, GroupedNumbers)
{
    Country c;
    char text[32];
    struct Case {
        int32_t n;
        const char *text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"},
                 {1000000, "1,000,000"}, {1234567, "1,234,567"}, {2000000005, "2000,000,005"},
                 {-5, "0"}};
    for (const Case &k : cases)
        EXPECT_STREQ(c.formatGrouped(text, sizeof text, k.n), k.text) << k.n;
}

TEST(WinCountry, FixedUsProfileAndOemCaseTables)
{
    WinCountry w;
    EXPECT_EQ(w.thousandsSeparator, ',');
    EXPECT_EQ(w.decimalSeparator, '.');
    EXPECT_EQ(w.dateOrder, Country::monthDayYear);
    EXPECT_EQ(w.toUpper('a'), 'A');
    EXPECT_EQ(w.toUpper('\xe9'), '\xc9'); // Windows-1252 e acute
    char oem[] = "AB\x90\x8e"; // OEM 437: E acute, A diaeresis
    w.lowerOem(oem);
    EXPECT_STREQ(oem, "ab\x82\x84");
}

TEST(Win32Country, UsLocaleFormatsWhateverTheMachineLocale)
{
    Win32Country &w = nationalFormats();
    char text[64];
    EXPECT_STREQ(w.formatDate(text, sizeof text, date(1997, 5, 7)), "5/7/1997");
    EXPECT_STREQ(w.formatTime(text, sizeof text, 14, 5, 9), "2:05:09 PM");
    EXPECT_STREQ(w.formatTime(text, sizeof text, 0, 0, 0), "12:00:00 AM");
    EXPECT_EQ(w.monthPosition, 0);
    EXPECT_EQ(w.dayPosition, 1);
    EXPECT_EQ(w.yearPosition, 2);
    EXPECT_STREQ(w.dateSeparators, "-/");
}

TEST(Win32Country, PatternDecidesPositionsAndSeparators)
{
    Win32Country de("dd.MM.yyyy", "HH:mm:ss");
    EXPECT_STREQ(de.dateSeparators, "-/.");
    EXPECT_EQ(de.dayPosition, 0);
    EXPECT_EQ(de.monthPosition, 1);
    EXPECT_EQ(de.yearPosition, 2);
    char text[64];
    EXPECT_STREQ(de.formatDate(text, sizeof text, date(1997, 5, 7)), "07.05.1997");
    EXPECT_STREQ(de.formatTime(text, sizeof text, 14, 5, 9), "14:05:09");
    DateTime t;
    ASSERT_EQ(de.parseDate("17.5.97", t), 0);
    EXPECT_EQ(t, date(1997, 5, 17));
    // Missing pieces count as 0.
    ASSERT_EQ(de.parseDate("17.5", t), 0);
    EXPECT_EQ(t, date(2000, 5, 17));

    // A letter missing from the pattern takes the next free position.
    Win32Country odd("yyyy'x'MM");
    EXPECT_EQ(odd.yearPosition, 0);
    EXPECT_EQ(odd.monthPosition, 1);
    EXPECT_EQ(odd.dayPosition, 2);
    EXPECT_STREQ(odd.formatDate(text, sizeof text, date(2001, 2, 3)), "2001x02");
    Win32Country literal("d 'of' MMMM yyyy");
    EXPECT_STREQ(literal.formatDate(text, sizeof text, date(2001, 2, 3)), "3 of February 2001");
}

TEST(WinCountry, PublishesItsThousandsSeparator)
{
    XString::setThousandsSeparator('.');
    WinCountry w;
    EXPECT_EQ(XString::thousandsSeparator(), ',');
    XString now;
    w.formatNowText(now, true, true);
    EXPECT_EQ(now.countChar('/'), 2);
    EXPECT_EQ(now.countChar(':'), 2);
}

TEST(Win32Country, RandomTextNeverBreaksParsing)
{
    std::mt19937 random(5);
    Win32Country w;
    Country c;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            text += (random() % 3 == 0) ? static_cast<char>(random()) : "0123456789/-.MDY "[random() % 17];
        DateTime t;
        w.parseDate(text.c_str(), t);
        c.parseDate(text.c_str(), t);
        char out[64];
        w.formatDate(out, sizeof out, t);
        c.formatDate(out, sizeof out, t);
    }
}

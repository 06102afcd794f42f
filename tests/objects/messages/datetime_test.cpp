/*
 * Exercises the date and time value through its conversions: serial number, DOS form, system
 * times, packed record, text and parsing. Most tests build a value field by field, convert it, and
 * compare the result with a known number or with the value read back. Time zone tests change the
 * zone of the whole process, so each sets the zone it needs before converting. Formatting by
 * pattern can change the value itself, which several tests depend on.
 */
#include "objects/messages/datetime.h"

#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Packed record fields may sit at any address: compare copies of them.
template <typename T> T v(T value) { return value; }

// Fields not passed in, such as weekday, hundredths and kind, keep the values the default
// constructor gives them.
DateTime make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    DateTime t;
    t.year = static_cast<int16_t>(y);
    t.month = static_cast<int8_t>(mo);
    t.day = static_cast<int8_t>(d);
    t.hour = static_cast<int8_t>(h);
    t.minute = static_cast<int8_t>(mi);
    t.second = static_cast<int8_t>(s);
    return t;
}

void useZone(const char *zone)
{
    setenv("TZ", zone, 1);
    // The C library keeps its own copy of the zone rules, so they are reloaded after the variable
    // changes. Child processes started later inherit the variable as well.
    tzset();
}

} // namespace

TEST(DateTimeSerial, FormulaAndInverse)
{
    const DateTime t = make(1990, 5, 17, 8, 30, 15);
    // Each factor is one above the largest value of its field, so a later field never spills into
    // an earlier one. Years count from 1980: 10 * 13 + 5 is 135, with the day 4337, with the hour
    // 108433, and with minutes and seconds 390360615.
    const uint32_t expected = ((((10u * 13 + 5) * 32 + 17) * 25 + 8) * 60 + 30) * 60 + 15;
    EXPECT_EQ(t.toSerial(), expected);
    DateTime back;
    back.fromSerial(expected);
    EXPECT_EQ(back, t);
    EXPECT_EQ(back.year, 1990);
}

TEST(DateTimeSerial, YearsClampAt1980And2080)
{
    EXPECT_EQ(make(1975, 1, 1).toSerial(), make(1980, 1, 1).toSerial());
    EXPECT_EQ(make(2095, 1, 1).toSerial(), make(2080, 1, 1).toSerial());
    DateTime t;
    // Clamping loses the real year, so a value from 2095 comes back as 2080.
    t.fromSerial(make(2095, 12, 31, 23, 59, 59).toSerial());
    EXPECT_EQ(t.year, 2080);
    EXPECT_LT(make(2079, 12, 31).toSerial(), make(2080, 1, 1).toSerial());
    // The largest value still fits 32 bits and orders last.
    EXPECT_GT(make(2080, 12, 31, 24, 59, 59).toSerial(), make(2080, 12, 31, 23, 59, 59).toSerial());
}

TEST(DateTimeDos, PackedFormsRoundTrip)
{
    const DateTime t = make(1997, 5, 17, 8, 30, 16);
    // The year since 1980 sits from bit 9 up, the month from bit 5 and the day in the low five
    // bits: 8704 + 160 + 17 is 8881.
    EXPECT_EQ(t.dosDate(), (17u << 9) + (5u << 5) + 17u);
    // Seconds are stored halved to fit five bits, so 16 is kept as 8.
    EXPECT_EQ(t.dosTime(), (8u << 11) + (30u << 5) + 8u);
    DateTime back;
    back.fromDosDateTime(t.toDosDateTime());
    EXPECT_EQ(back, t);
    // Odd seconds fall to the even two-second step.
    DateTime odd = make(1997, 5, 17, 8, 30, 17);
    back.fromDosDateTime(odd.toDosDateTime());
    EXPECT_EQ(back.second, 16);
    // Years before 1980 cannot be expressed and give a year field of 0.
    EXPECT_EQ(make(1979, 12, 31).dosDate() >> 9, 0u);
}

// The DOS date and time that Debian's zip stores for a file, read from the
// local header of the archive it writes, equal DateTime's forms.
TEST(DateTimeDos, MatchesWhatZipStores)
{
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zip is not installed";
    for (const char *zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0"}) {
        useZone(zone);
        // mkdtemp writes the chosen name into this array, so it cannot be a string literal.
        char folder[] = "/tmp/trvdateXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string dir = folder;
        { std::ofstream(dir + "/a.txt") << "hello\n"; }
        // The child process reads the time in the zone set above, so the local time is the same in
        // both rounds while the underlying file time differs.
        ASSERT_EQ(std::system(("touch -t 202307041359.42 " + dir + "/a.txt").c_str()), 0);
        ASSERT_EQ(std::system(("cd " + dir + " && zip -q -X a.zip a.txt").c_str()), 0);
        std::ifstream zip(dir + "/a.zip", std::ios::binary);
        // The fixed part of a zip local header is 30 bytes, with the time at offset 10 and the
        // date at offset 12, low byte first.
        std::vector<unsigned char> head(30);
        zip.read(reinterpret_cast<char *>(head.data()), 30);
        ASSERT_EQ(zip.gcount(), 30);
        ASSERT_EQ(head[0], 'P');
        const uint16_t dosTime = static_cast<uint16_t>(head[10] | (head[11] << 8));
        const uint16_t dosDate = static_cast<uint16_t>(head[12] | (head[13] << 8));

        struct stat st {};
        ASSERT_EQ(stat((dir + "/a.txt").c_str(), &st), 0);
        DateTime t;
        t.fromFileTime(st.st_mtim);
        EXPECT_EQ(t, make(2023, 7, 4, 13, 59, 42)) << zone;
        EXPECT_EQ(t.dosDate(), dosDate) << zone;
        EXPECT_EQ(t.dosTime(), dosTime) << zone;
        DateTime fromZip;
        // The combined DOS value holds the date in its upper 16 bits and the time in its lower 16.
        fromZip.fromDosDateTime((static_cast<uint32_t>(dosDate) << 16) | dosTime);
        EXPECT_EQ(fromZip, make(2023, 7, 4, 13, 59, 42)) << zone;
        std::system(("rm -rf " + dir).c_str());
    }
}

TEST(DateTimeTimes, TimeTAndFileTimeUseTheProcessZone)
{
    useZone("EST5EDT,M3.2.0,M11.1.0");
    DateTime t;
    t.fromTimeT(1688479182); // 2023-07-04 13:59:42 UTC
    // Daylight saving time is in force in July, so this zone is four hours behind UTC and 13:59
    // becomes 09:59.
    EXPECT_EQ(t, make(2023, 7, 4, 9, 59, 42));
    // Weekdays count from Sunday as 0, which makes this Tuesday 2.
    EXPECT_EQ(t.weekday, 2);
    EXPECT_EQ(t.toTimeT(), 1688479182);
    EXPECT_EQ(t.toFileTime().tv_sec, 1688479182);
    useZone("UTC0");
    t.fromTimeT(1688479182);
    EXPECT_EQ(t.hour, 13);
}

TEST(DateTimePacked, TwelveHourNoonAndMidnight)
{
    struct Case {
        int hour;
        int packedHour;
    } cases[] = {{0, 0}, {1, 1}, {11, 11}, {12, 12}, {13, 13}, {23, 23}};
    for (const Case &c : cases) {
        DateTime t = make(2001, 2, 3, c.hour, 4, 5);
        char text[64];
        // Formatting with an "a" in the pattern leaves the value in twelve-hour form with its kind
        // set. The packed record must still get the 24-hour value, so 23, held as 11 with 'p', has
        // to become 23 again.
        t.formatPattern(text, sizeof text, "h a");
        ASSERT_TRUE(t.kind == 'a' || t.kind == 'p');
        trvFileDate packed;
        t.toPacked(packed);
        EXPECT_EQ(v(packed.hour), c.packedHour) << "hour " << c.hour;
        EXPECT_EQ(v(packed.year), 2001);
        EXPECT_EQ(v(packed.month), 2);
        EXPECT_EQ(v(packed.day), 3);
        EXPECT_EQ(v(packed.minute), 4);
        EXPECT_EQ(v(packed.second), 5);
        DateTime back;
        back.fromPacked(packed);
        EXPECT_EQ(back, make(2001, 2, 3, c.hour, 4, 5));
    }
}

TEST(DateTimeText, PatternTurnsValueIntoTwelveHourFormOnce)
{
    DateTime t = make(1997, 5, 17, 14, 5, 9);
    t.weekday = 6;
    char text[64];
    EXPECT_STREQ(t.formatPattern(text, sizeof text, "h:m a"), "02:05 p");
    EXPECT_EQ(t.hour, 2);
    // The kind records that the hour is already in twelve-hour form. Without it, a second call
    // would take the 2 for early morning.
    EXPECT_EQ(t.kind, 'p');
    // A second call keeps the afternoon.
    EXPECT_STREQ(t.formatPattern(text, sizeof text, "h:m a"), "02:05 p");
    // Letters in the pattern stand for fields and other characters are copied. Upper and lower
    // case differ: Y gives 1997 but y gives 97, and O gives the month's name but o its number.
    EXPECT_STREQ(t.formatPattern(text, sizeof text, "w d O Y, o/d/y s!"), "Sat 17 May 1997, 05/17/97 09!");
    DateTime none;
    // An empty date has no month to name, so question marks take its place.
    EXPECT_STREQ(none.formatPattern(text, sizeof text, "O"), "???");
}

TEST(DateTimeText, FixedForms)
{
    DateTime t = make(1997, 5, 17, 8, 30, 15);
    t.hundredths = 7;
    char text[64];
    EXPECT_STREQ(t.formatLongDate(text, sizeof text), "05/17/1997");
    EXPECT_STREQ(t.formatShortDate(text, sizeof text), "05/17/97");
    EXPECT_STREQ(t.formatTime(text, sizeof text), "08:30:15");
    EXPECT_STREQ(t.formatTimeHundredths(text, sizeof text), "08:30:15.07");
    EXPECT_STREQ(t.formatShortDateTime(text, sizeof text), "05/17/97 08:30:15");
    std::ostringstream out;
    out << t;
    EXPECT_EQ(out.str(), "05/17/1997 08:30:15");
    char small[6];
    // Six bytes leave room for five characters and the terminator.
    EXPECT_STREQ(t.formatLongDate(small, sizeof small), "05/17");
}

TEST(DateTimeText, Parsing)
{
    DateTime t;
    // The text parsed next has no seconds, so this value must survive: parsing changes only the
    // fields it finds.
    t.second = 42;
    t.parse("  5/17/97 8:30");
    EXPECT_EQ(t, make(1997, 5, 17, 8, 30, 42));

    // Two-digit years below 80 belong to the 2000s and the rest to the 1900s, so 79 gives 2079 and
    // 80 gives 1980. Four-digit years are taken as written, even 1850.
    struct Case {
        const char *text;
        int year;
    } years[] = {{"5/17/05", 2005}, {"5/17/79", 2079}, {"5/17/80", 1980},
                 {"5/17/99", 1999}, {"5-17-2031", 2031}, {"1/2/1850", 1850}};
    for (const Case &c : years) {
        DateTime d(c.text);
        EXPECT_EQ(d.year, c.year) << c.text;
        EXPECT_EQ(d.month, c.text[0] - '0') << c.text;
    }

    DateTime both("10:11:12 12/24/2020");
    // Separators tell the parts apart, so the time may come before the date.
    EXPECT_EQ(both, make(2020, 12, 24, 10, 11, 12));
    DateTime nothing("no date here");
    EXPECT_TRUE(nothing.isEmpty());
    std::istringstream in("01/02/2003 04:05:06");
    DateTime read;
    in >> read;
    EXPECT_EQ(read, make(2003, 1, 2, 4, 5, 6));
    // Damaged text never runs away.
    DateTime odd;
    // Nothing is checked afterwards; the test is that parsing returns, for a null pointer too.
    odd.parse(":::://///----99999999999999:");
    odd.parse(nullptr);
}

TEST(DateTimeCompare, FieldsAndArithmetic)
{
    EXPECT_LT(make(1997, 5, 17), make(1997, 5, 18));
    EXPECT_GT(make(1998, 1, 1), make(1997, 12, 31, 23, 59, 59));
    // The result is the difference in the first field that differs, here 3 - 8, and not just a
    // sign.
    EXPECT_EQ(make(1997, 5, 17, 1, 2, 3).compare(make(1997, 5, 17, 1, 2, 8)), -5);
    EXPECT_TRUE(DateTime().isEmpty());
    EXPECT_FALSE(DateTime().isValidDate());
    EXPECT_TRUE(make(1997, 5, 17).isValidDate());
    EXPECT_FALSE(make(1997, 13, 17).isValidDate());

    DateTime end = make(2000, 1, 2, 1, 0, 0);
    // Only the time of the argument counts. Taking 2:30:15 from 1:00:00 borrows a day: 25:00:00
    // less 2:30:15 is 22:29:45 on the day before.
    end.subtractTime(make(0, 0, 0, 2, 30, 15));
    EXPECT_EQ(end, make(2000, 1, 1, 22, 29, 45));

    DateTime copy;
    DateTime source = make(2000, 1, 2, 3, 4, 5);
    source.hundredths = 9;
    source.kind = 'p';
    copy.assign(source);
    EXPECT_EQ(copy, source);
    // Assignment leaves hundredths and kind at their defaults, and equality ignores both, which is
    // why the values above still compare equal.
    EXPECT_EQ(copy.hundredths, 0);
    EXPECT_EQ(copy.kind, '?');
}

TEST(DateTimeText, AppendsToAString)
{
    XString out;
    out << "at ";
    make(1997, 5, 17, 8, 30, 15).appendText(out);
    EXPECT_STREQ(out, "at 05/17/1997 08:30:15");
    // Unlike appendText, toString replaces what the string held.
    make(2001, 2, 3, 4, 5, 6).toString(out);
    EXPECT_STREQ(out, "02/03/2001 04:05:06");
}

TEST(DateTimeText, RandomTextNeverBreaksParsing)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(11);
    const char alphabet[] = "0123456789/-: \tMDYmdyx";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 120);
        // About one character in four is an arbitrary byte, the rest come from characters that
        // dates use. A zero byte ends the text early, because it is passed on as a C string.
        for (int i = 0; i < length; ++i)
            text += (random() % 4 == 0) ? static_cast<char>(random())
                                        : alphabet[random() % (sizeof alphabet - 1)];
        DateTime t(text.c_str());
        char out[64];
        // Fields parsed from damaged text may be out of range, and formatting has to cope with
        // them too.
        t.formatPattern(out, sizeof out, "Y-o-d h:m:s a w O");
        (void)t.toSerial();
    }
}

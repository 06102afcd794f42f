// HTTP dates: the three forms read and the RFC 1123 form written, checked on
// a table of cases and against GNU date on a few thousand instants
// (tests/data/filter/httpdates.txt).
#include "filter/httpdate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct DateCase {
    const char *text;
    uint32_t time;
};

TEST(ParseHttpDate, ReadsTheThreeFormsAndRefusesWhatIsNoDate)
{
    const DateCase cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"SUN, 06 NOV 1994 08:49:37 gmt", 784111777},
        {"  Sun,   6 Nov 1994 8:49:37 GMT", 784111777},
        {"Mon, 01 Jan 2001 00:00:00 GMT; length=120", 978307200},
        {"Thursday, 01-Jan-70 00:00:01 GMT", 1},
        {"Friday, 01-Jan-38 00:00:00 GMT", 2145916800},        // two digits below 70: 20xx
        {"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648u},         // kept, not turned into 1970
        {"Sun, 01 Jan 2040 00:00:00 GMT", 2208988800u},
        {"Sun Feb  7 06:28:15 2106", 4294967295u},              // the last second a time value holds
        {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600},
        {"", 0},
        {"Sun Feb  7 06:28:16 2106", 0},                        // beyond the time value
        {"Sun, 06 Nov 1969 08:49:37 GMT", 0},
        {"Mon, 29 Feb 2100 00:00:00 GMT", 0},                   // 2100 is no leap year
        {"Sun, 31 Apr 1994 08:49:37 GMT", 0},
        {"Sun, 00 Nov 1994 08:49:37 GMT", 0},
        {"Sun, 06 Nov 1994 24:00:00 GMT", 0},
        {"Sun, 06 Nov 1994 08:60:00 GMT", 0},
        {"Sun, 06 Nox 1994 08:49:37 GMT", 0},                   // not a month
        {"Sun, 06 ebm 1994 08:49:37 GMT", 0},                   // inside the month list, not a month
        {"Sun, 06 November 1994 08:49:37 GMT", 0},
        {"Sun, 06 Nov 1994 08.49.37 GMT", 0},
        {"Sun, 06 Nov 1994 GMT", 0},
        {"Sun, 06 Nov", 0},
        {"Sun, 99999999999 Nov 1994 08:49:37 GMT", 0},          // more digits than a field holds
        {"Sun, 06 Nov -1994 08:49:37 GMT", 784111777},        // '-' is a blank in the GMT forms
        {"Sun Nov  6 08:49:37 -1994", 0},
        {"Wednesdayyyy, 06 Nov 1994 08:49:37 GMT", 0},          // a word longer than its field
        {"yesterday", 0},
        {"Sun Nov  6 08:49:37", 0},
    };
    for (const DateCase &c : cases)
        EXPECT_EQ(ParseHttpDate(c.text), c.time) << c.text;
}

TEST(ParseHttpDate, OverlongTextIsNoDate)
{
    EXPECT_EQ(ParseHttpDate(std::string(5000, 'x') + " GMT"), 0u);
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 " + std::string(5000, ' ') + "GMT"), 784111777u);
}

TEST(FormatHttpDate, WritesTheFirstFormInEnglish)
{
    EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(FormatHttpDate(2147483648u), "Tue, 19 Jan 2038 03:14:08 GMT");
    EXPECT_EQ(FormatHttpDate(4294967295u), "Sun, 07 Feb 2106 06:28:15 GMT");
}

struct GnuDate {
    uint32_t time;
    std::string rfc1123;
    std::string rfc850;
    std::string asctime;
};

std::vector<GnuDate> LoadGnuDates()
{
    std::ifstream file(TRV_TEST_DATA_DIR "/filter/httpdates.txt");
    std::vector<GnuDate> dates;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string seconds;
        GnuDate date;
        std::getline(fields, seconds, '|');
        std::getline(fields, date.rfc1123, '|');
        std::getline(fields, date.rfc850, '|');
        std::getline(fields, date.asctime, '|');
        date.time = static_cast<uint32_t>(std::stoul(seconds));
        dates.push_back(date);
    }
    return dates;
}

TEST(HttpDate, AgreesWithGnuDate)
{
    const std::vector<GnuDate> dates = LoadGnuDates();
    ASSERT_GT(dates.size(), 3000u);
    constexpr uint32_t kTwoDigitYearsEnd = 3155760000u;  // 2070-01-01: RFC 850 years wrap after 2069
    size_t rfc850Checked = 0;
    for (const GnuDate &d : dates) {
        EXPECT_EQ(FormatHttpDate(d.time), d.rfc1123) << d.time;
        EXPECT_EQ(ParseHttpDate(d.rfc1123), d.time) << d.rfc1123;
        EXPECT_EQ(ParseHttpDate(d.asctime), d.time) << d.asctime;
        if (d.time < kTwoDigitYearsEnd) {
            EXPECT_EQ(ParseHttpDate(d.rfc850), d.time) << d.rfc850;
            ++rfc850Checked;
        }
    }
    EXPECT_GT(rfc850Checked, 2000u);
}

// Random and truncated texts never crash and never read outside the text.
TEST(ParseHttpDate, SurvivesTruncatedAndRandomText)
{
    const std::string full = "Sunday, 06-Nov-94 08:49:37 GMT";
    for (size_t length = 0; length <= full.size(); ++length)
        ParseHttpDate(full.substr(0, length));
    uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        std::string text(static_cast<size_t>(round % 40), '\0');
        for (char &c : text) {
            seed = seed * 1103515245u + 12345u;
            c = "0123456789 :-,gmtGMTsunov\t\xff"[(seed >> 16) % 27];
        }
        const uint32_t time = ParseHttpDate(text);
        if (time != 0) {
            EXPECT_EQ(ParseHttpDate(FormatHttpDate(time)), time) << text;
        }
    }
}

}  // namespace

/*
 * Converts between HTTP date text and 32-bit seconds by integer calendar arithmetic, without the C
 * library's time functions. Parsing lower-cases the text, picks a field order by whether it
 * contains "gmt", reads the fields with DateScanner and range-checks them before DaysFromCivil
 * turns the date into a day count. Formatting goes the other way, through CivilFromDays. Both
 * calendar functions count years from March, so a leap day is the last day of its year.
 */
#include "filter/httpdate.h"

#include "filter/urltext.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kWordLimit = 11;  // the longest weekday or month word accepted
// Month n starts at offset 3 * (n - 1), which is how MonthNumber finds it.
constexpr const char *kMonthWords = "janfebmaraprmayjunjulaugsepoctnovdec";
constexpr const char *kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char *kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int64_t kSecondsPerDay = 86400;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a date text field by field, in the manner of the C library's
// formatted input, but with every field bounded: a word longer than its
// field or a number of more than nine digits fails the whole read.
class DateScanner {
public:
    // Keeps a reference, so the text must outlive the scanner.
    explicit DateScanner(const std::string &text) : text_(text) {}

    // A word runs to the next blank and keeps its punctuation: "sun," is read with the comma.
    bool word(std::string &out)
    {
        skipBlanks();
        const size_t start = at_;
        while (at_ < text_.size() && !IsBlank(text_[at_]))
            ++at_;
        out = text_.substr(start, at_ - start);
        return !out.empty() && out.size() <= kWordLimit;
    }

    bool number(int32_t &out)
    {
        skipBlanks();
        bool negative = false;
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
            negative = text_[at_++] == '-';
        size_t digits = 0;
        int32_t value = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            // Nine digits stay below the int32_t limit, so the multiplication cannot overflow.
            if (++digits > 9)
                return false;
            value = value * 10 + (text_[at_++] - '0');
        }
        out = negative ? -value : value;
        return digits > 0;
    }

    // Skips no blanks first, unlike the other readers: "08 :49" fails, while "08: 49" is read.
    bool literal(char c)
    {
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }

private:
    void skipBlanks()
    {
        while (at_ < text_.size() && IsBlank(text_[at_]))
            ++at_;
    }

    const std::string &text_;
    size_t at_ = 0;
};

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // January and February belong to the previous year here. For 1994-11-06 the era is 4, the year
    // of era 394, the day of year 250 and the day of era 144155, so the result is 4 * 146097 +
    // 144155 - 719468 = 9075.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil: 9075 gives day of era 144155, year of era 394, day of year 250 and
// month index 8, which is 6 November 1994.
void CivilFromDays(int64_t days, int64_t &year, int32_t &month, int32_t &day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int32_t>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 1 to 12 for a three-letter English month abbreviation, else 0.
int32_t MonthNumber(const std::string &word)
{
    if (word.size() != 3)
        return 0;
    const char *found = std::strstr(kMonthWords, word.c_str());
    // A match must begin on a month boundary: "mar" at offset 6 is month 3, but "anf" at offset 1
    // is refused.
    if (found == nullptr || (found - kMonthWords) % 3 != 0)
        return 0;
    return static_cast<int32_t>((found - kMonthWords) / 3 + 1);
}

}  // namespace

uint32_t ParseHttpDate(const std::string &text)
{
    if (text.empty())
        return 0;
    std::string lower = ToLowerAscii(text);
    std::string weekday;
    std::string monthWord;
    int32_t day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (lower.find("gmt") != std::string::npos) {
        // Dashes become blanks so that "06-nov-94" splits into the same fields as "06 nov 1994".
        for (char &c : lower) {
            if (c == '-')
                c = ' ';
        }
        DateScanner scan(lower);
        if (!(scan.word(weekday) && scan.number(day) && scan.word(monthWord) &&
              scan.number(year) && scan.number(hour) && scan.literal(':') &&
              scan.number(minute) && scan.literal(':') && scan.number(second)))
            return 0;
        if (year < 0)
            return 0;
        // Two-digit years: 94 becomes 1994 and 06 becomes 2006.
        if (year < 1900)
            year += year < 70 ? 2000 : 1900;
    } else {
        DateScanner scan(lower);
        if (!(scan.word(weekday) && scan.word(monthWord) && scan.number(day) &&
              scan.number(hour) && scan.literal(':') && scan.number(minute) &&
              scan.literal(':') && scan.number(second) && scan.number(year)))
            return 0;
    }
    const int32_t month = MonthNumber(monthWord);
    // The month is tested before DaysInMonth uses it as an index. Second 60 admits a leap second
    // and yields the first second of the next minute.
    if (month == 0 || year < 1970 || year > 2106 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return 0;
    const int64_t seconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 +
                            minute * 60 + second;
    if (seconds < 0 || seconds > static_cast<int64_t>(UINT32_MAX))
        return 0;
    return static_cast<uint32_t>(seconds);
}

std::string FormatHttpDate(uint32_t time)
{
    const int64_t days = time / kSecondsPerDay;
    const int64_t secondsOfDay = time % kSecondsPerDay;
    int64_t year = 0;
    int32_t month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[40];
    // Day 0 was a Thursday, index 4 of the names: day 9075 gives (9075 + 4) % 7 = 0, Sunday.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  kDayNames[(days + 4) % 7], day, kMonthNames[month - 1],
                  static_cast<int>(year), static_cast<int>(secondsOfDay / 3600),
                  static_cast<int>(secondsOfDay / 60 % 60), static_cast<int>(secondsOfDay % 60));
    return text;
}

/*
 * Converts calendar fields to and from C library times, system times, DOS words, a packed record,
 * a serial number and text. The time_t conversions go through fromTm and toTm, and the combined
 * DOS value is put together from its date and time words. The hour is normally in 24-hour form;
 * toTwelveHour, which formatPattern calls on the object itself, changes it and marks that in kind,
 * and toPacked uses the mark to change it back. parse overwrites just the fields for which it
 * finds digits, so a date and a time can be read in separate calls.
 */
#include "objects/messages/datetime.h"

#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

const char *const monthNames[13] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const weekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Values outside -128 to 127 wrap instead of being held at the limit: 300 becomes 44.
int8_t narrow(int value) { return static_cast<int8_t>(value); }

// Reads the decimal number at the start of `piece` (blanks skipped). False
// when the piece holds no digit, so that the field keeps its value.
bool pieceNumber(const char *piece, const char *end, int &value)
{
    while (piece < end && (*piece == ' ' || *piece == '\t'))
        ++piece;
    if (piece >= end || !std::isdigit(static_cast<unsigned char>(*piece)))
        return false;
    long v = 0;
    while (piece < end && std::isdigit(static_cast<unsigned char>(*piece))) {
        // Once the value has reached 100000, further digits are skipped but not added, so a long
        // run of digits cannot overflow: "1234567" gives 123456.
        if (v < 100000)
            v = v * 10 + (*piece - '0');
        ++piece;
    }
    value = static_cast<int>(v);
    return true;
}

// Start of the digits that end at `mark`.
const char *numberStart(const char *text, const char *mark)
{
    // Walks back from the separator: for the colon in "at 12:30" the result points to the 1. With
    // no digit before the mark the result is the mark itself, which makes the first piece empty
    // and leaves its field alone.
    const char *p = mark;
    while (p > text && std::isdigit(static_cast<unsigned char>(p[-1])))
        --p;
    return p;
}

} // namespace

DateTime::DateTime(const char *text)
{
    parse(text);
}

void DateTime::clear()
{
    *this = DateTime();
}

// hundredths and kind are left as they are, unlike with plain assignment, which copies the whole
// object.
void DateTime::assign(const DateTime &other)
{
    year = other.year;
    month = other.month;
    day = other.day;
    weekday = other.weekday;
    hour = other.hour;
    minute = other.minute;
    second = other.second;
}

void DateTime::setNow()
{
    fromTimeT(std::time(nullptr));
}

void DateTime::fromTimeT(std::time_t t)
{
    std::tm tm{};
    // A time whose year does not fit the tm record cannot be split into fields; the object is then
    // emptied rather than left with its old date.
    if (localtime_r(&t, &tm) == nullptr) {
        clear();
        return;
    }
    fromTm(tm);
}

std::time_t DateTime::toTimeT() const
{
    std::tm tm{};
    toTm(tm);
    // mktime reads the fields as local time, ignores the weekday and returns -1 for a time it
    // cannot represent. It may normalize what it is given, which is why it works on a local copy
    // and not on this object.
    return std::mktime(&tm);
}

void DateTime::fromTm(const std::tm &tm)
{
    year = static_cast<int16_t>(tm.tm_year + 1900);
    month = narrow(tm.tm_mon + 1);
    day = narrow(tm.tm_mday);
    weekday = narrow(tm.tm_wday);
    hour = narrow(tm.tm_hour);
    minute = narrow(tm.tm_min);
    second = narrow(tm.tm_sec);
    hundredths = 0;
}

void DateTime::toTm(std::tm &tm) const
{
    tm = std::tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_wday = weekday;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1; // let the C library decide for that day
}

void DateTime::fromFileTime(const struct timespec &fileTime)
{
    // The nanoseconds are dropped, and fromTm sets hundredths to 0.
    fromTimeT(fileTime.tv_sec);
}

struct timespec DateTime::toFileTime() const
{
    struct timespec ts {};
    ts.tv_sec = toTimeT();
    ts.tv_nsec = 0;
    return ts;
}

void DateTime::fromSystemTime(const SystemTime &st)
{
    year = static_cast<int16_t>(st.year);
    month = narrow(st.month);
    day = narrow(st.day);
    weekday = narrow(st.dayOfWeek);
    hour = narrow(st.hour);
    minute = narrow(st.minute);
    second = narrow(st.second);
    // The last digit of the milliseconds is lost: 987 becomes 98, which toSystemTime gives back as
    // 980.
    hundredths = narrow(st.milliseconds / 10);
}

void DateTime::toSystemTime(SystemTime &st) const
{
    st.year = static_cast<uint16_t>(year);
    st.month = static_cast<uint16_t>(month);
    st.dayOfWeek = static_cast<uint16_t>(weekday);
    st.day = static_cast<uint16_t>(day);
    st.hour = static_cast<uint16_t>(hour);
    st.minute = static_cast<uint16_t>(minute);
    st.second = static_cast<uint16_t>(second);
    st.milliseconds = static_cast<uint16_t>(hundredths * 10);
}

// Packs the fields as digits of a mixed-base number, with 13 months, 32 days and 25 hours so that
// a zero month or day has its own value. For fields in range, later times give larger numbers. 1
// January 1981 at midnight gives 1 * 13 + 1 = 14, then 14 * 32 + 1 = 449, then 449 * 25 * 3600 =
// 40410000.
uint32_t DateTime::toSerial() const
{
    int32_t y = year - 1980;
    if (y < 0)
        y = 0;
    // One year spans 13 * 32 * 25 * 3600 = 37440000 values, so with the offset held to 100 even
    // the last year stays below 3781440000 and fits 32 bits.
    if (y > 100)
        y = 100;
    // Unsigned arithmetic: damaged fields wrap instead of overflowing.
    uint32_t v = static_cast<uint32_t>(y) * 13u + static_cast<uint32_t>(month);
    v = v * 32u + static_cast<uint32_t>(day);
    v = v * 25u + static_cast<uint32_t>(hour);
    v = v * 60u + static_cast<uint32_t>(minute);
    v = v * 60u + static_cast<uint32_t>(second);
    return v;
}

void DateTime::fromSerial(uint32_t v)
{
    // Undoes toSerial with the products of its bases: 90000 is 25 * 3600, 2880000 is 32 * 90000
    // and 37440000 is 13 * 2880000. The bases in both methods must change together. weekday and
    // hundredths are not part of the number and keep their values.
    second = narrow(static_cast<int>(v % 60u));
    minute = narrow(static_cast<int>((v / 60u) % 60u));
    hour = narrow(static_cast<int>((v / 3600u) % 25u));
    day = narrow(static_cast<int>((v / 90000u) % 32u));
    month = narrow(static_cast<int>((v / 2880000u) % 13u));
    year = static_cast<int16_t>(v / 37440000u + 1980u);
}

uint16_t DateTime::dosDate() const
{
    int32_t y = year - 1980;
    if (y < 0)
        y = 0;
    // Seven bits of years since 1980, four of month and five of day: 15 March 2024 is 44 * 512 + 3
    // * 32 + 15 = 22639. The masks keep a field from spilling into its neighbour, so the year
    // offset wraps after 127.
    return static_cast<uint16_t>((y & 0x7F) * 512 + (month & 0x0F) * 32 + (day & 0x1F));
}

void DateTime::setDosDate(uint16_t date)
{
    year = static_cast<int16_t>((date >> 9) + 1980);
    month = narrow((date >> 5) & 0x0F);
    day = narrow(date & 0x1F);
}

uint16_t DateTime::dosTime() const
{
    // Five bits are left for the seconds, so they are stored in steps of two: 13:45:59 is 13 *
    // 2048 + 45 * 32 + 29 = 28093 and comes back as 13:45:58.
    return static_cast<uint16_t>((hour & 0x1F) * 2048 + (minute & 0x3F) * 32 + ((second / 2) & 0x1F));
}

void DateTime::setDosTime(uint16_t time)
{
    hour = narrow(time >> 11);
    minute = narrow((time >> 5) & 0x3F);
    second = narrow((time & 0x1F) * 2);
    hundredths = 0;
}

uint32_t DateTime::toDosDateTime() const
{
    // The date takes the upper half, so that the combined values sort by date first and then by
    // time. The cast comes before the shift because a 16-bit value would be promoted to a signed
    // int, whose sign bit the year can reach.
    return (static_cast<uint32_t>(dosDate()) << 16) | dosTime();
}

uint32_t DateTime::toDosDateTimeHeld() const
{
    // In 2044 the year offset reaches 64, and 64 * 512 sets the top bit of the combined value.
    // From that year on the fixed last value stands in.
    return year < 2044 ? toDosDateTime() : kLastDosDateTime;
}

void DateTime::fromDosDateTime(uint32_t dateTime)
{
    setDosDate(static_cast<uint16_t>(dateTime >> 16));
    setDosTime(static_cast<uint16_t>(dateTime & 0xFFFFu));
}

void DateTime::toPacked(trvFileDate &packed) const
{
    int h = hour;
    // In 12-hour form noon is 12 'p' and midnight 12 'a': adding 12 to every
    // 'p' hour would give 24 for noon and 12 for midnight.
    if (kind == 'a' || kind == 'p') {
        // Reducing 12 to 0 first makes both ends come out right: 12 'a' gives 0, 12 'p' gives 12
        // and 3 'p' gives 15. The object's own hour is not changed.
        h %= 12;
        if (kind == 'p')
            h += 12;
    }
    packed.year = static_cast<uint16_t>(year);
    packed.month = static_cast<uint8_t>(month);
    packed.day = static_cast<uint8_t>(day);
    packed.hour = static_cast<uint8_t>(h);
    packed.minute = static_cast<uint8_t>(minute);
    packed.second = static_cast<uint8_t>(second);
}

void DateTime::fromPacked(const trvFileDate &packed)
{
    year = static_cast<int16_t>(packed.year);
    month = narrow(packed.month);
    day = narrow(packed.day);
    hour = narrow(packed.hour);
    minute = narrow(packed.minute);
    second = narrow(packed.second);
}

// The sign gives the order; the size is just the difference in the first field that differs.
// weekday, hundredths and kind are not looked at, so both hours must be in the same form: 1 'p'
// would sort before 11 'a'.
int DateTime::compare(const DateTime &other) const
{
    if (year != other.year)
        return year - other.year;
    if (month != other.month)
        return month - other.month;
    if (day != other.day)
        return day - other.day;
    if (hour != other.hour)
        return hour - other.hour;
    if (minute != other.minute)
        return minute - other.minute;
    return second - other.second;
}

bool DateTime::isEmpty() const
{
    return year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0;
}

bool DateTime::isValidDate() const
{
    // A coarse range check: month 0 and day 0 pass, which admits partial dates, and the length of
    // the month is not considered, so 31 February passes too.
    return year != 0 && month >= 0 && month <= 12 && day >= 0 && day <= 31;
}

void DateTime::subtractTime(const DateTime &other)
{
    int h = hour - other.hour;
    int m = minute - other.minute;
    int s = second - other.second;
    int c = hundredths - other.hundredths;
    // Borrows run from the smallest field upwards, since each may push the next one below zero.
    // 10:00:00.00 less 00:00:00.01 starts with -1 hundredths and ends as 09:59:59.99.
    if (c < 0) {
        c += 100;
        --s;
    }
    if (s < 0) {
        s += 60;
        --m;
    }
    if (m < 0) {
        m += 60;
        --h;
    }
    if (h < 0) {
        h += 24;
        day = narrow(day - 1);
    }
    hour = narrow(h);
    minute = narrow(m);
    second = narrow(s);
    hundredths = narrow(c);
}

char *DateTime::formatLongDate(char *buffer, std::size_t size) const
{
    std::snprintf(buffer, size, "%2.2d/%2.2d/%4.4d", month, day, year);
    return buffer;
}

char *DateTime::formatShortDate(char *buffer, std::size_t size) const
{
    std::snprintf(buffer, size, "%2.2d/%2.2d/%2.2d", month, day, year % 100);
    return buffer;
}

char *DateTime::formatTime(char *buffer, std::size_t size) const
{
    std::snprintf(buffer, size, "%2.2d:%2.2d:%2.2d", hour, minute, second);
    return buffer;
}

char *DateTime::formatTimeHundredths(char *buffer, std::size_t size) const
{
    std::snprintf(buffer, size, "%2.2d:%2.2d:%2.2d.%2.2d", hour, minute, second, hundredths);
    return buffer;
}

char *DateTime::formatShortDateTime(char *buffer, std::size_t size) const
{
    char date[32];
    char time[32];
    std::snprintf(buffer, size, "%s %s", formatShortDate(date, sizeof date),
                  formatTime(time, sizeof time));
    return buffer;
}

char *DateTime::toText(char *buffer, std::size_t size) const
{
    // The field types limit the date to 16 characters and the time to 14, so neither buffer can
    // cut its text.
    char date[32];
    char time[32];
    std::snprintf(buffer, size, "%s %s", formatLongDate(date, sizeof date),
                  formatTime(time, sizeof time));
    return buffer;
}

void DateTime::appendText(XString &out) const
{
    char text[64];
    out << toText(text, sizeof text);
}

void DateTime::toString(XString &out) const
{
    out.clear();
    appendText(out);
}

void DateTime::toTwelveHour()
{
    // A second call must change nothing: without this test, midnight already stored as 12 'a'
    // would be taken for noon and become 'p'.
    if (kind == 'a' || kind == 'p')
        return;
    // kind has to be chosen while the hour is still in 24-hour form. Hour 0 becomes 12 'a', 13
    // becomes 1 'p', and 24 becomes 12 'a'.
    kind = (hour < 12 || hour > 23) ? 'a' : 'p';
    if (hour > 12)
        hour = narrow(hour - 12);
    if (hour == 0)
        hour = 12;
}

char *DateTime::formatPattern(char *buffer, std::size_t size, const char *pattern)
{
    // This changes the object, even when size is 0: later calls such as formatTime then write the
    // 12-hour value.
    toTwelveHour();
    if (size == 0)
        return buffer;
    std::string out;
    char piece[16];
    for (const char *p = pattern ? pattern : ""; *p; ++p) {
        piece[0] = '\0';
        // Each letter stands for a whole field, so "h:m" at 15:07 gives "03:07" while "hh" gives
        // "0303". Case matters for two letters: O is the month's name and o its number, Y the
        // four-digit year and y its last two digits. There is no escape for writing one of these
        // letters literally.
        switch (*p) {
        case 'A':
        case 'a':
            piece[0] = kind;
            piece[1] = '\0';
            break;
        case 'D':
        case 'd':
            std::snprintf(piece, sizeof piece, "%2.2d", day);
            break;
        case 'H':
        case 'h':
            std::snprintf(piece, sizeof piece, "%2.2d", hour);
            break;
        case 'M':
        case 'm':
            std::snprintf(piece, sizeof piece, "%2.2d", minute);
            break;
        case 'S':
        case 's':
            std::snprintf(piece, sizeof piece, "%2.2d", second);
            break;
        case 'O':
            std::snprintf(piece, sizeof piece, "%s",
                          (month >= 1 && month <= 12) ? monthNames[month] : monthNames[0]);
            break;
        case 'W':
        case 'w':
            std::snprintf(piece, sizeof piece, "%s",
                          (weekday >= 0 && weekday <= 6) ? weekdayNames[weekday] : "???");
            break;
        case 'Y':
            std::snprintf(piece, sizeof piece, "%4.4d", year);
            break;
        case 'o':
            std::snprintf(piece, sizeof piece, "%2.2d", month);
            break;
        case 'y':
            std::snprintf(piece, sizeof piece, "%2.2d", year % 100);
            break;
        default:
            piece[0] = *p;
            piece[1] = '\0';
            break;
        }
        out += piece;
    }
    // The text is gathered in a string first, so a long pattern is cut to the buffer here and
    // cannot run past it.
    std::snprintf(buffer, size, "%s", out.c_str());
    return buffer;
}

void DateTime::parse(const char *text)
{
    // The time is looked for around the first colon and the date around the first slash or dash,
    // so they may come in either order. In "3/7/85 14:05" the colon leads back to 14, giving hour
    // 14 and minute 5; the slash leads back to 3, giving month 3, day 7 and year 1985. second
    // keeps its value.
    if (text == nullptr)
        return;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;

    if (const char *colon = std::strchr(text, ':')) {
        const char *start = numberStart(text, colon);
        const char *limit = start + std::strlen(start);
        // Bounds the search for further colons to 80 characters from the start of the hour.
        if (limit - start > 80)
            limit = start + 80;
        int values[3];
        bool present[3] = {false, false, false};
        const char *p = start;
        for (int i = 0; i < 3 && p < limit; ++i) {
            const char *end = p;
            while (end < limit && *end != ':' && !(i == 2 && *end == ' '))
                ++end;
            present[i] = pieceNumber(p, end, values[i]);
            if (end >= limit || *end != ':')
                break;
            p = end + 1;
        }
        if (present[0])
            hour = narrow(values[0]);
        if (present[1])
            minute = narrow(values[1]);
        if (present[2])
            second = narrow(values[2]);
    }

    const char *mark = std::strchr(text, '/');
    // A dash is tried just when there is no slash. Either way the pieces are taken as month, day
    // and year, in that order.
    if (mark == nullptr)
        mark = std::strchr(text, '-');
    if (mark != nullptr) {
        const char *p = numberStart(text, mark);
        int values[3];
        bool present[3] = {false, false, false};
        for (int i = 0; i < 3; ++i) {
            const char *end = p;
            while (*end && *end != '/' && *end != '-')
                ++end;
            // The last piece may run on to the end of the text, as in "85 14:05"; pieceNumber
            // stops at the first character that is not a digit and returns 85.
            present[i] = pieceNumber(p, end, values[i]);
            if (*end == '\0')
                break;
            p = end + 1;
        }
        if (present[0])
            month = narrow(values[0]);
        if (present[1])
            day = narrow(values[1]);
        if (present[2]) {
            int y = values[2];
            // Two-digit years: 80-99 are 1980-1999, 00-79 are 2000-2079. A
            // year written with more digits stands as written (adding 1900
            // to 1850 would give 3750).
            if (y < 100) {
                y += 1900;
                if (y < 1980)
                    y += 100;
            }
            // pieceNumber can return up to six digits, which would not fit the 16-bit year; 123456
            // is held at 9999.
            if (y > 9999)
                y = 9999;
            year = static_cast<int16_t>(y);
        }
    }
}

std::ostream &operator<<(std::ostream &out, const DateTime &value)
{
    char text[64];
    return out << value.toText(text, sizeof text);
}

std::istream &operator>>(std::istream &in, DateTime &value)
{
    std::string first;
    std::string second;
    // Reads two words, matching the date and time that operator<< writes with a blank between
    // them. When the input ends after one word, that word is still parsed, but the stream is left
    // in its failed state.
    if (in >> first)
        value.parse(first.c_str());
    if (in >> second)
        value.parse(second.c_str());
    return in;
}

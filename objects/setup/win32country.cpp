/*
 * Formats dates, times and counts for display and parses dates back, working either from an order
 * code and separators or from locale patterns. The DateTime overloads and formatNowText go through
 * the virtual calls that take single numbers, so the patterns of Win32Country reach them too.
 * Parsing cuts the text into at most three pieces, tries the lettered generic form first and then
 * assigns numbers by position. Construction runs from identity case tables through the fixed US
 * profile to an analysis of the date pattern, which supplies the separators and positions that
 * Win32Country parses with.
 */
#include "objects/setup/win32country.h"

#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "platform/codepage.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char *const longMonths[12] = {"January", "February", "March",     "April",
                                    "May",     "June",     "July",      "August",
                                    "September", "October", "November", "December"};
const char *const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Cuts the text at size - 1 characters and terminates it; with size 0 the buffer is left
// untouched, as not even the terminator fits.
void copyText(char *buffer, std::size_t size, const std::string &text)
{
    if (size == 0)
        return;
    std::snprintf(buffer, size, "%s", text.c_str());
}

bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

// Reads digits [p, end); false when there are none.
bool readNumber(const char *p, const char *end, int &value)
{
    while (p < end && isBlankChar(*p))
        ++p;
    if (p >= end || !std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    long v = 0;
    // Digits stop counting once v reaches 100000, so a long run cannot overflow, but they are
    // still consumed: 1234567 gives 123456.
    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
        if (v < 100000)
            v = v * 10 + (*p - '0');
        ++p;
    }
    value = static_cast<int>(v);
    return true;
}

// Widens two-digit years around a pivot of 62: 61 gives 2061, 62 gives 1962 and 0 gives 2000.
// Years from 100 to 9999 pass unchanged, and larger ones are held at 9999 so that the callers'
// cast to int16_t keeps the value.
int fullYear(int year)
{
    if (year < 100)
        return year < 62 ? 2000 + year : 1900 + year;
    return year > 9999 ? 9999 : year;
}

// Formats with a locale pattern of the system's short-date and time
// formatting: runs of d, M, y, h, H, m, s, t; text in single quotes is
// copied ('' gives a quote); any other character is copied.
std::string localeFormat(const char *pattern, int year, int month, int day, int weekday,
                         int hour, int minute, int second)
{
    std::string out;
    char piece[32];
    for (const char *p = pattern; *p;) {
        const char c = *p;
        if (c == '\'') {
            ++p;
            while (*p) {
                // The doubled quote is tested before the closing one, so 'o''clock' gives o'clock.
                // A quote that is never closed copies the rest of the pattern.
                if (*p == '\'') {
                    if (p[1] == '\'') {
                        out += '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                out += *p++;
            }
            continue;
        }
        // The length of the run selects the form: for day 5, d gives 5 and dd gives 05.
        int run = 0;
        while (p[run] == c)
            ++run;
        // Cleared for each run, so a name that cannot be given, such as dddd with weekday -1, adds
        // nothing instead of repeating the previous piece.
        piece[0] = '\0';
        switch (c) {
        case 'd':
            if (run == 1)
                std::snprintf(piece, sizeof piece, "%d", day);
            else if (run == 2)
                std::snprintf(piece, sizeof piece, "%2.2d", day);
            else if (weekday >= 0 && weekday <= 6)
                std::snprintf(piece, sizeof piece, "%.*s", run == 3 ? 3 : 20, longDays[weekday]);
            break;
        case 'M':
            if (run == 1)
                std::snprintf(piece, sizeof piece, "%d", month);
            else if (run == 2)
                std::snprintf(piece, sizeof piece, "%2.2d", month);
            else if (month >= 1 && month <= 12)
                std::snprintf(piece, sizeof piece, "%.*s", run == 3 ? 3 : 20, longMonths[month - 1]);
            break;
        case 'y':
            // One or two letters drop the century, so 2005 shows as 5 or 05; longer runs give the
            // full year.
            if (run <= 2)
                std::snprintf(piece, sizeof piece, run == 1 ? "%d" : "%2.2d", year % 100);
            else
                std::snprintf(piece, sizeof piece, "%4.4d", year);
            break;
        case 'h': {
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            int h = hour % 12;
            if (h == 0)
                h = 12;
            std::snprintf(piece, sizeof piece, run == 1 ? "%d" : "%2.2d", h);
            break;
        }
        case 'H':
            std::snprintf(piece, sizeof piece, run == 1 ? "%d" : "%2.2d", hour);
            break;
        case 'm':
            std::snprintf(piece, sizeof piece, run == 1 ? "%d" : "%2.2d", minute);
            break;
        case 's':
            std::snprintf(piece, sizeof piece, run == 1 ? "%d" : "%2.2d", second);
            break;
        case 't':
            std::snprintf(piece, sizeof piece, "%.*s", run == 1 ? 1 : 2, hour < 12 ? "AM" : "PM");
            break;
        default:
            // Appended straight from the pattern, because such a run may be longer than piece can
            // hold; continue then skips the common append below.
            out.append(p, static_cast<std::size_t>(run));
            p += run;
            continue;
        }
        out += piece;
        p += run;
    }
    return out;
}

} // namespace

// ------------------------------------------------------------- Country ---

Country::Country()
{
    // Every character maps to itself until a derived class fills the tables, so toUpper and
    // lowerOem change nothing on a plain Country.
    for (int i = 0; i < 256; ++i) {
        upperTable[i] = static_cast<unsigned char>(i);
        lowerTable[i] = static_cast<unsigned char>(i);
    }
}

// Any dateOrder other than the two named cases falls back to month first. 17 May 1997 with
// dayMonthYear and '/' gives 17/05/97.
char *Country::formatDate(char *buffer, std::size_t size, int month, int day, int year) const
{
    switch (dateOrder) {
    case dayMonthYear:
        std::snprintf(buffer, size, "%2.2d%c%2.2d%c%2.2d", day, dateSeparator, month,
                      dateSeparator, year % 100);
        break;
    case yearMonthDay:
        std::snprintf(buffer, size, "%2.2d%c%2.2d%c%2.2d", year % 100, dateSeparator, month,
                      dateSeparator, day);
        break;
    default:
        std::snprintf(buffer, size, "%2.2d%c%2.2d%c%2.2d", month, dateSeparator, day,
                      dateSeparator, year % 100);
        break;
    }
    return buffer;
}

char *Country::formatTime(char *buffer, std::size_t size, int hour, int minute, int second) const
{
    const char *suffix = "";
    if (!use24Hour) {
        // The suffix is chosen before the hour is reduced, since 13 and 1 look alike afterwards:
        // 13:05:09 becomes 01:05:09 pm, and 0:05:09 becomes 12:05:09 am.
        suffix = (hour >= 12 && hour <= 23) ? "pm" : "am";
        if (hour > 12)
            hour -= 12;
        if (hour == 0)
            hour = 12;
    }
    std::snprintf(buffer, size, "%2.2d%c%2.2d%c%2.2d %s", hour, timeSeparator, minute,
                  timeSeparator, second, suffix);
    return buffer;
}

char *Country::formatDate(char *buffer, std::size_t size, const DateTime &value) const
{
    return formatDate(buffer, size, value.month, value.day, value.year);
}

char *Country::formatTime(char *buffer, std::size_t size, const DateTime &value) const
{
    return formatTime(buffer, size, value.hour, value.minute, value.second);
}

char *Country::formatGenericDate(char *buffer, std::size_t size, const DateTime &value)
{
    // The letters let parseGeneric assign each field without knowing the date order.
    std::snprintf(buffer, size, "M%2.2d/D%2.2d/Y%4.4d", value.month, value.day, value.year);
    return buffer;
}

char *Country::formatNowText(char *buffer, std::size_t size, bool withDate, bool withTime) const
{
    // The clock is read once for both parts, so the date and the time cannot fall on different
    // sides of midnight.
    DateTime now;
    now.setNow();
    std::string out;
    char piece[128];
    if (withDate)
        out += formatDate(piece, sizeof piece, now);
    if (withTime) {
        if (!out.empty())
            out += ' ';
        out += formatTime(piece, sizeof piece, now);
    }
    copyText(buffer, size, out);
    return buffer;
}

void Country::formatNowText(XString &out, bool withDate, bool withTime) const
{
    char text[256];
    out << formatNowText(text, sizeof text, withDate, withTime);
}

// Negative input is shown as 0. Groups after the first one written are padded to three digits:
// 5007 becomes 5,007, and 1000005 becomes 1,000,005 because a zero thousands group is kept once
// millions precede it.
char *Country::formatGrouped(char *buffer, std::size_t size, int32_t number) const
{
    if (number < 0)
        number = 0;
    const int32_t millions = number / 1000000;
    const int32_t thousands = (number / 1000) % 1000;
    const int32_t units = number % 1000;
    std::string out;
    char piece[32];
    if (millions > 0) {
        std::snprintf(piece, sizeof piece, "%ld%c", static_cast<long>(millions), thousandsSeparator);
        out += piece;
    }
    if (millions > 0)
        std::snprintf(piece, sizeof piece, "%03ld%c", static_cast<long>(thousands), thousandsSeparator);
    else if (thousands > 0)
        std::snprintf(piece, sizeof piece, "%ld%c", static_cast<long>(thousands), thousandsSeparator);
    else
        piece[0] = '\0';
    out += piece;
    std::snprintf(piece, sizeof piece, (millions > 0 || thousands > 0) ? "%03ld" : "%ld",
                  static_cast<long>(units));
    out += piece;
    copyText(buffer, size, out);
    return buffer;
}

void Country::lowerOem(char *text) const
{
    if (text == nullptr)
        return;
    for (; *text; ++text) {
        const unsigned char lower = lowerTable[static_cast<unsigned char>(*text)];
        // A zero entry must not be stored, because it would end the string at that character.
        if (lower != 0)
            *text = static_cast<char>(lower);
    }
}

// Pieces point into the text and are not terminated, so callers read each one only up to its end
// pointer. An empty piece between separators still counts and keeps later pieces in position:
// 5//97 gives three. A trailing separator adds no piece, and text after the third piece is
// ignored.
int Country::splitPieces(const char *text, const char *separators, const char *pieces[3],
                         const char *ends[3])
{
    int count = 0;
    const char *p = text;
    while (count < 3) {
        while (isBlankChar(*p))
            ++p;
        if (*p == '\0')
            break;
        const char *end = p;
        while (*end && std::strchr(separators, *end) == nullptr)
            ++end;
        pieces[count] = p;
        ends[count] = end;
        ++count;
        if (*end == '\0')
            break;
        p = end + 1;
    }
    return count;
}

bool Country::parseGeneric(const char *const pieces[3], const char *const ends[3],
                           DateTime &value)
{
    // All three letters are checked before any field is written, so a text refused here reaches
    // the positional reading with value unchanged.
    for (int i = 0; i < 3; ++i)
        if (!std::isalpha(static_cast<unsigned char>(*pieces[i])))
            return false;
    for (int i = 0; i < 3; ++i) {
        int number = 0;
        // Reading starts after the letter; a piece without digits there leaves its field as it
        // was.
        if (!readNumber(pieces[i] + 1, ends[i], number))
            continue;
        switch (std::toupper(static_cast<unsigned char>(*pieces[i]))) {
        case 'D':
            value.day = static_cast<int8_t>(number);
            break;
        case 'M':
            value.month = static_cast<int8_t>(number);
            break;
        case 'Y':
            value.year = static_cast<int16_t>(fullYear(number));
            break;
        default:
            break;
        }
    }
    return true;
}

int Country::parseDate(const char *text, DateTime &value) const
{
    if (text == nullptr)
        return -1;
    const char separators[] = {dateSeparator, '/', '-', '\0'};
    const char *pieces[3];
    const char *ends[3];
    const int count = splitPieces(text, separators, pieces, ends);
    if (count == 3 && parseGeneric(pieces, ends, value))
        return 0;

    // Pieces in the date order; a text of two pieces gives the first two
    // fields of that order.
    static const int orders[3][3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}}; // day, month, year
    const int order = (dateOrder >= 0 && dateOrder <= 2) ? dateOrder : 0;
    bool any = false;
    // Each row of orders holds the piece index of day, month and year. With monthDayYear, 5/17/97
    // takes the day from piece 1, the month from piece 0 and the year from piece 2, giving 17, 5
    // and 1997.
    for (int field = 0; field < 3; ++field) {
        const int index = orders[order][field];
        int number = 0;
        if (index >= count || !readNumber(pieces[index], ends[index], number))
            continue;
        any = true;
        if (field == 0)
            value.day = static_cast<int8_t>(number);
        else if (field == 1)
            value.month = static_cast<int8_t>(number);
        else
            value.year = static_cast<int16_t>(fullYear(number));
    }
    return any ? 0 : -1;
}

// ---------------------------------------------------------- WinCountry ---

WinCountry::WinCountry()
{
    debugLog("WinCountry::WinCountry()");
    // The [intl] profile of a US installation.
    thousandsSeparator = ',';
    decimalSeparator = '.';
    timeSeparator = ':';
    dateSeparator = '/';
    timeFormat = 0;
    dateFormat = 0;
    std::snprintf(shortDatePattern, sizeof shortDatePattern, "%s", "M/d/yy");
    // The profile codes use the same numbering as DateOrder and the clock flag, so they are copied
    // without translation.
    dateOrder = dateFormat;
    use24Hour = timeFormat;

    char upper[256];
    char lower[256];
    // Each position starts with its own character code, so after the conversions position i holds
    // what character i turns into. The calls take a length because position 0 is a zero byte,
    // which would end a string at once.
    for (int i = 0; i < 256; ++i)
        upper[i] = lower[i] = static_cast<char>(i);
    CharUpperBuffA(upper, 256);
    // The lower-case table serves OEM text: to ANSI, lower, back to OEM.
    OemToCharBuffA(lower, lower, 256);
    CharLowerBuffA(lower, 256);
    CharToOemBuffA(lower, lower, 256);
    for (int i = 0; i < 256; ++i) {
        upperTable[i] = static_cast<unsigned char>(upper[i]);
        lowerTable[i] = static_cast<unsigned char>(lower[i]);
    }
    // This setting belongs to XString as a whole, so constructing a Win32Country sets it as well.
    XString::setThousandsSeparator(thousandsSeparator);
    debugLog("WinCountry::WinCountry() Done");
}

// -------------------------------------------------------- Win32Country ---

Win32Country::Win32Country(const char *datePattern, const char *timePattern)
{
    std::snprintf(localeDatePattern, sizeof localeDatePattern, "%s",
                  datePattern ? datePattern : "M/d/yyyy");
    std::snprintf(localeTimePattern, sizeof localeTimePattern, "%s",
                  timePattern ? timePattern : "h:mm:ss tt");

    // Dashes and slashes are accepted whatever the pattern uses, and its other characters are
    // added once each. For dd.MM.yyyy the set becomes "-/." and the positions are day 0, month 1,
    // year 2.
    std::string separators = "-/";
    int next = 0;
    int positions[3] = {-1, -1, -1}; // month, day, year
    for (const char *p = localeDatePattern; *p; ++p) {
        const int c = std::toupper(static_cast<unsigned char>(*p));
        const int field = c == 'M' ? 0 : c == 'D' ? 1 : c == 'Y' ? 2 : -1;
        if (field < 0) {
            if (separators.find(*p) == std::string::npos && separators.size() < sizeof dateSeparators - 1)
                separators += *p;
        } else if (positions[field] < 0) {
            positions[field] = next++;
        }
    }
    // A field absent from the pattern takes the next free position. The three positions are
    // therefore a permutation of 0, 1 and 2, which parseDate relies on when it uses them as
    // indexes.
    for (int field = 0; field < 3; ++field)
        if (positions[field] < 0)
            positions[field] = next++;
    monthPosition = positions[0];
    dayPosition = positions[1];
    yearPosition = positions[2];
    std::snprintf(dateSeparators, sizeof dateSeparators, "%s", separators.c_str());
}

char *Win32Country::formatDate(char *buffer, std::size_t size, int month, int day, int year) const
{
    // The weekday is not known here, so -1 is passed and ddd or dddd in the pattern yields no
    // text.
    copyText(buffer, size, localeFormat(localeDatePattern, year, month, day, -1, 0, 0, 0));
    return buffer;
}

char *Win32Country::formatTime(char *buffer, std::size_t size, int hour, int minute,
                               int second) const
{
    copyText(buffer, size, localeFormat(localeTimePattern, 0, 0, 0, -1, hour, minute, second));
    return buffer;
}

// Unlike Country::parseDate, the positional reading sets all three fields once it finds any
// number. With the default pattern, 5/17 gives month 5, day 17 and year 2000, because the missing
// year counts as 0 and fullYear turns that into 2000. When it finds no number, value stays
// unchanged.
int Win32Country::parseDate(const char *text, DateTime &value) const
{
    if (text == nullptr)
        return -1;
    const char *pieces[3];
    const char *ends[3];
    const int count = splitPieces(text, dateSeparators, pieces, ends);
    if (count == 3 && parseGeneric(pieces, ends, value))
        return 0;
    int numbers[3] = {0, 0, 0}; // missing pieces count as 0
    bool any = false;
    for (int i = 0; i < count; ++i)
        if (readNumber(pieces[i], ends[i], numbers[i]))
            any = true;
    if (!any)
        return -1;
    value.month = static_cast<int8_t>(numbers[monthPosition]);
    value.day = static_cast<int8_t>(numbers[dayPosition]);
    value.year = static_cast<int16_t>(fullYear(numbers[yearPosition]));
    return 0;
}

Win32Country &nationalFormats()
{
    // Construction at the first call is also the moment when the thousands separator of XString is
    // set.
    static Win32Country formats;
    return formats;
}

// DateTime: the engine's date and time value. Documents' modification dates,
// index and results dates, log timestamps and elapsed times use it; it
// converts to and from the C library's time forms, file times, the MS-DOS
// packed date and time, the 32-bit ordering number stored in record files,
// the public 7-byte trvFileDate, and text. Local time always means the time
// zone of the process (TZ), never a fixed one.
#ifndef OBJECTS_DATETIME_H
#define OBJECTS_DATETIME_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iosfwd>

struct trvFileDate;
class XString;

class DateTime {
public:
    // The system's 16-bit-field form of a date and time.
    struct SystemTime {
        uint16_t year;
        uint16_t month;
        uint16_t dayOfWeek;
        uint16_t day;
        uint16_t hour;
        uint16_t minute;
        uint16_t second;
        uint16_t milliseconds;
    };

    int16_t year = 0;      // four digits; 0 means no date
    int8_t month = 0;      // 1-12
    int8_t day = 0;        // 1-31
    int8_t weekday = 0;    // 0 Sunday .. 6 Saturday, when known
    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
    int8_t hundredths = 0;
    char kind = '?';       // '?' 24-hour form; 'a' or 'p' after formatPattern

    DateTime() = default;
    // Cleared, then parse(text).
    explicit DateTime(const char *text);

    void clear();
    // Copies date, weekday and time of day; not hundredths or kind.
    void assign(const DateTime &other);

    // Local time now (hundredths 0).
    void setNow();
    // Local time of `t`; cleared when the C library cannot convert it.
    void fromTimeT(std::time_t t);
    // The value taken as local time; -1 when it names no time.
    std::time_t toTimeT() const;
    void fromTm(const std::tm &tm);
    void toTm(std::tm &tm) const;
    // A file time (seconds and nanoseconds since 1970, UTC) in local time.
    void fromFileTime(const struct timespec &fileTime);
    void setFileTime(const struct timespec &fileTime) { fromFileTime(fileTime); }
    // The value taken as local time, as a file time (for setting a file's
    // modification date). tv_sec is -1 when the value names no time.
    struct timespec toFileTime() const;
    void fromSystemTime(const SystemTime &st);
    void toSystemTime(SystemTime &st) const;

    // The ordering number of record files; years clamped to 1980..2080.
    uint32_t toSerial() const;
    void fromSerial(uint32_t serial);

    // MS-DOS forms. Years before 1980 store year bits 0.
    uint16_t dosDate() const;
    void setDosDate(uint16_t date);
    uint16_t dosTime() const;
    void setDosTime(uint16_t time);
    uint32_t toDosDateTime() const; // date in the high, time in the low half
    void fromDosDateTime(uint32_t dateTime);
    // The last moment the MS-DOS form holds with bit 31 clear, so that it
    // still orders as a positive 32-bit value: 2043-12-31 23:59:58.
    static constexpr uint32_t kLastDosDateTime = (63u << 25) | (12u << 21) | (31u << 16) |
                                                 (23u << 11) | (59u << 5) | 29u;
    // toDosDateTime, with dates after 2043 held at kLastDosDateTime.
    uint32_t toDosDateTimeHeld() const;

    // The public record form; the hour is always written in 24-hour form,
    // also for a value turned into 12-hour form by formatPattern.
    void toPacked(trvFileDate &packed) const;
    void fromPacked(const trvFileDate &packed);

    // Difference of the first unequal field of year, month, day, hour,
    // minute, second.
    int compare(const DateTime &other) const;
    bool operator==(const DateTime &other) const { return compare(other) == 0; }
    bool operator!=(const DateTime &other) const { return compare(other) != 0; }
    bool operator<(const DateTime &other) const { return compare(other) < 0; }
    bool operator>(const DateTime &other) const { return compare(other) > 0; }
    bool operator<=(const DateTime &other) const { return compare(other) <= 0; }
    bool operator>=(const DateTime &other) const { return compare(other) >= 0; }
    bool isEmpty() const;
    bool isNull() const { return isEmpty(); }
    bool isValidDate() const;

    // Subtracts the other value's time of day; a borrow from the hours
    // takes one day.
    void subtractTime(const DateTime &other);

    // Text forms into `buffer` of `size` bytes (cut, always terminated);
    // each returns `buffer`.
    char *formatLongDate(char *buffer, std::size_t size) const;      // 05/17/1997
    char *formatShortDate(char *buffer, std::size_t size) const;     // 05/17/97
    char *formatTime(char *buffer, std::size_t size) const;          // 08:30:15
    char *formatTimeHundredths(char *buffer, std::size_t size) const;
    char *formatShortDateTime(char *buffer, std::size_t size) const;
    char *toText(char *buffer, std::size_t size) const;              // long date, time
    // Appends the long date, a blank and the time.
    void appendText(XString &out) const;
    // The same text in place of what `out` held.
    void toString(XString &out) const;
    // Pattern letters: A/a kind, D/d day, H/h hour, M/m minute, S/s second,
    // O month name, W/w weekday name, Y year, o month number, y two-digit
    // year; other characters are copied. Turns the value into 12-hour form
    // first (once: a value already in that form stays as it is).
    char *formatPattern(char *buffer, std::size_t size, const char *pattern);

    // Reads "m/d/y" (or with '-') and "h:m:s" parts found anywhere in the
    // text; parts that are missing keep their values. Two-digit years 80-99
    // are 1980-1999, 00-79 are 2000-2079.
    void parse(const char *text);

private:
    void toTwelveHour();
};

// Long date, a blank, time.
std::ostream &operator<<(std::ostream &out, const DateTime &value);
// Reads two words and parses each.
std::istream &operator>>(std::istream &in, DateTime &value);

#endif

// National settings: separators, date order and case tables, and the
// formatting and parsing of dates for display. `Country` is the plain form;
// `WinCountry` fills it from a settings profile and `Win32Country` adds the
// short-date and time patterns of the user locale. The engine uses one
// process-wide `Win32Country` (nationalFormats()). Its settings are fixed US
// ones, never taken from the machine's locale, so that what the engine
// writes and reads does not change with the environment.
#ifndef OBJECTS_WIN32COUNTRY_H
#define OBJECTS_WIN32COUNTRY_H

#include <cstddef>
#include <cstdint>

class DateTime;
class XString;

class Country {
public:
    enum DateOrder : int16_t { monthDayYear = 0, dayMonthYear = 1, yearMonthDay = 2 };

    char thousandsSeparator = ',';
    char decimalSeparator = '.';
    char timeSeparator = ':';
    char dateSeparator = '/';
    int16_t dateOrder = monthDayYear;
    int16_t use24Hour = 0;
    unsigned char upperTable[256]; // OEM text
    unsigned char lowerTable[256]; // OEM text; 0: leave the character alone

    // Identity case tables.
    Country();
    virtual ~Country() = default;

    // Slot 0: the date in national form into `buffer` (cut, terminated).
    virtual char *formatDate(char *buffer, std::size_t size, int month, int day, int year) const;
    // Slot 1: the time of day in national form.
    virtual char *formatTime(char *buffer, std::size_t size, int hour, int minute,
                             int second) const;
    // Slot 2: reads a date in national (or the generic) form into `value`;
    // fields without a piece keep their values. 0, or -1 when the text
    // holds no number at all.
    virtual int parseDate(const char *text, DateTime &value) const;

    char *formatDate(char *buffer, std::size_t size, const DateTime &value) const;
    char *formatTime(char *buffer, std::size_t size, const DateTime &value) const;
    // "M05/D17/Y1997": read back by parseDate whatever the date order.
    static char *formatGenericDate(char *buffer, std::size_t size, const DateTime &value);
    // The current date and/or time in national form, separated by a blank.
    char *formatNowText(char *buffer, std::size_t size, bool withDate, bool withTime) const;
    void formatNowText(XString &out, bool withDate, bool withTime) const;
    // A non-negative number with thousands separators ("1,234,567").
    char *formatGrouped(char *buffer, std::size_t size, int32_t number) const;

    char toUpper(char c) const { return static_cast<char>(upperTable[static_cast<unsigned char>(c)]); }
    // Lower-cases an OEM text in place.
    void lowerOem(char *text) const;

protected:
    // Splits at any of `separators`; leading blanks of each piece skipped.
    // Returns the number of pieces (at most 3).
    static int splitPieces(const char *text, const char *separators, const char *pieces[3],
                           const char *ends[3]);
    // Reads three pieces that each begin with a letter D, M or Y.
    static bool parseGeneric(const char *const pieces[3], const char *const ends[3],
                             DateTime &value);
};

class WinCountry : public Country {
public:
    int16_t timeFormat = 0;      // profile "iTime": 1 for a 24-hour clock
    int16_t dateFormat = 0;      // profile "iDate": the date order
    char shortDatePattern[40];   // profile "sShortDate"

    // The fixed US profile: "," "." ":" "/", 12-hour clock, month-day-year.
    // Makes its thousands separator the one of XString.
    WinCountry();
};

class Win32Country : public WinCountry {
public:
    char dateSeparators[40];     // "-/" and every separator of the pattern
    int32_t yearPosition = 2;    // order of the fields in the pattern
    int32_t monthPosition = 0;
    int32_t dayPosition = 1;

    // `datePattern` and `timePattern` are locale patterns ("M/d/yyyy",
    // "h:mm:ss tt", the US defaults).
    explicit Win32Country(const char *datePattern = "M/d/yyyy",
                          const char *timePattern = "h:mm:ss tt");

    using Country::formatDate;
    using Country::formatTime;
    char *formatDate(char *buffer, std::size_t size, int month, int day, int year) const override;
    char *formatTime(char *buffer, std::size_t size, int hour, int minute,
                     int second) const override;
    int parseDate(const char *text, DateTime &value) const override;

    const char *datePattern() const { return localeDatePattern; }
    const char *timePattern() const { return localeTimePattern; }

private:
    char localeDatePattern[40];
    char localeTimePattern[40];
};

// The process-wide national settings, built on first use.
Win32Country &nationalFormats();

#endif

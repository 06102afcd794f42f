// FileConstraint: one condition on a document's file attributes (a name
// pattern, a folder, a size, a modification or creation date, or a number
// found in its text), held as the short text that is also its index key:
// a two-character code, then the value lower-cased through the engine's
// case table. Numbers and dates are eight lower-case hexadecimal digits of
// their 32-bit value (a date in its MS-DOS form, date in the high half), so
// that byte order is numeric order and a range is an ordinary key range:
// the low text, the range mark (the stemming character twice, "~~" by
// default) and the high text, each with its code.
//
//   "!n" NameConstraint        "!nreport.txt", "!n*.doc"
//   "!p" PathConstraint        "!p/docs"
//   "!s" SizeConstraint        "!s00001000", "!s00000064~~!s000001f4"
//   "!d" ModDateConstraint     "!d26a16f60" (1999-05-01 13:59:00)
//   "!c" CreateDateConstraint  as "!d"
//   "!i" IntegerConstraint     "!i0000000a~~!i00000014"
//
// The indexer stores each document's own values in this form
// (ConstraintSet::documentValues), the index search looks constraints up
// like terms, and the unindexed scan compares them with a document's
// values (ConstraintSet::matches). The text is sized to what it holds, so
// no value is ever cut.
#ifndef INDEX_FILECONSTRAINT_H
#define INDEX_FILECONSTRAINT_H

#include "objects/strings/xstring.h"

#include <cstdint>

class DateTime;

namespace ConstraintCode {
constexpr const char *kName = "!n";
constexpr const char *kPath = "!p";
constexpr const char *kSize = "!s";
constexpr const char *kModDate = "!d";
constexpr const char *kCreateDate = "!c";
constexpr const char *kInteger = "!i";
constexpr int32_t kLength = 2;
}  // namespace ConstraintCode

class FileConstraint {
public:
    FileConstraint();
    // A constraint text as stored (in a ConstraintSet), taken unchanged.
    explicit FileConstraint(const char *text);
    FileConstraint(const FileConstraint &other);
    FileConstraint &operator=(const FileConstraint &other);

    // Appends the constraint in request form, chosen by the code letter
    // (the character after '!'): `size "100~~500"`, `date "~M01/D01/Y1999"`,
    // `name "*.txt" `, `excl "*.bak" `, `path "/docs" `, `int "7"`; a
    // leading '~' inside the quotes when `op` is '~' (size, int, date and
    // created only: for names the keyword "excl" says it). An unknown code
    // appends nothing.
    virtual void format(XString &out, char op) const;
    virtual ~FileConstraint();

    const XString &text() const { return text_; }

protected:
    // The text becomes code + value, the value lower-cased.
    void setText(const char *code, const char *value);

    XString text_;
};

class NameConstraint : public FileConstraint {
public:
    NameConstraint() = default;
    NameConstraint(const NameConstraint &other) = default;
    // A file name, a path or a pattern with the wildcards '*' and '?'.
    explicit NameConstraint(const char *value);
};

// A folder: it holds the documents anywhere below it.
class PathConstraint : public FileConstraint {
public:
    PathConstraint() = default;
    PathConstraint(const PathConstraint &other) = default;
    explicit PathConstraint(const char *value);

    // The name pattern that a path constraint text stands for in matching:
    // "!p/docs" gives "!n/docs/*" (also for "!p/docs/"), so that /docs2 is
    // not below /docs. Any other text is copied unchanged. `out` grows to
    // hold it.
    static void toNamePattern(const char *text, XString &out);
};

class NumericConstraint : public FileConstraint {
public:
    static constexpr int32_t kOpenEnd = 0x7fffffff;   // a range without upper limit

    NumericConstraint() = default;
    NumericConstraint(const NumericConstraint &other) = default;

    // The two ends read back from the text (as 32-bit values, so "ffffffff"
    // is -1); high is 0 for a single value. Both 0 for a text without digits.
    void getRange(int32_t &low, int32_t &high) const;

protected:
    // code + "%08x" of the value.
    void setSingle(const char *code, uint32_t value);
    // code + low + range mark + code + high; a high of 0 is kOpenEnd.
    void setRange(const char *code, uint32_t low, uint32_t high);
    // Without a range mark a single value, the leading decimal number of
    // the text (optional blanks and sign, saturated at 32 bits; 0 without
    // digits); with one, a range of the leading numbers of the parts before
    // and after the first mark (an empty part gives 0, so an empty high end
    // is open).
    void setFromText(const char *code, const char *text);
};

class SizeConstraint : public NumericConstraint {
public:
    SizeConstraint() = default;
    SizeConstraint(const SizeConstraint &other) = default;
    explicit SizeConstraint(int32_t value);
    SizeConstraint(int32_t low, int32_t high);
    explicit SizeConstraint(const char *text);
};

class IntegerConstraint : public NumericConstraint {
public:
    IntegerConstraint() = default;
    IntegerConstraint(const IntegerConstraint &other) = default;
    explicit IntegerConstraint(int32_t value);
    IntegerConstraint(int32_t low, int32_t high);
    explicit IntegerConstraint(const char *text);

    // Inside a number word, where its decimal point stood.
    static constexpr char kPointMark = '\x04';
    // The value of a number word of a document: its leading decimal digits,
    // held at 2147483647; 0 when it has none.
    static int32_t wordValue(const char *word);
    // The key under which a number word is kept beside the word itself, so
    // that integer ranges find it: "!i", wordValue as eight lower-case
    // hexadecimal digits, then the rest of the word from its decimal-point
    // mark (byte 4) on, when it has one. Replaces out (cut at its capacity).
    static void wordKey(XString &out, const char *word);
};

// Dates are kept in their MS-DOS form, which orders by time from
// 1980-01-01 to 2043-12-31 23:59:58 while bit 31 stays clear. A date
// outside that span is held at its nearer end, the way the record file
// holds dates after 2043, so that it still falls into an open range; a
// value without a date (year 0) is 0, below every date.
class DateConstraint : public NumericConstraint {
public:
    static constexpr const char *kFirstDate = "M01/D01/Y1980";   // an empty low end

    DateConstraint() = default;
    DateConstraint(const DateConstraint &other) = default;

    // The ends as dates (DateTime::fromDosDateTime); high is cleared (the
    // empty date) for a single value. An open upper end gives the date
    // that 7fffffff reads as (15/31/2043).
    void getDateRange(DateTime &low, DateTime &high) const;

    // The key value of a date (see above); with endOfDay the time becomes
    // 23:59:58, the day's last moment in the MS-DOS form.
    static uint32_t keyValue(const DateTime &date, bool endOfDay = false);

protected:
    // Exactly that date and time.
    void setDate(const char *code, const DateTime &value);
    // From low to high as given; an empty high date is an open end.
    void setDates(const char *code, const DateTime &low, const DateTime &high);
    // The text is read with the national formats (Win32Country::parseDate,
    // which also reads the generic "M05/D17/Y1997"); a time in it is not
    // read. Without a range mark: the whole of that day. With one: from the
    // first moment of the low day (an empty low part: kFirstDate) to the
    // last moment of the high day, or open when the high part is empty or
    // holds no date. A text without any date gives the single value 0.
    void setFromText(const char *code, const char *text);
};

class ModDateConstraint : public DateConstraint {
public:
    ModDateConstraint() = default;
    ModDateConstraint(const ModDateConstraint &other) = default;
    explicit ModDateConstraint(const DateTime &value);
    ModDateConstraint(const DateTime &low, const DateTime &high);
    explicit ModDateConstraint(const char *text);
};

class CreateDateConstraint : public DateConstraint {
public:
    CreateDateConstraint() = default;
    CreateDateConstraint(const CreateDateConstraint &other) = default;
    explicit CreateDateConstraint(const DateTime &value);
    CreateDateConstraint(const DateTime &low, const DateTime &high);
    explicit CreateDateConstraint(const char *text);
};

// The range mark of the moment: the stemming character twice.
void appendRangeMark(XString &out);

#endif

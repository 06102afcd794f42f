/*
 * Turns names, folders, numbers and dates into constraint texts, and writes such texts back in
 * request form. Derived constructors that are given a value pass it with their code to setText,
 * setSingle or setRange, which build text_, the one piece of state. Dates are first reduced to a
 * number by keyValue and then share the code for numbers. readRange takes the text apart again for
 * getRange and format. It reports a high end of 0 for a single value, so setRange writes an open
 * end instead of 0.
 */
#include "index/fileconstraint.h"

#include "objects/messages/datetime.h"
#include "objects/setup/win32country.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/text/searchchars.h"
#include "platform/pathsep.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int32_t lengthOf(const char *text)
{
    return text == nullptr ? 0 : static_cast<int32_t>(std::strlen(text));
}

// The leading decimal number of text, as atol reads it: blanks, a sign,
// digits; saturated at 32 bits, 0 without digits.
int32_t leadingNumber(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t value = 0;
    // Digits stop counting once the value has passed 32 bits, so the 64-bit sum cannot overflow:
    // "99999999999" stops at 9999999999 and is then clamped to 2147483647.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT32_MAX)
            value = value * 10 + (*p - '0');
    return clamp32(negative ? -value : value);
}

// Splits text at its first range mark; false (low = the whole text) when
// it holds none.
bool splitRange(const char *text, std::string &low, std::string &high)
{
    const char *t = text == nullptr ? "" : text;
    const int32_t mark = SearchChars::findRange(t);
    if (mark < 0) {
        low = t;
        high.clear();
        return false;
    }
    low.assign(t, static_cast<size_t>(mark));
    // The mark is two characters long. With the default mark "100~~500" has it at 3, giving "100"
    // and "500"; "100~~" gives an empty high part.
    high = t + mark + 2;
    return true;
}

void appendHex(XString &out, uint32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08" PRIx32, value);
    out << digits;
}

void appendDecimal(XString &out, int32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%" PRId32, value);
    out << digits;
}

void appendGenericDate(XString &out, uint32_t dosValue)
{
    DateTime date;
    date.fromDosDateTime(dosValue);
    char text[32];
    out << Country::formatGenericDate(text, sizeof text, date);
}

// The two ends of a numeric constraint text: the hexadecimal digits after
// the code, and after the range mark and its code; high 0 for a single
// value.
void readRange(const char *text, uint32_t &low, uint32_t &high)
{
    low = high = 0;
    if (lengthOf(text) < ConstraintCode::kLength)
        return;
    const char *value = text + ConstraintCode::kLength;
    // For "!s00000064~~!s000001f4" the mark is at 8 of value, so second is "!s000001f4" and the
    // ends are 100 and 500. The low end is read with the rest of the text still behind it, so
    // hexToLong has to stop at the mark.
    low = hexToLong(value);
    const int32_t mark = SearchChars::findRange(value);
    if (mark < 0)
        return;
    const char *second = value + mark + 2;
    if (lengthOf(second) < ConstraintCode::kLength)
        return;
    high = hexToLong(second + ConstraintCode::kLength);
}

// Keyword, blank and the quoted value of a size, number or date; the value
// begins with '~' for an excluded constraint.
void openQuoted(XString &out, const char *keyword, char op)
{
    out << keyword << ' ' << '"';
    if (op == '~')
        out << '~';
}

void formatNumber(XString &out, const char *keyword, char op, const char *text)
{
    uint32_t low;
    uint32_t high;
    readRange(text, low, high);
    openQuoted(out, keyword, op);
    appendDecimal(out, static_cast<int32_t>(low));
    // An open end is written as 2147483647. Read back by setFromText, that is 7fffffff again, so
    // unlike a date it needs no special case.
    if (high != 0) {
        appendRangeMark(out);
        appendDecimal(out, static_cast<int32_t>(high));
    }
    out << '"';
}

// A single value writes its one date. A range writes both, its open upper
// end as nothing: 7fffffff would read as month 15 and, read back, no longer
// be open.
void formatDate(XString &out, const char *keyword, char op, const char *text)
{
    uint32_t low;
    uint32_t high;
    readRange(text, low, high);
    openQuoted(out, keyword, op);
    appendGenericDate(out, low);
    if (high != 0) {
        appendRangeMark(out);
        // The empty part after the mark parses to no date, which setRange turns into the open end
        // again.
        if (high != static_cast<uint32_t>(NumericConstraint::kOpenEnd))
            appendGenericDate(out, high);
    }
    out << '"';
}

void formatText(XString &out, const char *keyword, const char *text)
{
    // Skipping the code needs a text of at least two characters, which format has checked.
    out << keyword << ' ' << '"' << (text + ConstraintCode::kLength) << '"' << ' ';
}

// The date of a text as the national formats read it; the empty date when
// the text holds none.
DateTime parseDateText(const char *text)
{
    DateTime date;
    if (nationalFormats().parseDate(text, date) != 0)
        date.clear();
    return date;
}

}  // namespace

// splitRange and readRange step over the mark by adding 2, so its length must stay at two
// characters.
void appendRangeMark(XString &out)
{
    out << SearchChars::stemmingChar() << SearchChars::stemmingChar();
}

// ------------------------------------------------------------ FileConstraint

FileConstraint::FileConstraint() = default;

FileConstraint::FileConstraint(const char *text) : text_(text)
{
}

FileConstraint::FileConstraint(const FileConstraint &other) : text_(other.text_)
{
}

FileConstraint &FileConstraint::operator=(const FileConstraint &other)
{
    if (this != &other) {
        // Room is made first because assigning to an XString cuts the text at its capacity; the 1
        // is for the terminator.
        text_.reserve(other.text_.length() + 1);
        text_.assign(other.text_);
    }
    return *this;
}

FileConstraint::~FileConstraint() = default;

void FileConstraint::setText(const char *code, const char *value)
{
    text_.clear();
    text_.reserve(lengthOf(code) + lengthOf(value) + 1);
    text_ << code;
    // Only the value is lower-cased, from the end of the code on: "!n" with "Report.TXT" becomes
    // "!nreport.txt".
    const int32_t start = text_.length();
    text_ << value;
    text_.toLower(start);
}

void FileConstraint::format(XString &out, char op) const
{
    // The length test comes first, since the code letter is read from text[1] and the helpers skip
    // two characters unchecked.
    if (text_.length() < ConstraintCode::kLength || text_.c_str()[0] != '!')
        return;
    const char *text = text_.c_str();
    switch (text[1]) {
    case 'c':
        formatDate(out, "created", op, text);
        break;
    case 'd':
        formatDate(out, "date", op, text);
        break;
    case 'i':
        formatNumber(out, "int", op, text);
        break;
    case 'n':
        formatText(out, op == '~' ? "excl" : "name", text);
        break;
    case 'p':
        formatText(out, "path", text);
        break;
    case 's':
        formatNumber(out, "size", op, text);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------- names and paths

NameConstraint::NameConstraint(const char *value)
{
    setText(ConstraintCode::kName, value);
}

PathConstraint::PathConstraint(const char *value)
{
    setText(ConstraintCode::kPath, value);
}

void PathConstraint::toNamePattern(const char *text, XString &out)
{
    const char *t = text == nullptr ? "" : text;
    out.clear();
    // The codes are equally long, so the result grows by at most a separator and the wildcard; the
    // third place is for the terminator. As out is already cleared here, text must not point into
    // it.
    out.reserve(lengthOf(t) + 3);
    if (std::strncmp(t, ConstraintCode::kPath, ConstraintCode::kLength) != 0) {
        out << t;
        return;
    }
    out << ConstraintCode::kName << (t + ConstraintCode::kLength);
    if (out.length() == ConstraintCode::kLength ||
        !isPathSeparator(out.c_str()[out.length() - 1]))
        out << kPathSeparator;
    out << SearchChars::kAnyRun;
}

// ------------------------------------------------------------- numbers

void NumericConstraint::getRange(int32_t &low, int32_t &high) const
{
    uint32_t l;
    uint32_t h;
    readRange(text_.c_str(), l, h);
    low = static_cast<int32_t>(l);
    high = static_cast<int32_t>(h);
}

void NumericConstraint::setSingle(const char *code, uint32_t value)
{
    text_.clear();
    text_ << code;
    appendHex(text_, value);
}

void NumericConstraint::setRange(const char *code, uint32_t low, uint32_t high)
{
    text_.clear();
    text_ << code;
    appendHex(text_, low);
    appendRangeMark(text_);
    text_ << code;
    // A high end of 0 would be read back as a single value. With the default mark, "!s" with 100
    // and 0 gives "!s00000064~~!s7fffffff".
    appendHex(text_, high == 0 ? static_cast<uint32_t>(kOpenEnd) : high);
}

void NumericConstraint::setFromText(const char *code, const char *text)
{
    std::string low;
    std::string high;
    // "~~500" as a size gives the ends 0 and 500, and "100~~" gives 100 and an open end, because
    // leadingNumber returns 0 for an empty part.
    if (!splitRange(text, low, high))
        setSingle(code, static_cast<uint32_t>(leadingNumber(low.c_str())));
    else
        setRange(code, static_cast<uint32_t>(leadingNumber(low.c_str())),
                 static_cast<uint32_t>(leadingNumber(high.c_str())));
}

SizeConstraint::SizeConstraint(int32_t value)
{
    setSingle(ConstraintCode::kSize, static_cast<uint32_t>(value));
}

SizeConstraint::SizeConstraint(int32_t low, int32_t high)
{
    setRange(ConstraintCode::kSize, static_cast<uint32_t>(low), static_cast<uint32_t>(high));
}

SizeConstraint::SizeConstraint(const char *text)
{
    setFromText(ConstraintCode::kSize, text);
}

IntegerConstraint::IntegerConstraint(int32_t value)
{
    setSingle(ConstraintCode::kInteger, static_cast<uint32_t>(value));
}

IntegerConstraint::IntegerConstraint(int32_t low, int32_t high)
{
    setRange(ConstraintCode::kInteger, static_cast<uint32_t>(low), static_cast<uint32_t>(high));
}

IntegerConstraint::IntegerConstraint(const char *text)
{
    setFromText(ConstraintCode::kInteger, text);
}

int32_t IntegerConstraint::wordValue(const char *word)
{
    int64_t v = 0;
    for (const char *p = word; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Tested after each digit, so v stays far below the 64-bit limit however long the word is:
        // "2147483648" returns 2147483647. A sign is no digit and gives 0.
        if (v > 0x7fffffff)
            return 0x7fffffff;
    }
    return static_cast<int32_t>(v);
}

void IntegerConstraint::wordKey(XString &out, const char *word)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<uint32_t>(wordValue(word)));
    out.clear();
    out << ConstraintCode::kInteger << digits;
    // The rest is kept so that fractions sort between whole numbers: 12, mark, 5 gives
    // "!i0000000c", mark, "5", which comes after the key of 12 and before "!i0000000d". It is
    // copied after out was cleared, so word must not lie in out.
    const char *mark = std::strchr(word, kPointMark);
    if (mark != nullptr)
        out << mark;
}

// --------------------------------------------------------------- dates

uint32_t DateConstraint::keyValue(const DateTime &date, bool endOfDay)
{
    // This test must come before the year is raised to 1980, or a missing date would turn into a
    // real one.
    if (date.year == 0)
        return 0;
    DateTime held;
    held.assign(date);
    // The first day gives 00210000, still above the 0 of a missing date. The time is cleared too,
    // so a date in 1975 becomes midnight of 1980-01-01, or 23:59:58 of that day with endOfDay.
    if (held.year < 1980) {
        held.clear();
        held.year = 1980;
        held.month = 1;
        held.day = 1;
    }
    if (endOfDay) {
        held.hour = 23;
        held.minute = 59;
        // The MS-DOS form counts seconds in steps of two, so 58 is the last it can hold.
        held.second = 58;
    }
    return held.toDosDateTimeHeld();
}

void DateConstraint::getDateRange(DateTime &low, DateTime &high) const
{
    int32_t l;
    int32_t h;
    getRange(l, h);
    low.clear();
    low.fromDosDateTime(static_cast<uint32_t>(l));
    high.clear();
    if (h != 0)
        high.fromDosDateTime(static_cast<uint32_t>(h));
}

void DateConstraint::setDate(const char *code, const DateTime &value)
{
    setSingle(code, keyValue(value));
}

void DateConstraint::setDates(const char *code, const DateTime &low, const DateTime &high)
{
    // An empty high date has the key value 0, which setRange writes as the open end.
    setRange(code, keyValue(low), keyValue(high));
}

void DateConstraint::setFromText(const char *code, const char *text)
{
    std::string low;
    std::string high;
    if (!splitRange(text, low, high)) {
        const DateTime day = parseDateText(low.c_str());
        // Without this case the 0 would reach setRange as the high end and be written as open, so
        // a text without a date would cover every date.
        if (keyValue(day) == 0)
            setSingle(code, 0);
        else
            setRange(code, keyValue(day), keyValue(day, true));
        return;
    }
    // An empty low end starts at 00210000 and not at 0, which leaves out values without a date.
    const DateTime first = parseDateText(isBlank(low.c_str()) ? kFirstDate : low.c_str());
    const DateTime last = parseDateText(high.c_str());
    // For a missing high date keyValue returns 0 before it looks at endOfDay, so the end stays
    // open.
    setRange(code, keyValue(first), keyValue(last, true));
}

ModDateConstraint::ModDateConstraint(const DateTime &value)
{
    // A DateTime stands for exactly that moment, while the constructor from text covers the whole
    // day; the same holds for creation dates.
    setDate(ConstraintCode::kModDate, value);
}

ModDateConstraint::ModDateConstraint(const DateTime &low, const DateTime &high)
{
    setDates(ConstraintCode::kModDate, low, high);
}

ModDateConstraint::ModDateConstraint(const char *text)
{
    setFromText(ConstraintCode::kModDate, text);
}

CreateDateConstraint::CreateDateConstraint(const DateTime &value)
{
    setDate(ConstraintCode::kCreateDate, value);
}

CreateDateConstraint::CreateDateConstraint(const DateTime &low, const DateTime &high)
{
    setDates(ConstraintCode::kCreateDate, low, high);
}

CreateDateConstraint::CreateDateConstraint(const char *text)
{
    setFromText(ConstraintCode::kCreateDate, text);
}

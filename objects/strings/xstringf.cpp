/*
 * Fills printf-like placeholders in a string one value at a time; the format text itself is the
 * buffer. Text sent to an empty string becomes the format. After that, takePlaceholder cuts out
 * the next placeholder, parseConversion reads it, formatText or formatNumber32 builds the result
 * in a Field, and insertValue puts it into the gap. scanPos_ carries the search position between
 * calls, so values must arrive in the order of their placeholders. With no usable placeholder
 * left, the value is appended behind a blank.
 */
#include "objects/strings/xstringf.h"

#include <cstring>

namespace {

// Counts the percent sign and the letter; the receiving buffers add one byte for the NUL.
constexpr int32_t kPlaceholderMax = 10;
constexpr int32_t kValueMax = 480;
constexpr int32_t kFieldSize = 512;    // room of one formatted value

// Also decides where takePlaceholder ends a placeholder, so a letter added here changes how
// existing formats are split.
bool isConversionLetter(char c)
{
    return c == 's' || c == 'd' || c == 'u' || c == 'x' || c == 'X' || c == 'c';
}

// One placeholder's flags, width and precision. Parsed from the format
// text and applied by our own code, so no text ever reaches printf.
struct Conversion {
    bool valid = false;
    bool left = false;     // '-'
    bool zero = false;     // '0'
    bool plus = false;     // '+': a sign on every signed number
    bool space = false;    // ' ': a blank where a signed number has no sign
    bool alternate = false;    // '#': "0x" / "0X" before nonzero hex
    int32_t width = 0;
    int32_t precision = -1;    // -1: none
    char letter = '\0';
};

// Leaves valid false unless the whole text is one well-formed placeholder. Fields read before a
// failure stay set, so callers test valid first. "%-8.3s" gives left, width 8 and precision 3.
Conversion parseConversion(const char *placeholder)
{
    Conversion conv;
    const char *p = placeholder;
    if (*p != '%')
        return conv;
    ++p;
    for (;; ++p) {
        if (*p == '-')
            conv.left = true;
        else if (*p == '0')
            conv.zero = true;
        else if (*p == '+')
            conv.plus = true;
        else if (*p == ' ')
            conv.space = true;
        else if (*p == '#')
            conv.alternate = true;
        else
            break;
    }
    // The flag loop has already taken leading zeros: "%08d" sets zero there and leaves only the 8
    // for the width.
    for (; *p >= '0' && *p <= '9'; ++p)
        conv.width = conv.width * 10 + (*p - '0');
    if (*p == '.') {
        conv.precision = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p)
            conv.precision = conv.precision * 10 + (*p - '0');
    }
    // Numbers reach the formatter as 32 bits, so length modifiers are accepted but change nothing.
    while (*p == 'l' || *p == 'h')
        ++p;
    if (!isConversionLetter(*p) || p[1] != '\0')
        return conv;
    conv.letter = *p;
    // Placeholders are at most 10 characters, so width and precision stay
    // below 10^8; the field buffer bounds them further.
    if (conv.width > kFieldSize - 1)
        conv.width = kFieldSize - 1;
    if (conv.precision > kFieldSize - 1)
        conv.precision = kFieldSize - 1;
    conv.valid = true;
    return conv;
}

// Bounded output into a field of kFieldSize bytes.
class Field {
public:
    void put(char c)
    {
        // One byte is kept for the NUL; characters beyond it are dropped silently.
        if (length_ < kFieldSize - 1)
            text_[length_++] = c;
        text_[length_] = '\0';
    }
    void put(const char *s, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            put(s[i]);
    }
    void pad(char c, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            put(c);
    }
    const char *text() const { return text_; }

private:
    char text_[kFieldSize] = {};
    int32_t length_ = 0;
};

// Precision cuts the text before the width pads it: "%6.3s" with "abcdef" gives three blanks and
// "abc". The zero flag has no effect on text.
void formatText(Field &out, const Conversion &conv, const char *value)
{
    int32_t n = static_cast<int32_t>(std::strlen(value));
    if (conv.precision >= 0 && n > conv.precision)
        n = conv.precision;
    const int32_t padding = conv.width > n ? conv.width - n : 0;
    if (!conv.left)
        out.pad(' ', padding);
    out.put(value, n);
    if (conv.left)
        out.pad(' ', padding);
}

// Builds the parts in the order blanks, sign, prefix, zeros, digits. "%+06d" with 42 has a body of
// 3 characters, so 3 zeros follow the sign: "+00042".
void formatNumber32(Field &out, const Conversion &conv, uint32_t bits)
{
    char digits[16];
    int32_t n = 0;
    bool negative = false;
    uint32_t magnitude = bits;
    uint32_t radix = 10;
    const char *alphabet = "0123456789abcdef";
    if (conv.letter == 'd') {
        const int32_t v = static_cast<int32_t>(bits);
        negative = v < 0;
        // Unsigned subtraction also handles -2147483648, whose magnitude does not fit an int32_t.
        magnitude = negative ? 0u - bits : bits;
    } else if (conv.letter == 'x' || conv.letter == 'X') {
        radix = 16;
        if (conv.letter == 'X')
            alphabet = "0123456789ABCDEF";
    }
    // C's rule: precision 0 and value 0 give no digits.
    if (!(magnitude == 0 && conv.precision == 0)) {
        // Digits come out lowest first and are turned round below. A 32-bit value needs at most 10
        // of them.
        char reversed[16];
        do {
            reversed[n++] = alphabet[magnitude % radix];
            magnitude /= radix;
        } while (magnitude != 0);
        for (int32_t i = 0; i < n; ++i)
            digits[i] = reversed[n - 1 - i];
    }
    // Sign and "0x" stand before the zeros of zero padding.
    char sign = '\0';
    if (negative)
        sign = '-';
    else if (conv.letter == 'd' && conv.plus)
        sign = '+';
    else if (conv.letter == 'd' && conv.space)
        sign = ' ';
    const bool prefix = conv.alternate && radix == 16 && bits != 0;
    const int32_t zeros = conv.precision > n ? conv.precision - n : 0;
    const int32_t body = (sign != '\0' ? 1 : 0) + (prefix ? 2 : 0) + zeros + n;
    int32_t padding = conv.width > body ? conv.width - body : 0;
    // Left alignment or a given precision switches zero padding off, as in C: "%08.3d" with 7
    // gives five blanks and "007".
    const bool zeroPad = conv.zero && !conv.left && conv.precision < 0;
    if (!conv.left && !zeroPad)
        out.pad(' ', padding);
    if (sign != '\0')
        out.put(sign);
    if (prefix) {
        out.put('0');
        out.put(conv.letter);
    }
    if (zeroPad)
        out.pad('0', padding);
    out.pad('0', zeros);
    out.put(digits, n);
    if (conv.left)
        out.pad(' ', padding);
}

}  // namespace

XStringf::XStringf() : XString(), scanPos_(0) {}

XStringf &XStringf::setFormat(const char *format)
{
    XString::operator=(format);
    scanPos_ = 0;
    return *this;
}

// On success the placeholder is gone from the text and start marks the gap; scanPos_ is out of
// date until insertValue sets it, so that call must follow. On failure the callers append and move
// scanPos_ to the end, so later values are appended too.
bool XStringf::takePlaceholder(char *placeholder, int32_t *start)
{
    char *text = ptrAt(0);
    while (scanPos_ < length()) {
        if (text[scanPos_] != '%') {
            ++scanPos_;
            continue;
        }
        if (text[scanPos_ + 1] == '%') {
            // Drops one of the two percent signs and steps over the other, so the one that stays
            // is not read as the start of a placeholder.
            remove(scanPos_, 1);
            ++scanPos_;
            continue;
        }
        const int32_t begin = scanPos_;
        while (scanPos_ < length() && !isConversionLetter(text[scanPos_]))
            ++scanPos_;
        // The placeholder runs to its letter, or to the end of the text.
        const int32_t end = scanPos_ < length() ? scanPos_ + 1 : length();
        const int32_t size = end - begin;
        if (size < 2 || size > kPlaceholderMax)
            return false;
        std::memcpy(placeholder, text + begin, static_cast<size_t>(size));
        placeholder[size] = '\0';
        remove(begin, size);
        *start = begin;
        return true;
    }
    return false;
}

void XStringf::insertValue(const char *value, int32_t start)
{
    // The growth is measured because insert may cut the value at the capacity.
    const int32_t before = length();
    insert(value, start);
    // Resume behind the value: a '%' inside it is text, not a placeholder.
    scanPos_ = start + (length() - before);
}

XStringf &XStringf::operator<<(const char *text)
{
    if (isEmpty())
        return setFormat(text);
    // Copied before the format is edited, so text may point into this string.
    XString value(kFieldSize);
    value << (text != nullptr ? text : "(null)");
    value.truncate(kValueMax);
    char placeholder[kPlaceholderMax + 1];
    int32_t start = 0;
    if (!takePlaceholder(placeholder, &start)) {
        XString::operator<<(' ');
        XString::operator<<(value);
        scanPos_ = length();
        return *this;
    }
    const Conversion conv = parseConversion(placeholder);
    // Text meeting another letter, such as "%5d", goes in as it is, without the width.
    if (conv.valid && conv.letter == 's' && std::strcmp(placeholder, "%s") != 0) {
        Field field;
        formatText(field, conv, value.c_str());
        insertValue(field.text(), start);
    } else {
        insertValue(value.c_str(), start);
    }
    return *this;
}

XStringf &XStringf::operator<<(const XString &text) { return *this << text.c_str(); }

void XStringf::fillNumber(uint32_t bits)
{
    char placeholder[kPlaceholderMax + 1];
    int32_t start = 0;
    if (!takePlaceholder(placeholder, &start)) {
        // The base operators are named explicitly; the overloads of this class would search for a
        // placeholder again.
        XString::operator<<(' ');
        XString::operator<<(static_cast<int32_t>(bits));
        scanPos_ = length();
        return;
    }
    fillNumberAt(placeholder, start, bits);
}

// "%5s" given 42 is read as "%5d" and yields three blanks and "42".
void XStringf::fillNumberAt(char *placeholder, int32_t start, uint32_t bits)
{
    // The letter decides the number's form; any other letter reads as d.
    const size_t n = std::strlen(placeholder);
    const char letter = placeholder[n - 1];
    if (letter != 'd' && letter != 'u' && letter != 'x' && letter != 'X')
        placeholder[n - 1] = 'd';
    Conversion conv = parseConversion(placeholder);
    if (!conv.valid) {
        // Discards half-read flags and widths, leaving plain decimal.
        conv = Conversion();
        conv.letter = 'd';
    }
    Field field;
    formatNumber32(field, conv, bits);
    insertValue(field.text(), start);
}

XStringf &XStringf::operator<<(char c)
{
    char placeholder[kPlaceholderMax + 1];
    int32_t start = 0;
    if (!takePlaceholder(placeholder, &start)) {
        XString::operator<<(' ');
        XString::operator<<(c);
        scanPos_ = length();
        return *this;
    }
    const size_t n = std::strlen(placeholder);
    // A character placeholder takes the character alone, ignoring width and flags; under "%d" an
    // 'A' gives 65.
    if (placeholder[n - 1] == 'c') {
        const char value[2] = {c, '\0'};
        insertValue(value, start);
        return *this;
    }
    fillNumberAt(placeholder, start, static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))));
    return *this;
}

XStringf &XStringf::operator<<(int16_t value)
{
    // Widening keeps the sign, so -1 under "%x" gives "ffffffff".
    fillNumber(static_cast<uint32_t>(static_cast<int32_t>(value)));
    return *this;
}

XStringf &XStringf::operator<<(uint16_t value)
{
    fillNumber(value);
    return *this;
}

XStringf &XStringf::operator<<(int32_t value)
{
    fillNumber(static_cast<uint32_t>(value));
    return *this;
}

XStringf &XStringf::operator<<(uint32_t value)
{
    fillNumber(value);
    return *this;
}

XStringf &XStringf::operator<<(long value)
{
    // Keeps the low 32 bits: 4294967297 is shown as 1.
    fillNumber(static_cast<uint32_t>(value));
    return *this;
}

XStringf &XStringf::operator<<(unsigned long value)
{
    fillNumber(static_cast<uint32_t>(value));
    return *this;
}

/*
 * Keeps a named block of "name = value" lines as one text, which the getters search afresh on each
 * call and the putters extend at its end. Each entry must follow a line feed, because lookups
 * search for a line feed plus the name. A selected section is a pair of offsets that limits where
 * a name may be found; it does not affect the putters. Among entries that fit a lookup the first
 * wins, so putting a name again does not replace its earlier value.
 */
#include "objects/setup/optionsbuf.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/strings/cstrings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
// Line ends count as white here because a hex value runs over several lines; isBlankOrTab stays
// within one line.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

OptionsBuf::OptionsBuf(const char *blockName) : OptionsBuf(kDefaultCapacity, blockName) {}

OptionsBuf::OptionsBuf(int32_t capacity, const char *blockName)
    : text_(capacity > 1 ? capacity : kDefaultCapacity), sectionStart_(-1), sectionEnd_(-1)
{
    strCopy(name_, blockName, kNameSize);
    clear();
}

void OptionsBuf::clear()
{
    text_.clear();
    // Without this line feed the first entry would have none before it, and findValue would miss
    // it.
    text_ << '\n';
    selectAll();
}

void OptionsBuf::ensureRoom(int32_t n)
{
    if (text_.spaceLeft() >= n)
        return;
    // Doubling keeps repeated appends from reserving each time. If that is too little, the exact
    // need is taken: with capacity 100, length 90 and n 200, doubling gives 200 but 291 are
    // needed, so 291 are reserved. The sums are done in 64 bits and clamped afterwards.
    int64_t wanted = static_cast<int64_t>(text_.capacity()) * 2;
    const int64_t least = static_cast<int64_t>(text_.length()) + n + 1;
    if (wanted < least)
        wanted = least;
    if (wanted > 0x7FFFFFFF)
        wanted = 0x7FFFFFFF;
    text_.reserve(static_cast<int32_t>(wanted));
}

void OptionsBuf::append(const char *text)
{
    const size_t n = std::strlen(text);
    ensureRoom(n > 0x7FFFFFF0 ? 0x7FFFFFF0 : static_cast<int32_t>(n));
    text_ << text;
}

// ---- files ------------------------------------------------------------------

int OptionsBuf::readFile(const char *fileName)
{
    IOFile file;
    if (fileName == nullptr || file.open(fileName, kModeReadShared) != 0)
        return -1;
    const int result = read(file);
    file.close();
    return result;
}

int OptionsBuf::writeFile(const char *fileName) const
{
    IOFile file;
    if (fileName == nullptr || file.open(fileName, kModeCreateShared) != 0)
        return -1;
    int result = write(file);
    // Data may fail to reach the file as late as the close, so a failed close counts as a failed
    // write.
    if (file.close() != 0)
        result = -1;
    return result;
}

namespace {

// One line without its line end (LF or CR LF); the rest of the line kept as
// it is, so that a block read and written again is the same file. -1 at
// the end of the data.
int32_t readBlockLine(InputBuffer &in, char *line, int32_t size)
{
    // An empty line gives 0 and only the end of the data -1, so blank lines do not end the
    // caller's loop.
    const int32_t n = in.readUntil(line, size, '\n');
    if (n < 0)
        return -1;
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
    return static_cast<int32_t>(length);
}

}  // namespace

int OptionsBuf::read(InputBuffer &in)
{
    clear();
    char line[kLineSize];
    if (readBlockLine(in, line, kLineSize) < 0)
        return -1;
    // Only the length of the block name is compared, so the first line may carry more text after
    // it. On a mismatch the buffer stays in its cleared state.
    if (std::strncmp(line, name_, std::strlen(name_)) != 0)
        return -1;
    while (readBlockLine(in, line, kLineSize) >= 0) {
        append(line);
        append("\n");
    }
    return 0;
}

int OptionsBuf::write(IOBuffer &out) const
{
    int result = out.writeLine(name_);
    const char *p = text_.c_str();
    const char *const end = p + text_.length();
    std::string_view rest(p, static_cast<size_t>(end - p));
    // Empty lines are dropped, among them the leading line feed and the blank line before a
    // section header. "\nA = 1\n\n[2]\n" is written as the block name, "A = 1" and "[2]", each
    // with CR LF.
    while (!rest.empty()) {
        const size_t lineEnd = rest.find('\n');
        const std::string_view line = rest.substr(0, lineEnd);
        if (!line.empty()) {
            if (out.write(line.data(), static_cast<int32_t>(line.size())) != 0 || out.write("\r\n", 2) != 0)
                result = -1;
        }
        // A last line without a line feed has been written by now, and nothing is left to step
        // over.
        if (lineEnd == std::string_view::npos)
            break;
        rest.remove_prefix(lineEnd + 1);
    }
    if (result != 0)
        return -1;
    // Cuts off what an earlier, longer content left after the new end.
    out.setLength(out.position());
    return out.writeFailed() ? -1 : 0;
}

// ---- sections ------------------------------------------------------------------

void OptionsBuf::beginSection(int32_t number)
{
    char header[24];
    std::snprintf(header, sizeof header, "[%d]", static_cast<int>(number));
    appendHeader(header);
}

void OptionsBuf::appendHeader(const char *header)
{
    // Puts the header at the start of a line even when the text before it did not end with a line
    // feed; the end of a section is recognised by a line feed followed by '['.
    append("\n");
    if (header != nullptr)
        append(header);
    append("\n");
}

void OptionsBuf::selectAll()
{
    sectionStart_ = -1;
    sectionEnd_ = -1;
}

// The old selection is dropped first, so after a -1 the getters search the whole text again.
// Callers that need the section must test the result.
int OptionsBuf::selectSectionText(const char *header)
{
    selectAll();
    if (header == nullptr || *header == '\0')
        return -1;
    const std::string_view text(text_.c_str(), static_cast<size_t>(text_.length()));
    const size_t start = text.find(header);
    if (start == std::string_view::npos)
        return -1;
    // The section ends at the line feed before the next '['. In "\n[1]\nA = 1\n\n[2]\n" the header
    // "[1]" is at 1 and the next "\n[" at 11, so lookups accept matches from 1 up to but not
    // including 11.
    const size_t end = text.find("\n[", start + 1);
    sectionStart_ = static_cast<int32_t>(start);
    sectionEnd_ = static_cast<int32_t>(end == std::string_view::npos ? text.size() : end);
    return 0;
}

int OptionsBuf::selectSection(int32_t number)
{
    char header[24];
    std::snprintf(header, sizeof header, "[%d]", static_cast<int>(number));
    return selectSectionText(header);
}

// ---- readers ---------------------------------------------------------------

bool OptionsBuf::findValue(const char *name, const char *&value, const char *&end) const
{
    if (name == nullptr)
        return false;
    std::string key(1, '\n');
    // Unless whole names are asked for, only the first kKeyLength characters count, and the first
    // line beginning with them is taken.
    key += wholeNames_ ? std::string_view(name) : std::string_view(name).substr(0, kKeyLength);
    const std::string_view text(text_.c_str(), static_cast<size_t>(text_.length()));
    const size_t from = sectionStart_ >= 0 ? static_cast<size_t>(sectionStart_) : 0;
    const size_t to = sectionStart_ >= 0 ? static_cast<size_t>(sectionEnd_) : text.size();
    size_t at = text.find(key, from);
    // A whole name is followed by blanks and '=' only; other lines that
    // begin with it are passed over.
    while (wholeNames_ && at != std::string_view::npos && at < to) {
        // Looking for "Size", the line "SizeMax = 3" is passed because 'M' follows the name, and
        // "Size = 5" is accepted.
        size_t next = at + key.size();
        while (next < text.size() && isBlankOrTab(text[next]))
            ++next;
        if (next < text.size() && text[next] == '=')
            break;
        at = text.find(key, at + 1);
    }
    // The search runs on to the end of the text, so a match beyond the selected section has to be
    // rejected here.
    if (at == std::string_view::npos || at >= to)
        return false;
    const char *p = text.data() + at + 1;
    const char *const textEnd = text.data() + text.size();
    // Stops at the line feed, so that a line without '=' cannot take the value of the line after
    // it.
    while (p < textEnd && *p != '\n' && *p != '=')
        ++p;
    if (p >= textEnd || *p != '=')
        return false;
    ++p;
    while (p < textEnd && isBlankOrTab(*p))
        ++p;
    value = p;
    while (p < textEnd && *p != '\n')
        ++p;
    end = p;
    return true;
}

int OptionsBuf::getString(const char *name, char *buffer, int32_t size) const
{
    const char *value = nullptr;
    const char *end = nullptr;
    if (!findValue(name, value, end))
        return -1;
    // Without a usable buffer the call only tells whether the name exists.
    if (buffer == nullptr || size < 1)
        return 0;
    int32_t n = static_cast<int32_t>(end - value);
    // A longer value is cut to leave room for the terminator; blanks at the end are trimmed after
    // the cut.
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, value, static_cast<size_t>(n));
    buffer[n] = '\0';
    strTrimRight(buffer);
    return 0;
}

int OptionsBuf::getXString(const char *name, XString &out) const
{
    const char *value = nullptr;
    const char *end = nullptr;
    if (!findValue(name, value, end))
        return -1;
    // Cleared only after the name was found, so a missing entry leaves the caller's text as it
    // was.
    out.clear();
    out.append(value, static_cast<int32_t>(end - value));
    out.trimRight();
    return 0;
}

namespace {

// The decimal number at the start of the value, clamped to 32 bits. A
// number of ten digits (any 32-bit value) is read whole.
int32_t leadingNumber(const char *value, const char *end)
{
    // The value is not terminated, and strtoll skips white space including line feeds. The bounded
    // copy makes an empty value read as 0 instead of picking up a number from the next line.
    // "4294967295" is read whole and clamped to 2147483647.
    char digits[16];
    int32_t n = static_cast<int32_t>(end - value);
    if (n > 15)
        n = 15;
    std::memcpy(digits, value, static_cast<size_t>(n));
    digits[n] = '\0';
    const long long number = std::strtoll(digits, nullptr, 10);
    if (number > 2147483647LL)
        return 2147483647;
    if (number < -2147483648LL)
        return static_cast<int32_t>(-2147483647 - 1);
    return static_cast<int32_t>(number);
}

}  // namespace

int OptionsBuf::getShort(const char *name, int16_t &out) const
{
    const char *value = nullptr;
    const char *end = nullptr;
    if (!findValue(name, value, end))
        return -1;
    out = static_cast<int16_t>(leadingNumber(value, end));
    return 0;
}

int OptionsBuf::getLong(const char *name, int32_t &out) const
{
    const char *value = nullptr;
    const char *end = nullptr;
    if (!findValue(name, value, end))
        return -1;
    out = leadingNumber(value, end);
    return 0;
}

int OptionsBuf::getChar(const char *name, char &out) const
{
    const char *value = nullptr;
    const char *end = nullptr;
    if (!findValue(name, value, end))
        return -1;
    // An empty value has no first character and gives a null character, still with result 0.
    out = value < end ? *value : '\0';
    return 0;
}

namespace {

// Only the first letter counts, and anything but 'Y' or 'y' is a no, an empty value included.
// Negated, "Yes" gives 0 and "No" gives 1. A missing entry returns -1 and leaves out unchanged, so
// a default set beforehand survives.
template <class T>
int yesNo(const OptionsBuf &buf, const char *name, T &out, bool negated)
{
    char first = '\0';
    if (buf.getChar(name, first) != 0)
        return -1;
    const bool yes = first == 'Y' || first == 'y';
    out = static_cast<T>((yes != negated) ? 1 : 0);
    return 0;
}

}  // namespace

int OptionsBuf::getYesNo(const char *name, uint8_t &out) const { return yesNo(*this, name, out, false); }
int OptionsBuf::getYesNo(const char *name, int16_t &out) const { return yesNo(*this, name, out, false); }
int OptionsBuf::getYesNo(const char *name, int32_t &out) const { return yesNo(*this, name, out, false); }
int OptionsBuf::getNoYes(const char *name, uint8_t &out) const { return yesNo(*this, name, out, true); }
int OptionsBuf::getNoYes(const char *name, int16_t &out) const { return yesNo(*this, name, out, true); }
int OptionsBuf::getNoYes(const char *name, int32_t &out) const { return yesNo(*this, name, out, true); }

int32_t OptionsBuf::getHex(const char *name, uint8_t *bytes, int32_t count) const
{
    const char *value = nullptr;
    const char *end = nullptr;
    if (!findValue(name, value, end))
        return -1;
    const char *p = value;
    // The limit is the end of the whole text, not the end findValue gave, because putHex spreads
    // the bytes over the following lines.
    const char *const textEnd = text_.c_str() + text_.length();
    while (p < textEnd && (isWhite(*p) || *p == '('))
        ++p;
    int32_t n = 0;
    while (n < count && p < textEnd) {
        while (p < textEnd && isWhite(*p))
            ++p;
        // A pair needs two characters, so a single one at the end of the text is not read.
        if (p + 1 >= textEnd || *p == ')')
            break;
        const int high = hexDigitValue(p[0]);
        const int low = hexDigitValue(p[1]);
        if (high < 0 || low < 0)
            break;
        // With null bytes the pairs are only counted, up to count. "( 0a ff )" stores 10 and 255
        // and returns 2.
        if (bytes != nullptr)
            bytes[n] = static_cast<uint8_t>(high * 16 + low);
        ++n;
        p += 2;
    }
    return n;
}

// ---- writers -------------------------------------------------------------------

void OptionsBuf::putString(const char *name, const char *text)
{
    append(name != nullptr ? name : "");
    if (text == nullptr || *text == '\0') {
        // An empty text still gets its line: getString then returns 0 with an empty string, while
        // a name never written gives -1.
        append(" =   \n");
        return;
    }
    append(" = ");
    append(text);
    append("\n");
}

void OptionsBuf::putShort(const char *name, int16_t value) { putLong(name, value); }

void OptionsBuf::putLong(const char *name, int32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    putString(name, digits);
}

void OptionsBuf::putChar(const char *name, char value)
{
    // No line is written for a null character, so getChar later returns -1 and leaves the caller's
    // value alone.
    if (value == '\0')
        return;
    const char text[2] = {value, '\0'};
    putString(name, text);
}

void OptionsBuf::putYesNo(const char *name, int32_t flag) { putString(name, flag != 0 ? "Yes" : "No"); }
void OptionsBuf::putNoYes(const char *name, int32_t flag) { putString(name, flag != 0 ? "No" : "Yes"); }

void OptionsBuf::putHex(const char *name, const uint8_t *bytes, int32_t count)
{
    append(name != nullptr ? name : "");
    append(" = (\n");
    for (int32_t i = 0; i < count && bytes != nullptr; ++i) {
        char pair[4];
        // Two digits, a blank and the terminator fill the four bytes exactly; 10 becomes "0a ".
        std::snprintf(pair, sizeof pair, "%2.2x ", static_cast<unsigned>(bytes[i]));
        append(pair);
        // Breaks the line after each 20 bytes: 45 bytes give lines of 20, 20 and 5. getHex skips
        // these line ends as white space.
        if ((i + 1) % 20 == 0)
            append("\n");
    }
    append(" )\n");
}

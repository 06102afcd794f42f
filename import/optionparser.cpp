/*
 * Splits an option string in place: parse() copies the text into the parser's block, ends each
 * value there with a NUL and keeps pointers into that copy, so the caller's text is left alone.
 * Letters are stored in upper case, which lets find() convert only its argument. optionQuote() is
 * the writing side and doubles what parse() folds back.
 */
#include "import/optionparser.h"

#include "objects/strings/xstring.h"

#include <cstring>

namespace {

// The C locale's white space, whatever the process locale says.
bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

OptionParser::OptionParser() : block_(kBlockSize)
{
    std::memset(letters_, 0, sizeof letters_);
    std::memset(values_, 0, sizeof values_);
}

void OptionParser::reset()
{
    count_ = 0;
    block_.reset();
}

int32_t OptionParser::parse(const char *text)
{
    reset();
    if (text == nullptr)
        text = "";
    char *copy = block_.strdup(text);
    if (copy == nullptr)
        return -1;
    const char sep = separator_;
    char *p = std::strchr(copy, sep);
    while (p != nullptr && count_ < kMaxOptions) {
        char *q = p + 1;
        while (isBlankByte(*q))
            ++q;
        if (*q == '\0' || *q == sep)
            break;
        const char letter = upperAscii(*q);
        // The value runs to the next single separator; a doubled one is a
        // separator character of the value and is written back as one.
        char *read = q + 1;
        char *write = read;
        while (*read != '\0') {
            // For "*Fa**b *@5" the doubled separator is written once and the one before '@' stops
            // the loop; after trimming, F has the value "a*b".
            if (*read == sep) {
                if (read[1] != sep)
                    break;
                ++read;
            }
            *write++ = *read++;
        }
        // Taken before the NUL is written: with no doubled separator, write equals read and the
        // NUL overwrites the separator itself. The next round only looks behind that position.
        char *next = *read == sep ? read : nullptr;
        *write = '\0';
        char *start = q + 1;
        while (isBlankByte(*start))
            ++start;
        char *end = write;
        while (end > start && isBlankByte(end[-1]))
            --end;
        *end = '\0';
        letters_[count_] = letter;
        values_[count_] = start;
        ++count_;
        p = next;
    }
    return count_;
}

int32_t OptionParser::find(char letter) const
{
    const char wanted = upperAscii(letter);
    for (int32_t i = 0; i < count_; ++i) {
        // Of several options with the same letter the earliest wins.
        if (letters_[i] == wanted)
            return i;
    }
    return -1;
}

void optionQuote(XString &out, const char *value, char separator)
{
    if (value == nullptr)
        return;
    for (const char *p = value; *p != '\0'; ++p) {
        if (*p == separator)
            out << separator;
        out << *p;
    }
}

/*
 * Encodes and decodes one line of fields held in the XString itself: addField writes at the end,
 * nextField reads at the front and removes what it read. Reading therefore uses the line up, and a
 * caller repeats nextField until it gives -1. Both sides rely on the same delimiter and quote,
 * fixed at construction.
 */
#include "objects/strings/delimitedstring.h"

#include <cctype>
#include <cstring>

namespace {

inline bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

DelimitedString::DelimitedString(int32_t capacity, char delimiter, char quote)
    : XString(capacity), delimiter_(delimiter), quote_(quote)
{
}

DelimitedString &DelimitedString::addField(const char *text)
{
    if (text == nullptr)
        text = "";
    if (!isEmpty())
        addChar(delimiter_);
    // An empty text becomes two quotes, because an empty last field would otherwise leave nothing
    // for nextField to find.
    const bool enclose = *text == '\0' || std::strchr(text, delimiter_) != nullptr ||
                         (quote_ != '\0' && text[0] == quote_) || isSpace(text[0]);
    if (enclose)
        addChar(quote_);
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p == quote_)
            addChar(quote_);
        addChar(*p);
    }
    if (enclose)
        addChar(quote_);
    return *this;
}

DelimitedString &DelimitedString::addField(int32_t number)
{
    // The digits are written without quotes, so a grouping character equal to the delimiter would
    // split the number on reading.
    setThousands(false);
    if (!isEmpty())
        addChar(delimiter_);
    XString::operator<<(number);
    return *this;
}

int DelimitedString::nextField(XString &out)
{
    out.clear();
    const char *text = c_str();
    const int32_t n = length();
    int32_t i = 0;
    while (i < n && isSpace(text[i]))
        ++i;
    bool quoted = false;
    if (i < n && quote_ != '\0' && text[i] == quote_) {
        quoted = true;
        ++i;
    }
    while (i < n) {
        const char c = text[i];
        if (quote_ != '\0' && c == quote_) {
            if (i + 1 < n && text[i + 1] == quote_) {
                out.addChar(quote_);
                i += 2;
                continue;
            }
            ++i;
            // Taking the delimiter behind the closing quote keeps the next call from reading an
            // extra empty field.
            if (quoted && i < n && text[i] == delimiter_)
                ++i;
            break;
        }
        if (c == delimiter_ && !quoted) {
            ++i;
            break;
        }
        out.addChar(c);
        ++i;
    }
    if (i == 0)
        return -1;
    remove(0, i);
    return 0;
}

#include "search/requesttoken.h"

#include "index/fileconstraint.h"

#include "objects/strings/cstrings.h"
#include "objects/text/searchchars.h"
#include "search/connectortable.h"

#include <cstdint>

namespace {

// The leading decimal number of a text (an optional sign, then digits; none
// give 0), held to the 32-bit range instead of overflowing as atol would.
int32_t leadingNumber(const char *text)
{
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT32_MAX)
            value = value * 10 + (*text - '0');
    return clamp32(negative ? -value : value);
}

// The key text of an integer range as the indexer stores numbers, the
// constraint's own form (an upper end of 0 stands for no upper limit).
// `separator` is the offset of the range separator in `text`.
void appendIntegerRange(XString &out, const char *text, int32_t separator)
{
    const IntegerConstraint range(leadingNumber(text), leadingNumber(text + separator + 2));
    out << range.text().c_str();
}

}  // namespace

void RequestToken::set(const char *source, int32_t depthHere)
{
    depth = depthHere;
    if (source == nullptr)
        source = "";
    const int32_t separator = SearchChars::findRange(source);
    text.clear();
    if (source[0] >= '0' && source[0] <= '9' && separator >= 0) {
        text << '"';
        appendIntegerRange(text, source, separator);
        text << '"';
    } else {
        text = source;
    }
    const ConnectorEntry *entry = ConnectorTable::global().match(text.c_str());
    code = entry != nullptr ? entry->code : connWord;
    // The number follows the word that matched: user connectors of one
    // code may differ in length ('{NEAR W/} {NEARBY W/}').
    distance = entry != nullptr && takesDistance(code) ? leadingNumber(text.c_str() + entry->length) : 0;
}

void stripQuotes(XString &text)
{
    if (text.length() > 0 && text.c_str()[0] == '"')
        text.remove(0, 1);
    if (text.length() > 0 && text.c_str()[text.length() - 1] == '"')
        text.truncate(-1);
}

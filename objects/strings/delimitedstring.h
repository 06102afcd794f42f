// DelimitedString: builds and takes apart one line of delimiter-separated
// fields with a quote character (settings lists, the field table file, the
// record sorter's key lines). Cut at its capacity like every XString.
#ifndef OBJECTS_DELIMITEDSTRING_H
#define OBJECTS_DELIMITEDSTRING_H

#include <cstdint>

#include "objects/strings/xstring.h"

class DelimitedString : public XString {
public:
    DelimitedString(int32_t capacity, char delimiter, char quote);

    using XString::operator=;
    using XString::operator<<;

    // Appends the delimiter unless the string is empty, then the text. Every
    // quote character inside is doubled, and the text is enclosed in quotes
    // when it holds the delimiter, begins with the quote character or with
    // white space, or is empty, so that nextField gives it back unchanged.
    DelimitedString &addField(const char *text);
    // Switches thousands grouping off for good, appends the delimiter unless
    // the string is empty, then the number in the current radix.
    DelimitedString &addField(int32_t number);

    // Takes the next field off the front into out (cut by its capacity):
    // leading white space skipped; "" inside gives one quote; a single quote
    // ends the field; the delimiter ends an unquoted field. 0, or -1 when the
    // string was empty.
    int nextField(XString &out);

    char delimiter() const { return delimiter_; }
    char quote() const { return quote_; }

private:
    char delimiter_;    // field separator
    char quote_;        // quote character
};

#endif

// The one place through which every value the filter writes into a header
// passes, in its answers (Location, Content-Type) and in the requests it
// rewrites ("url", If-Modified-Since): no value can end its line or start
// another, whatever the request or the catalogue holds.
#ifndef FILTER_HEADERTEXT_H
#define FILTER_HEADERTEXT_H

#include <string>

enum class HeaderValueKind {
    url,   // control bytes are percent-encoded
    text,  // a value holding a control byte is refused
};

// True when `text` holds a byte below 0x20 or 0x7F.
bool HasControlByte(const std::string &text);

// The value as it may go into a header: a URL with every control byte
// written as "%XX"; other text unchanged. False (and `value` left as
// it was) for text holding a control byte.
bool MakeHeaderValue(const std::string &raw, HeaderValueKind kind, std::string &value);

// "name: value\r\n" for an answer's header block; a refused value is left
// out, so that the line carries an empty value.
std::string HeaderLine(const char *name, const std::string &raw, HeaderValueKind kind);

#endif

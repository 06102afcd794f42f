/*
 * Escapes or refuses the control bytes in header values. HeaderLine goes through MakeHeaderValue,
 * and both kinds of value use the same byte test.
 */
#include "filter/headertext.h"

namespace {

bool IsControlByte(char c)
{
    // char may be signed: without the cast a UTF-8 byte such as 0xC3 would be negative and count
    // as a control byte.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

bool HasControlByte(const std::string &text)
{
    for (char c : text) {
        if (IsControlByte(c))
            return true;
    }
    return false;
}

bool MakeHeaderValue(const std::string &raw, HeaderValueKind kind, std::string &value)
{
    if (kind == HeaderValueKind::text) {
        if (HasControlByte(raw))
            return false;
        value = raw;
        return true;
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(raw.size());
    for (char c : raw) {
        if (IsControlByte(c)) {
            const unsigned char byte = static_cast<unsigned char>(c);
            escaped += '%';
            // A line feed, 0x0A, gives high digit 0 and low digit A: "%0A".
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        } else {
            escaped += c;
        }
    }
    value = std::move(escaped);
    return true;
}

std::string HeaderLine(const char *name, const std::string &raw, HeaderValueKind kind)
{
    std::string value;
    MakeHeaderValue(raw, kind, value);
    return std::string(name) + ": " + value + "\r\n";
}

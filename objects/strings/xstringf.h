// XStringf: a message text whose %-placeholders are filled in order by <<.
// The first text given to an empty XStringf is its format; every later
// value fills the next placeholder, or trails the text after a blank when
// none is left. The base of the engine's error and message texts, and used
// directly for report lines.
//
// A placeholder is a '%' not followed by '%', up to and including the first
// of the letters s d u x X c, 2 to 10 characters long ("%s", "%-20s",
// "%5ld", "%08lX"); "%%" stands for one '%'. Values are text, never formats:
// they are formatted by our own bounded formatter (the flags '-', '+', ' ',
// '#' and '0', width, precision, 'l'/'h', as printf has them; a "%c" takes
// the character as it is) and the search for the next placeholder resumes
// behind the inserted value, so a '%' inside a value stays as it is.
#ifndef OBJECTS_XSTRINGF_H
#define OBJECTS_XSTRINGF_H

#include <cstdint>

#include "objects/strings/xstring.h"

class XStringf : public XString {
public:
    XStringf();                                  // empty, 512 bytes
    // Format first (when the string is empty), then each value in order.
    // A null text stands for "(null)"; a text value is cut to 480
    // characters.
    XStringf &operator<<(const char *text);
    XStringf &operator<<(const XString &text);
    XStringf &operator<<(char c);
    // Numbers fill the placeholder as 32-bit values: a letter other than d,
    // u, x or X is read as d. `long` and `unsigned long` carry 32-bit values
    // and are cut to 32 bits.
    XStringf &operator<<(int16_t value);
    XStringf &operator<<(uint16_t value);
    XStringf &operator<<(int32_t value);
    XStringf &operator<<(uint32_t value);
    XStringf &operator<<(long value);
    XStringf &operator<<(unsigned long value);

    // Starts over with a new format.
    XStringf &setFormat(const char *format);

private:
    // Takes the next placeholder out of the text into `placeholder`; false
    // (and the text unchanged there) when there is none.
    bool takePlaceholder(char *placeholder, int32_t *start);
    void fillNumber(uint32_t bits);
    void fillNumberAt(char *placeholder, int32_t start, uint32_t bits);
    void insertValue(const char *value, int32_t start);

    int32_t scanPos_;    // where the search for the next placeholder starts
};

#endif

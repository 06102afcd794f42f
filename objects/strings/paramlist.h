// ParamList: settings on one line, each written "{name=value} ". Used where
// a few named values travel in one text field.
#ifndef OBJECTS_PARAMLIST_H
#define OBJECTS_PARAMLIST_H

#include "objects/strings/xstring.h"

#include <cstdint>

class ParamList : public XString {
public:
    ParamList();                                  // empty, 512 bytes
    explicit ParamList(const char *text);         // a copy of the text

    // Appends "{name=value} " (cut by the capacity like every XString
    // append). REQUIRES: the value holds no '}'.
    void put(const char *name, const char *value);
    // The text between "{name=" and the next '}' (or the end); 0, or -1
    // when absent (out unchanged). Names are compared exactly.
    int get(const char *name, XString &out) const;
    void putLong(const char *name, int32_t value);
    // The value's leading decimal number; 0 when absent.
    int32_t getLong(const char *name) const;
    // The values in decimal, each followed by a blank, as one value.
    void putLongArray(const char *name, const int32_t *values, int32_t count);
    // Stores up to capacity numbers of the value; returns how many numbers
    // the value holds (0 when absent).
    int32_t getLongArray(const char *name, int32_t *values, int32_t capacity) const;

private:
    // The value's start and end offsets; false when absent.
    bool find(const char *name, int32_t &start, int32_t &end) const;
};

#endif

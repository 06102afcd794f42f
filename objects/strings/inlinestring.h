// InlineString: an XString of the default 512 bytes whose buffer lives in
// the object itself, for texts that an object keeps for its whole life and
// rebuilds many times (a matcher's pattern and bounds): no allocation and
// no release per object, and nothing zeroed beyond what XString itself
// writes (the first and the last byte). Every XString operation behaves as
// on an owned string of the same capacity; one that grows the string moves
// it to an owned buffer, as XString does for a borrowed one.
//
// A capacity may be given as for XString(int32_t): up to the inline room the
// string lives inside, a larger one takes an own buffer at once, so that a
// scratch text of a bounded size costs no allocation while it fits.
//
// Not copyable: a copy would point into the other object's buffer.
#ifndef OBJECTS_INLINESTRING_H
#define OBJECTS_INLINESTRING_H

#include "objects/strings/xstring.h"

// The buffer comes before the XString base, so that it exists when the
// base is built over it.
struct InlineStringBuffer {
    char inlineBytes_[XString::kDefaultCapacity];
};

class InlineString : private InlineStringBuffer, public XString {
public:
    InlineString() : XString(inlineBytes_, static_cast<int32_t>(sizeof inlineBytes_)) {}
    explicit InlineString(int32_t capacity)
        : XString(inlineBytes_, capacity > 0 && capacity < kDefaultCapacity ? capacity : kDefaultCapacity)
    {
        if (capacity > kDefaultCapacity)
            reserve(capacity);
    }
    InlineString(const InlineString &) = delete;
    InlineString &operator=(const InlineString &) = delete;
    using XString::operator=;
};

#endif

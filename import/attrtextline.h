// AttrTextLine: a formatted line as a list of attributed runs, for displays
// that draw runs rather than codes. Each string of the set begins with an
// attribute byte, 0xFF for plain text or the control code that opened the
// run, followed by the run's characters.
#ifndef IMPORT_ATTRTEXTLINE_H
#define IMPORT_ATTRTEXTLINE_H

#include "objects/containers/stringset.h"

#include <cstdint>

class TextLine;

class AttrTextLine : public StringSet {
public:
    static constexpr int32_t kCapacity = 512;
    static constexpr uint8_t kPlain = 0xFF;

    AttrTextLine() : StringSet(kCapacity) {}

    // Replaces the runs with those of the line (what does not fit the 512
    // bytes is cut).
    void set(const TextLine &line);
};

#endif

// PackedTextFormat: the 8-byte form of a paragraph format (margins,
// justification, tab stops) stored inside every position checkpoint, so
// that an importer can resume formatting there.
//
// Layout (little-endian):
//   0  2  bits 0-6 left margin (0-127), bits 7-13 right margin (0-127),
//         bits 14-15 justification (0 left, 1 right, 2 centre)
//   2  6  six tab runs; each byte: bits 0-2 a count (0-7), bits 3-7 a step
//         (1-31); a byte with step 0 ends the list. A run of c stops at
//         step s stands for c stops s columns apart; count 0 only advances
//         the position by s. Positions start at 0.
#ifndef IMPORT_PACKEDTEXTFORMAT_H
#define IMPORT_PACKEDTEXTFORMAT_H

#include <cstdint>

class TextFormatDef;
class XString;

class PackedTextFormat {
public:
    static constexpr int32_t kSize = 8;
    static constexpr int32_t kRuns = 6;

    PackedTextFormat() = default;

    void clear();
    void pack(const TextFormatDef &format);
    // Margins and justification through the format's setters; its tab
    // stops are replaced by the decoded ones (at most 80).
    void unpack(TextFormatDef &format) const;

    int32_t leftMargin() const { return word_ & 0x7F; }
    int32_t rightMargin() const { return (word_ >> 7) & 0x7F; }
    int32_t justification() const { return (word_ >> 14) & 0x03; }
    uint8_t run(int32_t i) const { return (i >= 0 && i < kRuns) ? runs_[i] : 0; }

    // "{format: lm: 4 rm: 78 just left (3 x 8)}"
    void appendText(XString &out) const;

    // The 8 stored bytes.
    void toBytes(uint8_t *out) const;
    void fromBytes(const uint8_t *in);

    bool operator==(const PackedTextFormat &other) const;

private:
    uint16_t word_ = 0;
    uint8_t runs_[kRuns] = {0, 0, 0, 0, 0, 0};
};

#endif

/*
 * Converts between a full paragraph format and its fixed 8-byte form. pack() forces the margins
 * into seven bits and run-length codes the distances between tab stops; unpack() adds the
 * distances up again. What does not fit is replaced or dropped without notice, so a round trip can
 * change a format.
 */
#include "import/packedtextformat.h"

#include "import/textformatdef.h"
#include "objects/strings/xstring.h"

#include <cstring>

void PackedTextFormat::clear()
{
    word_ = 0;
    std::memset(runs_, 0, sizeof runs_);
}

void PackedTextFormat::pack(const TextFormatDef &format)
{
    clear();
    int32_t lm = format.getLeftMargin();
    // A left margin that does not fit becomes 0; a right margin that is too large becomes 80.
    // Margins 4 and 78, left justified, give 4 + 78 * 128 = 9988, or 0x2704.
    if (lm < 0 || lm >= 128)
        lm = 0;
    int32_t rm = format.getRightMargin();
    if (rm > 127)
        rm = 80;
    if (rm < 0)
        rm = 0;
    const int32_t just = format.getJustification() & 3;
    word_ = static_cast<uint16_t>(lm | (rm << 7) | (just << 14));

    uint8_t stops[80];
    const int32_t count = format.getTabs(stops, 79);
    uint8_t out[64];
    int32_t written = 0;
    auto emit = [&](int32_t step, int32_t n) {
        // Three stops at step 8 become 3 + 8 * 8 = 0x43.
        if (written < static_cast<int32_t>(sizeof out))
            out[written++] = static_cast<uint8_t>((n & 7) | (step << 3));
    };
    int32_t prev = 0;
    int32_t openStep = 0;
    int32_t openCount = 0;
    for (int32_t i = 0; i < count && stops[i] != 0; ++i) {
        int32_t d = stops[i] - prev;
        if (d <= 0)
            continue; // stops must rise; one that does not cannot be packed
        prev = stops[i];
        if (openCount > 0 && openStep == d) {
            // Seven is the most a three-bit count holds, so an eighth equal step opens a new run.
            if (++openCount == 7) {
                emit(openStep, openCount);
                openCount = 0;
            }
            continue;
        }
        if (openCount > 0)
            emit(openStep, openCount);
        // A step has five bits. A distance of 70 becomes two advances of 31 without a stop, then a
        // run at step 8.
        while (d > 31) {
            emit(31, 0);
            d -= 31;
        }
        openStep = d;
        openCount = 1;
    }
    if (openCount > 0)
        emit(openStep, openCount);
    // Runs beyond the sixth are lost, which costs the rightmost stops; unused bytes stay 0 from
    // clear() and end the list.
    for (int32_t i = 0; i < kRuns && i < written; ++i)
        runs_[i] = out[i];
}

void PackedTextFormat::unpack(TextFormatDef &format) const
{
    format.setLeftMargin(leftMargin());
    format.setRightMargin(rightMargin());
    format.setJustification(justification());
    int32_t stops[80];
    int32_t n = 0;
    int32_t position = 0;
    for (int32_t i = 0; i < kRuns; ++i) {
        const int32_t step = runs_[i] >> 3;
        const int32_t count = runs_[i] & 7;
        if (step == 0)
            break;
        if (count == 0) {
            position += step;
            continue;
        }
        // Six runs of at most seven stops make 42, well within the array.
        for (int32_t k = 0; k < count && n < 80; ++k) {
            position += step;
            stops[n++] = position;
        }
    }
    format.clearTabs();
    for (int32_t i = 0; i < n; ++i)
        format.addTab(stops[i]);
}

void PackedTextFormat::appendText(XString &out) const
{
    static const char *const kJust[4] = {"left", "right", "center", "left"};
    out << "{format: lm: " << static_cast<int32_t>(leftMargin()) << " rm: " << static_cast<int32_t>(rightMargin())
        << " just " << kJust[justification()];
    for (int32_t i = 0; i < kRuns; ++i) {
        const int32_t step = runs_[i] >> 3;
        if (step == 0)
            break;
        out << " (" << static_cast<int32_t>(runs_[i] & 7) << " x " << step << ")";
    }
    out << "}";
}

void PackedTextFormat::toBytes(uint8_t *out) const
{
    // Split by hand so that the stored order does not depend on the machine's.
    out[0] = static_cast<uint8_t>(word_ & 0xFF);
    out[1] = static_cast<uint8_t>(word_ >> 8);
    std::memcpy(out + 2, runs_, kRuns);
}

void PackedTextFormat::fromBytes(const uint8_t *in)
{
    word_ = static_cast<uint16_t>(in[0] | (in[1] << 8));
    std::memcpy(runs_, in + 2, kRuns);
}

bool PackedTextFormat::operator==(const PackedTextFormat &other) const
{
    // Compares the stored bytes, not their meaning: bytes after the one that ends the list count
    // too.
    return word_ == other.word_ && std::memcmp(runs_, other.runs_, kRuns) == 0;
}

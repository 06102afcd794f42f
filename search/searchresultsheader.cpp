/*
 * Turns the results header into its two byte forms and back from the stored one. Both encoders
 * share one template and differ only in a table of offsets, so a field is written in one place for
 * both. Decoding accepts any bytes and leaves it to isValid() to judge the tags.
 */
#include "search/searchresultsheader.h"

#include "objects/strings/cstrings.h"
#include "platform/byteorder.h"

#include <cstring>

namespace {

// Offsets of the fields behind extraText in the two forms.
struct Layout {
    int32_t isReport;
    int32_t reserved;
    int32_t reservedWidth;
    int32_t extraText;
    int32_t minScore;
};
constexpr Layout kStored = {260, 261, 1, 262, 770};
// The wider isReport and reserved fields push the later ones back by 6 bytes: extraText ends at
// 268 + 508 = 776, where minScore starts.
constexpr Layout kProperty = {260, 264, 4, 268, 776};

template <int32_t N>
void encode(const SearchResultsHeader &h, uint8_t (&out)[N], const Layout &at)
{
    uint8_t *const end = out + N;
    // Clearing first gives the padding bytes 261 to 263 of the property form their zeros.
    std::memset(out, 0, N);
    putU32(out, end, h.tag1);
    std::memcpy(out + 4, h.request, SearchResultsHeader::kRequestSize);
    out[4 + SearchResultsHeader::kRequestSize - 1] = 0;
    out[at.isReport] = h.isReport;
    if (at.reservedWidth == 1)
        out[at.reserved] = h.reserved;
    else
        putU32(out + at.reserved, end, h.reserved);
    std::memcpy(out + at.extraText, h.extraText, SearchResultsHeader::kExtraTextSize);
    // Seven 4-byte values follow without gaps, so the last ends at minScore + 28: 798 or 804.
    // decodeStored() reads them in the same order; change both together.
    uint8_t *p = out + at.minScore;
    putI32(p, end, h.minScore);
    putI32(p + 4, end, h.hitCount);
    putI32(p + 8, end, h.fileCount);
    putI32(p + 12, end, h.maxScore);
    putU32(p + 16, end, h.searchTime);
    putI32(p + 20, end, h.reportValue);
    putU32(p + 24, end, h.tag2);
}

}  // namespace

void SearchResultsHeader::reset()
{
    // Clearing the raw bytes works only while all members are plain data.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    tag1 = kTag;
    tag2 = kTag;
}

void SearchResultsHeader::setRequest(const char *text)
{
    strCopy(request, text != nullptr ? text : "", kRequestSize);
}

void SearchResultsHeader::encodeStored(uint8_t (&out)[kStoredSize]) const
{
    encode(*this, out, kStored);
}

void SearchResultsHeader::encodeProperty(uint8_t (&out)[kPropertySize]) const
{
    encode(*this, out, kProperty);
}

void SearchResultsHeader::decodeStored(const uint8_t *bytes, int32_t size)
{
    reset();
    if (bytes == nullptr || size < kStoredSize) {
        tag1 = 0;
        tag2 = 0;
        return;
    }
    // The end is that of the stored form, even when the caller passes a larger area, as
    // readHeaderAs() does with 804 bytes.
    const uint8_t *const end = bytes + kStoredSize;
    tag1 = getU32(bytes, end);
    std::memcpy(request, bytes + 4, kRequestSize);
    request[kRequestSize - 1] = 0;
    isReport = bytes[kStored.isReport];
    reserved = bytes[kStored.reserved];
    std::memcpy(extraText, bytes + kStored.extraText, kExtraTextSize);
    extraText[kExtraTextSize - 1] = 0;
    const uint8_t *p = bytes + kStored.minScore;
    minScore = getI32(p, end);
    hitCount = getI32(p + 4, end);
    fileCount = getI32(p + 8, end);
    maxScore = getI32(p + 12, end);
    searchTime = getU32(p + 16, end);
    reportValue = getI32(p + 20, end);
    tag2 = getU32(p + 24, end);
}

#include "filter/docpath.h"

#include "filter/urltext.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string FormatDocPath(int32_t id)
{
    char text[32];
    std::snprintf(text, sizeof text, "nbx%.5" PRIx32 "/nbx%.5" PRIx32,
                  static_cast<uint32_t>(id / 256), static_cast<uint32_t>(id));
    return text;
}

namespace {

constexpr size_t kNameLength = 8;  // "nbx" and five hexadecimal digits

// Reads "nbx" and a five-character number at `at` in the manner of the C
// library's base-16 conversion, which must end exactly after the five; -1
// when they do not.
int32_t ReadNbxNumber(const std::string &text, size_t at)
{
    if (at + kNameLength > text.size() || !StartsWithNoCase(text.substr(at, 3), "nbx"))
        return -1;
    char digits[6];
    std::memcpy(digits, text.data() + at + 3, 5);
    digits[5] = '\0';
    if (std::strlen(digits) != 5)
        return -1;
    char *end = nullptr;
    const long value = std::strtol(digits, &end, 16);
    if (end != digits + 5 || value < 0)
        return -1;
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t ParseDocId(const std::string &url)
{
    const size_t scanEnd = std::min(url.find_first_of(";?#"), url.size());
    size_t segmentStart = std::string::npos;
    size_t lastDot = std::string::npos;
    for (size_t i = 0; i < scanEnd; ++i) {
        if (url[i] == '/' || url[i] == '\\')
            segmentStart = i + 1;
        else if (url[i] == '.')
            lastDot = i;
    }
    if (segmentStart == std::string::npos)
        return -1;
    // A dot in an earlier segment leaves the name without a valid length.
    if (lastDot != std::string::npos && lastDot < segmentStart)
        return -1;
    const size_t nameEnd = lastDot != std::string::npos ? lastDot : scanEnd;
    if (nameEnd - segmentStart != kNameLength)
        return -1;
    // The folder must be a whole segment: a separator stands before it.
    const int32_t id = ReadNbxNumber(url, segmentStart);
    if (id < 0 || segmentStart < kNameLength + 2)
        return -1;
    const char before = url[segmentStart - kNameLength - 2];
    if (before != '/' && before != '\\')
        return -1;
    const int32_t folder = ReadNbxNumber(url, segmentStart - kNameLength - 1);
    if (folder < 0 || folder != id / 256)
        return -1;
    return id;
}

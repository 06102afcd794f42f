/*
 * Reads list texts, hit texts and numeric limits from a client's record. Both parsers copy their
 * text through boundedText first, so neither scans past kVbLongTextBound characters even when the
 * NUL is missing. The two limit functions work in sequence: the result of searchLimit is what
 * resultsTableCapacity takes, with 0 meaning no limit in both.
 */
#include "api/automation/vbrecords.h"

#include "trvdll.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

std::string boundedText(const char *text, int32_t bound)
{
    if (text == nullptr || bound < 1)
        return std::string();
    return std::string(text, strnlen(text, static_cast<std::size_t>(bound)));
}

std::unique_ptr<StringSet> parseListText(const char *text)
{
    if (text == nullptr)
        return nullptr;
    const std::string value = boundedText(text, kVbLongTextBound);
    return std::unique_ptr<StringSet>(new StringSet(value.c_str(), " ", '"'));
}

std::vector<int32_t> parseHitsText(const char *text)
{
    std::vector<int32_t> hits;
    const std::string value = boundedText(text, kVbLongTextBound);
    static const char kSeparators[] = " [](),;";
    std::size_t i = 0;
    while (i < value.size()) {
        // strchr would also match the NUL that ends kSeparators, but value holds none, because
        // strnlen stopped at the first.
        if (std::strchr(kSeparators, value[i]) != nullptr) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < value.size() && std::strchr(kSeparators, value[end]) == nullptr)
            ++end;
        const std::string piece = value.substr(i, end - i);
        char *stop = nullptr;
        long long number = std::strtoll(piece.c_str(), &stop, 10);
        if (stop == piece.c_str())
            number = 0;
        // strtoll takes leading digits, so "12abc" gives 12, and it saturates on overflow, so
        // clamping afterwards still yields the nearest 32-bit bound.
        number = std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, number));
        hits.push_back(static_cast<int32_t>(number));
        i = end;
    }
    return hits;
}

int32_t searchLimit(int32_t requested)
{
    if (requested > 8192)
        return 8192;
    // The low half is read as signed: -1 becomes 2, while -65536 has no low bits and gives 0.
    const int16_t low = static_cast<int16_t>(requested & 0xFFFF);
    if (low == 0)
        return 0;
    return low < 2 ? 2 : low;
}

int32_t resultsTableCapacity(int32_t limit, uint32_t listingFlags)
{
    if ((listingFlags & trvListingToResultsBuffer) == 0)
        return 0;
    return limit == 0 ? 256 : limit;
}

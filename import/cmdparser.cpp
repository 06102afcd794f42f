/*
 * Finds the first number in a command word, cuts the word there and looks the remaining name up in
 * whichever of the two maps the constructor set. The number stays in number_ until the next
 * lookup.
 */
#include "import/cmdparser.h"

#include "objects/containers/nametoidmap.h"

#include <cstring>

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

int32_t CmdParser::lookup(const char *word)
{
    number_ = 0;
    if (word == nullptr)
        return 0;
    char name[kMaxWord + 1];
    std::size_t n = strnlen(word, kMaxWord);
    std::memcpy(name, word, n);
    name[n] = '\0';
    for (std::size_t i = 0; i < n; ++i) {
        const bool negative = name[i] == '-' && i + 1 < n && isDigit(name[i + 1]);
        if (!isDigit(name[i]) && !negative)
            continue;
        // Converted in 64 bits and held at the 32-bit limits.
        int64_t value = 0;
        std::size_t j = negative ? i + 1 : i;
        for (; j < n && isDigit(name[j]); ++j) {
            value = value * 10 + (name[j] - '0');
            // Capped one above INT32_MAX: negated, that is exactly INT32_MIN, while a positive
            // 2147483648 is brought down to 2147483647 below.
            if (value > static_cast<int64_t>(INT32_MAX) + 1)
                value = static_cast<int64_t>(INT32_MAX) + 1;
        }
        if (negative)
            value = -value;
        if (value > INT32_MAX)
            value = INT32_MAX;
        if (value < INT32_MIN)
            value = INT32_MIN;
        number_ = static_cast<int32_t>(value);
        // Whatever follows the number is dropped too: "fs24x" is looked up as "fs".
        name[i] = '\0';
        break;
    }
    const int32_t id = map_ != nullptr ? map_->getId(name) : (caseless_ != nullptr ? caseless_->getId(name) : -1);
    return id < 0 ? 0 : id;
}

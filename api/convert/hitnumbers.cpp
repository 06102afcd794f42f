/*
 * Keeps three hit numbers as ready-made text and substitutes them for marks in a single
 * left-to-right pass. setCount has to precede setHit, because the next number is worked out from
 * the count at that moment and isn't refreshed later.
 */
#include "api/convert/hitnumbers.h"

#include <cstdio>
#include <cstring>

namespace {

struct Mark {
    const char *text;
    std::size_t length;
};

// The order must match values in apply(), and each length must equal that of its text.
constexpr Mark kMarks[] = {{"%%PrevHit%%", 11}, {"%%ThisHit%%", 11}, {"%%NextHit%%", 11}};

} // namespace

HitNumbers::HitNumbers() : count_(0), current_(0)
{
    std::strcpy(previous_, "0");
    std::strcpy(this_, "0");
    std::strcpy(next_, "0");
}

void HitNumbers::setHit(int32_t n)
{
    current_ = n;
    // With a count of 3, hit 1 gives 0, 1, 2 and hit 3 gives 2, 3, 0.
    std::snprintf(this_, sizeof this_, "%ld", static_cast<long>(n));
    std::snprintf(previous_, sizeof previous_, "%ld", static_cast<long>(n) - 1);
    std::snprintf(next_, sizeof next_, "%ld", n < count_ ? static_cast<long>(n) + 1 : 0L);
}

std::string HitNumbers::apply(const char *text) const
{
    std::string out;
    if (text == nullptr)
        return out;
    const char *values[] = {previous_, this_, next_};
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n;) {
        bool replaced = false;
        if (text[i] == '%') {
            for (int m = 0; m < 3 && !replaced; ++m) {
                // A mark cut off by the end of the text doesn't match, as strncmp stops at the
                // NUL; its characters are copied unchanged.
                if (std::strncmp(text + i, kMarks[m].text, kMarks[m].length) == 0) {
                    out += values[m];
                    i += kMarks[m].length;
                    replaced = true;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

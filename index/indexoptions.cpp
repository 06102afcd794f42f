#include "index/indexoptions.h"

#include <cctype>
#include <cstring>

IndexOptions::~IndexOptions() = default;

int16_t IndexOptions::recordedWordLength() const
{
    const int16_t longest = maxWordLength();
    if (longest > kMaxWordLimit)
        return kMaxWordLimit - 1;
    return longest < kMinWordLimit ? kMinWordLimit : longest;
}

bool numberAfter(const char *text, const char *key, int32_t &out)
{
    if (text == nullptr || key == nullptr || *key == '\0')
        return false;
    // The key also matches inside a longer word. With key "mem", the text "mem 64" stores 64.
    const char *p = std::strstr(text, key);
    if (p == nullptr)
        return false;
    p += std::strlen(key);
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Accumulated in 64 bits and held at the 32-bit limits, so a long run of
    // digits cannot overflow.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Held at 2^31, one above the largest positive result, so that -2147483648 stays
        // reachable; a positive value is cut to 2147483647 below.
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    out = static_cast<int32_t>(value);
    return true;
}

void DefaultIndexOptions::getNumberAfter(const char *key, int32_t &out) const
{
    numberAfter(tuning_.c_str(), key, out);
}

namespace {
IndexOptions *installed = nullptr;
} // namespace

DefaultIndexOptions &defaultIndexOptions()
{
    static DefaultIndexOptions options;
    return options;
}

IndexOptions &indexOptions()
{
    return installed != nullptr ? *installed : defaultIndexOptions();
}

void setIndexOptions(IndexOptions *options)
{
    installed = options;
}

// Arbitrary header values read as HTTP dates (If-Modified-Since, Expires):
// a date that is read must format to a text that reads back to the same
// time, and nothing is read outside the text.
#include "filter/httpdate.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const uint32_t time = ParseHttpDate(text);
    if (time != 0 && ParseHttpDate(FormatHttpDate(time)) != time)
        std::abort();
    // The bytes as a time as well: every instant formats and reads back.
    uint32_t instant = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        instant = instant << 8 | data[i];
    if (instant != 0 && ParseHttpDate(FormatHttpDate(instant)) != instant)
        std::abort();
    return 0;
}

/*
 * Looks a text up by id in a fixed table and copies it, cut to fit, into the caller's buffer.
 */
#include "filter/filterstrings.h"

#include <algorithm>
#include <cstring>

namespace {

struct StringRow {
    uint32_t id;
    const char *text;
};

constexpr StringRow kStrings[] = {
    {101, "Tallowfield Nubix Content Filter"},
};

}  // namespace

uint32_t LoadFilterString(uint32_t id, char *buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    // Set first, so that an unknown id leaves an empty string behind.
    buffer[0] = '\0';
    for (const StringRow &row : kStrings) {
        if (row.id != id)
            continue;
        const size_t length = std::min<size_t>(std::strlen(row.text), size - 1);
        std::memcpy(buffer, row.text, length);
        buffer[length] = '\0';
        return static_cast<uint32_t>(length);
    }
    return 0;
}

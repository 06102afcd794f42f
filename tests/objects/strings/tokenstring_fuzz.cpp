// Arbitrary lines split into tokens with arbitrary separators and quote
// characters, as command lines, settings values and search requests are:
// every token lies inside the string and the count matches the walk.
#include "objects/strings/tokenstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 8192)
        return 0;
    // Byte 0: separator count; then the separators, the quote and the line.
    const size_t nseps = data[0] % 5;
    if (size < 2 + nseps)
        return 0;
    const std::string separators(reinterpret_cast<const char *>(data + 1), nseps);
    const char quote = static_cast<char>(data[1 + nseps]);
    const std::string line(reinterpret_cast<const char *>(data + 2 + nseps), size - 2 - nseps);
    const char *seps = separators.c_str();  // a NUL among them ends the set

    TokenString tokens(line.c_str(), seps, quote);
    const int32_t counted = tokens.count();
    const char *begin = tokens.c_str();
    const char *end = begin + tokens.capacity();
    int32_t walked = 0;
    while (char *token = tokens.next()) {
        if (token < begin || token >= end || token + std::strlen(token) >= end)
            std::abort();
        if (++walked > counted)
            std::abort();
    }
    if (walked != counted || tokens.next() != nullptr)
        std::abort();

    // A small fixed capacity, reused with a new text.
    TokenString small(16, " ,", '"');
    small = line.c_str();
    for (int n = 0; n < 64 && small.next() != nullptr; ++n) {
    }
    small = "a, \"b c\" d";
    if (small.count() != 3)
        std::abort();
    return 0;
}

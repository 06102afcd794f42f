// Fuzz target: hostile undo records. A record either reads as absent or
// is exactly the bytes its numbers write back.
#include "index/fixindexinfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    FixIndexInfo record;
    if (record.parse(text) == 0 && record.bytes() != text)
        std::abort();
    return 0;
}

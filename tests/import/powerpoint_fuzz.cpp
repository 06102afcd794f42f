// Reads arbitrary bytes as a "PowerPoint Document" stream through the
// PowerPoint viewer: every block to the end, back to the start and again.
// The viewer must be refused or end with a result whatever the bytes.
#include "import/office/ppointparser.h"
#include "officestreams.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    officetest::deliver(&makePPointParser, bytes, 4096, nullptr, 1000000);
    return 0;
}

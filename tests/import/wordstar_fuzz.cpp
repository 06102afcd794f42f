// Reads arbitrary bytes as a WordStar document: word by word, back to a saved
// position and line by line, and again after a rewind. A document that does
// not end within a bound of lines its size allows is a fault.
#include "import/memorydocument.h"
#include "import/dos/wordstarviewers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const int32_t maxLines = 4 * static_cast<int32_t>(size) + 100;
    if (memorydoc::readToEnd(makeWordStarImport, bytes, maxLines) == memorydoc::Outcome::kRunaway)
        std::abort();
    return 0;
}

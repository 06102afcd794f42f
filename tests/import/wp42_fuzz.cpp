// Reads arbitrary bytes as a WordPerfect 4.2 document: the header check,
// then word by word, back to a saved position and line by line, and again
// after a rewind. A document that does not end within a bound of lines its
// size allows is a fault.
#include "import/wordperfect/importwp42.h"
#include "import/memorydocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // Each note adds at most two lines of its own.
    const int32_t maxLines = 4 * static_cast<int32_t>(size) + 1000;
    if (memorydoc::readToEnd(makeWP42Import, bytes, maxLines) == memorydoc::Outcome::kRunaway)
        std::abort();
    return 0;
}

// Reads arbitrary bytes as a WordPerfect 6 document: the header check, then
// word by word, back to a saved position and line by line, and again after
// a rewind. The damage exception is a result; a document that does not end
// within a bound of lines its size allows is a fault.
#include "import/importfileexception.h"
#include "import/wordperfect/importwordperfect6.h"
#include "import/memorydocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    // Each packet's text is read once a pass, so notes add at most a few
    // lines per byte of the file.
    const int32_t maxLines = 8 * static_cast<int32_t>(size) + 1000;
    try {
        if (memorydoc::readToEnd(makeWordPerfect6Import, bytes, maxLines) == memorydoc::Outcome::kRunaway)
            std::abort();
    } catch (const ImportFileException &) {
    }
    return 0;
}

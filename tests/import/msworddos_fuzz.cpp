// Reads arbitrary bytes as a Word for DOS or Write document (first byte
// even) or as a Works document (first byte odd): word by word, back to a
// saved position and line by line, and again after a rewind. A document
// that does not end within a bound of lines its size allows is a fault.
#include "import/dos/importmsworks.h"
#include "import/memorydocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    void *(*make)(trvInputSource *) = (data[0] & 1) != 0 ? makeImportMSWorks : makeImportMSWord;
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const int32_t maxLines = 4 * static_cast<int32_t>(size) + 100;
    if (memorydoc::readToEnd(make, bytes, maxLines) == memorydoc::Outcome::kRunaway)
        std::abort();
    return 0;
}

// Reads arbitrary bytes as a WordStar 2000 document
// (tests/import/readerfuzz.h).
#include "import/wordstarviewers.h"
#include "readerfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readerfuzz::readDocument(makeWS2000Import, "fuzz.ws2", data, size);
    return 0;
}

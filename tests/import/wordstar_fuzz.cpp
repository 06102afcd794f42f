// Reads arbitrary bytes as a WordStar document (tests/import/readerfuzz.h).
// The seeds hold files with and without the 5.x header, so that both
// readings of the dot commands run.
#include "import/wordstarviewers.h"
#include "readerfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readerfuzz::readDocument(makeWordStarImport, "fuzz.ws", data, size);
    return 0;
}

// Arbitrary URLs read for the document id of a local copy; an id that is
// read must be the one whose path the URL ends with, and every id's path
// reads back to that id.
#include "filter/docpath.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string url(reinterpret_cast<const char *>(data), size);
    const int32_t id = ParseDocId(url);
    if (id < -1)
        std::abort();
    if (id >= 0 && ParseDocId("http://local.nubix/" + FormatDocPath(id) + ".htm") != id)
        std::abort();
    int32_t value = 0;
    std::memcpy(&value, data, size < 4 ? size : 4);
    const std::string path = FormatDocPath(value);
    if (value >= 0 && value <= 0xFFFFF && ParseDocId("/" + path + ".htm?q") != value)
        std::abort();
    ParseDocId("http://local.nubix/" + path + url);
    ParseDocId(url + "/" + path);
    return 0;
}

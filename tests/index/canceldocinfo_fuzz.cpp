// Fuzz target: any bytes read as the cancel list "CNCL.TMP". Every entry
// read must cover a sound range of ids (1 .. id) and carry a key text, and
// must come back the same through the writer; reading ends at the first
// line that is not an entry.
#include "index/canceldocinfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    CancelDocInfo e;
    int32_t entries = 0;
    while (e.read(in) == 0) {
        if (e.docId < 1 || e.subDocCount < 0 || e.subDocCount > e.docId - 1 || e.isEmpty())
            std::abort();
        std::ostringstream out;
        if (e.write(out) != 0)
            std::abort();
        std::istringstream again(out.str());
        CancelDocInfo back;
        if (back.read(again) != 0 || back.docId != e.docId || back.subDocCount != e.subDocCount)
            std::abort();
        if (++entries > static_cast<int32_t>(size))
            std::abort();
    }
    return 0;
}

// Fuzz target: hostile index information records and options sections
// through the lock of a TextDB.
#include "index/indexinfo.h"
#include "index/textdb.h"
#include "fuzzscratch.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IndexInfo info;
    info.decode(data, static_cast<int32_t>(size));

    // The first byte splits the input between the record and the section.
    const size_t split = size > 0 ? (data[0] * size) / 256 : 0;
    static const std::string folder = fuzzScratchPath("indexinfo", ".dir");
    mkdir(folder.c_str(), 0700);
    writeFuzzScratch(folder + "/INDEX_I.IX", data, split);
    writeFuzzScratch(folder + "/INDEX_O.IX", data + split, size - split);
    TextDB db;
    if (db.openIndex(folder.c_str(), 1, 0x40) == 0) {
        if (std::strlen(db.info.name) >= sizeof db.info.name || db.info.docCount < db.info.obsoleteCount)
            __builtin_trap();
    }
    db.close(0xB8F0);
    return 0;
}

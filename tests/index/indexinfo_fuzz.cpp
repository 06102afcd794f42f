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
    static const bool lockFile = writeFuzzScratch(folder + "/INDEX_U.IX",
                                                  reinterpret_cast<const uint8_t *>("lock\n"), 5);
    (void)lockFile;
    // One attempt: a reader's retries would only wait.
    TextDB db;
    db.indexDir = folder.c_str();
    if (db.lockIndex2(0x401) == 0) {
        if (std::strlen(db.info.name) >= sizeof db.info.name ||
            std::strlen(db.info.docRoot) >= sizeof db.info.docRoot ||
            db.info.docCount < db.info.obsoleteCount || db.pathBase.isEmpty())
            __builtin_trap();
        db.unlockIndex();
    }
    return 0;
}

// Fuzz target: a noise list file ("INDEX_N.IX") of any bytes is loaded,
// given the index folder's marker words and prepared; every word it holds
// and a few fixed words are then judged. Nothing may crash, hang or read
// outside the table's blocks, and every word the table holds is noise
// itself (unless it holds a byte 4, which ends a word being judged).
#include "fuzzscratch.h"
#include "index/noisetable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("fuzz_noisetable", ".IX");
    if (!writeFuzzScratch(path, data, size))
        return 0;
    NoiseTable table;
    if (table.load(path.c_str()) != 0)
        return 0;
    for (const char *marker : {"XFIRSTWORD", "XLASTWORD", "XNAME", "XDATE"})
        table.add(marker);
    table.prepare();
    for (int32_t i = 0; i < table.count(); ++i) {
        const char *word = table.word(i);
        if (std::strchr(word, '\4') == nullptr && !table.isNoise(word))
            std::abort();
    }
    for (const char *word : {"a", "the", "ab\4" "1", "zzzzzzzz", "?", "*"})
        table.isNoise(word);
    table.release();
    return 0;
}

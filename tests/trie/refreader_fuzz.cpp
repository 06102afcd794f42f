// Reads arbitrary bytes as document-id lists (from a few start offsets,
// reading and skipping hit positions) and as a packed cite block: every
// path must end, inside the bytes, in ids or an error.
//
// Built by the fuzz preset: build/fuzz/fuzz_trie_refreader.
#include "trie/citetable.h"
#include "trie/memorybuffer.h"
#include "trie/refreader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const int64_t limit = 8 * static_cast<int64_t>(size) + 16;
    for (int32_t offset = 0; offset < 3; ++offset) {
        for (int mode = 0; mode < 2; ++mode) {
            MemoryBuffer buffer(bytes, 16);
            RefReader reader;
            reader.attach(&buffer);
            reader.open(offset);
            int64_t steps = 0;
            for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
                if (++steps > limit)
                    __builtin_trap();   // the reader must not loop
                CiteTable table;
                if (mode == 0)
                    reader.readCites(table);
                else
                    reader.skipCites();
            }
        }
    }
    MemoryBuffer packed(bytes, 16);
    CiteTable table;
    table.readPacked(packed);
    return 0;
}

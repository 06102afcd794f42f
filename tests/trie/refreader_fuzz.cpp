// Reads arbitrary bytes as document-id lists (from a few start offsets,
// reading and skipping hit positions, or neither) and as a packed cite
// block: every path must end, inside the bytes, in ids or an error (also
// counting positions before reading them, and passing over the ids above a
// target). Each
// list is read through blocks too small for word loads and through large
// ones, and both readings must agree; a hit count told before the
// positions are read must be their number.
//
// Built by the fuzz preset: build/fuzz/fuzz_trie_refreader.
#include "trie/citetable.h"
#include "trie/memorybuffer.h"
#include "trie/refreader.h"

#include <cstdint>
#include <vector>

namespace {

// Every id, position and the damage verdict of one reading, in one vector.
std::vector<int64_t> readList(const std::vector<uint8_t> &bytes, int32_t block, int32_t offset, int mode,
                              int64_t limit)
{
    MemoryBuffer buffer(bytes, block);
    RefReader reader;
    reader.attach(&buffer);
    reader.open(offset);
    std::vector<int64_t> seen;
    int64_t steps = 0;
    for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
        if (++steps > limit)
            __builtin_trap();   // the reader must not loop
        seen.push_back(id);
        CiteTable table;
        const int how = mode == 3 ? (steps % 4 == 0 ? 0 : 2) : mode;
        if (how == 0) {
            // A count told ahead must be what the reading finds; asking
            // for it moves nothing, which the two block sizes check.
            int32_t told = -1;
            const bool known = reader.peekCiteCount(told);
            // Every other id is counted first, passing over its positions,
            // which the reading then goes back for.
            int32_t counted = -1;
            if (steps % 2 == 0)
                seen.push_back(reader.countCites(counted));
            seen.push_back(reader.readCites(table));
            if ((known && told != table.count()) || (counted >= 0 && counted != table.count()))
                __builtin_trap();
            for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward())
                seen.push_back(p);
        } else if (how == 1) {
            seen.push_back(reader.skipCites());
        } else if (how == 4) {
            // Passing over the ids above half of this one, as a merge does
            // for a document that lacks a word.
            for (int32_t target = id / 2; id > target && steps <= limit; ++steps) {
                id = reader.passAbove(target);
                if (id <= target)
                    break;
                reader.skipCites();
                const int32_t next = reader.getId();
                id = next != 0 && next >= id ? 0 : next;
            }
            seen.push_back(-3);
            seen.push_back(id);
            if (id == 0)
                break;
            seen.push_back(reader.skipCites());
        }
    }
    seen.push_back(reader.isDamaged() ? -1 : -2);
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    const int64_t limit = 8 * static_cast<int64_t>(size) + 16;
    for (int32_t offset = 0; offset < 3; ++offset) {
        for (int mode = 0; mode < 5; ++mode) {
            if (readList(bytes, 7, offset, mode, limit) != readList(bytes, 4096, offset, mode, limit))
                __builtin_trap();   // word loads and byte reads disagree
        }
    }
    MemoryBuffer packed(bytes, 16);
    CiteTable table;
    table.readPacked(packed);
    return 0;
}

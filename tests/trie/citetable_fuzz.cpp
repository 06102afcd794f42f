// Arbitrary bytes read as a run of packed cite blocks, as result records and
// document-id lists hold them: blocks are read and passed over on one bit
// stream, each table is checked and combined with the one before (union,
// intersection, common count, reversal), then written packed and read
// back. Every path must end inside the bytes.
#include "trie/bitio.h"
#include "trie/citetable.h"
#include "trie/memorybuffer.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    createCiteTablePool();

    // Blocks one after the other; a byte of the input picks read or skip.
    {
        MemoryBuffer buffer(bytes, 16);
        BitIO bits;
        bits.attach(static_cast<InputBuffer *>(&buffer));
        bits.seekForRead(0);
        CiteTable previous;
        CiteTable table;
        const size_t limit = 8 * size + 8;
        for (size_t n = 0; n < limit && n < 4096; ++n) {
            const bool skip = size > 0 && (data[n % size] & 0x40) != 0;
            int result;
            if (skip) {
                result = skipCiteBlock(bits);
            } else {
                table.clear();
                result = readCiteBlock(bits, table);
            }
            if (result != 0 || buffer.atEnd())
                break;
            if (skip)
                continue;
            XString why(256);
            table.verify(why);
            XString text(256);
            table.formatInto(text);
            std::ostringstream dump;
            table.dump(dump);
            for (int32_t p = table.getFirst(), k = 0; p != 0 && k <= table.count(); p = table.getNext(), ++k) {
            }
            for (int32_t p = table.getFirstForward(), k = 0; p != 0 && k <= table.count(); p = table.getNextForward(), ++k) {
            }
            CiteTable both;
            both.setUnion(previous, table);
            both.setIntersection(previous, table);
            previous.countCommon(table);
            both.copyFrom(table);
            both.unionWith(previous);
            both.intersectWith(table);
            both.reverse();
            previous.copyFrom(table);
        }
    }

    // One block through the buffer, then written and read back: a table
    // that was read must write a block that reads to the same count.
    {
        MemoryBuffer packed(bytes, 16);
        CiteTable table;
        if (table.readPacked(packed) == 0) {
            MemoryBuffer out(16);
            table.writePacked(out);
            MemoryBuffer in(out.bytes(), 16);
            CiteTable back;
            if (back.readPacked(in) != 0 || back.count() != table.count())
                std::abort();
        }
    }
    return 0;
}

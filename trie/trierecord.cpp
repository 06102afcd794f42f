/*
 * Formats, extends, copies and checks the trie pages, working straight on the page bytes. Nodes
 * are appended at the allocation offset, which makeBranch moves forward, and their links are
 * filled in afterwards. Copying a subtree goes through the same append path, so it ends with a
 * reported -1 once the destination is full. The soundness check reads raw bytes and writes nothing
 * to the page.
 */
#include "trie/trierecord.h"

#include "platform/byteorder.h"
#include "trie/triekey.h"
#include "trie/trielog.h"

#include <cstring>

namespace {

constexpr int32_t kOffId = 1;
constexpr int32_t kOffAlloc = 5;

} // namespace

void TrieRecord::initEmpty(uint8_t *page, uint32_t id)
{
    // Clearing sets the allocation offset to 0, so the first makeBranch on this page creates node
    // 0, the root.
    std::memset(page, 0, kTriePageSize);
    page[0] = kTrieRecordType;
    putU32(page + kOffId, page + kTriePageSize, id);
}

uint32_t TrieRecord::id() const { return getU32(page_ + kOffId, page_ + kTriePageSize); }


// The offset must be that of an existing node; it is not compared with the used area here.
void TrieRecord::setLeft(int32_t offset, uint32_t link)
{
    putU32(page_ + kRecordHeaderSize + offset, page_ + kTriePageSize, link);
}

void TrieRecord::setRight(int32_t offset, uint32_t link)
{
    putU32(page_ + kRecordHeaderSize + offset + 4, page_ + kTriePageSize, link);
}

int32_t TrieRecord::makeBranch(const uint8_t *key, int32_t length, int32_t bit)
{
    if (!isRecordPage()) {
        trieShowError("ERROR TrieRecord::makeBranch() called on a leaf");
        return -1;
    }
    const int32_t offset = allocOffset();
    // Bit 17 lies in the third byte, so n is 3 and the node takes 16 bytes.
    const int32_t n = bit / 8 + 1;
    if (bit < 0 || bit >= kTrieLimitBit || offset < 0 || offset + n + kRecordNodeHeader > kRecordNodeArea) {
        trieShowError("ERROR TrieRecord::makeBranch() -- no room for bit %d", static_cast<int>(bit));
        return -1;
    }
    uint8_t *p = page_ + kRecordHeaderSize + offset;
    const uint8_t *end = page_ + kTriePageSize;
    putU32(p, end, 0);
    putU32(p + 4, end, 0);
    putI16(p + 8, end, static_cast<int16_t>(bit));
    putI16(p + 10, end, static_cast<int16_t>(n));
    for (int32_t i = 0; i < n; ++i)
        p[12 + i] = trieKeyByte(key, length, i);
    p[12 + n] = 0;
    // Moving the allocation offset comes last: getNode refuses the node until then, and a refused
    // call leaves the page unchanged.
    putI16(page_ + kOffAlloc, end, static_cast<int16_t>(offset + n + kRecordNodeHeader));
    return offset;
}

int32_t TrieRecord::copySubTree(const TrieRecord &source, int32_t offset)
{
    if (offset == 0) {
        trieShowError("ERROR TrieRecord::copySubTree called on np=0");
        return -1;
    }
    if (!isRecordPage()) {
        trieShowError("ERROR TrieRecord::copySubTree called on a leaf");
        return -1;
    }
    return copyNode(source, offset, 0);
}

// Copies parent before children, so the subtree's top gets the lowest new offset. A failure part
// way leaves the nodes already appended in the destination.
int32_t TrieRecord::copyNode(const TrieRecord &source, int32_t offset, int32_t depth)
{
    Node node;
    // A page holds fewer than 300 nodes; a deeper descent is a damaged page.
    if (depth > kRecordNodeArea / (kRecordNodeHeader + 1) || !source.getNode(offset, node)) {
        trieShowError("ERROR TrieRecord::copySubTree -- damaged node %d", static_cast<int>(offset));
        return -1;
    }
    const int32_t copy = makeBranch(node.prefix, node.prefixLength, node.bit);
    if (copy < 0)
        return -1;
    // Page ids carry over unchanged, while in-page offsets are replaced by those of the copies. In
    // an empty page, a top node with bit 3 takes bytes 0 to 13, so its first copied child gets
    // offset 14.
    uint32_t links[2] = {node.left, node.right};
    for (uint32_t &link : links) {
        if (link < kTrieFirstPageId) {
            const int32_t child = copyNode(source, static_cast<int32_t>(link), depth + 1);
            if (child < 0)
                return -1;
            link = static_cast<uint32_t>(child);
        }
    }
    setLeft(copy, links[0]);
    setRight(copy, links[1]);
    return copy;
}

// An empty page, with 0 bytes used, passes.
bool TrieRecord::isSound(const uint8_t *page)
{
    const TrieRecord record(const_cast<uint8_t *>(page));
    const int32_t used = record.allocOffset();
    if (page[0] != kTrieRecordType || used < 0 || used > kRecordNodeArea)
        return false;
    // Every page read from the file passes here. The node starts go into a
    // bitmap (a small clear per page) with their bits and links beside
    // them; then every link inside the page is checked against them.
    constexpr int32_t kMaxNodes = kRecordNodeArea / (kRecordNodeHeader + 1) + 1;
    uint64_t isStart[(kRecordNodeArea + 63) / 64] = {};
    int16_t bitAt[kRecordNodeArea];
    uint32_t links[2 * kMaxNodes];
    int16_t bits[kMaxNodes];
    int32_t nodes = 0;
    const uint8_t *area = page + kRecordHeaderSize;
    int32_t offset = 0;
    while (offset < used) {
        // The smallest node is 14 bytes; checking this first keeps the header reads below within
        // the used area.
        if (offset + kRecordNodeHeader + 1 > used)
            return false;
        const uint8_t *p = area + offset;
        const int32_t bit = static_cast<int16_t>(p[8] | (p[9] << 8));
        const int32_t prefixLength = static_cast<int16_t>(p[10] | (p[11] << 8));
        if (bit < 0 || bit >= kTrieLimitBit || prefixLength != bit / 8 + 1 ||
            offset + kRecordNodeHeader + prefixLength > used || p[12 + prefixLength] != 0)
            return false;
        isStart[offset / 64] |= uint64_t{1} << (offset % 64);
        bitAt[offset] = static_cast<int16_t>(bit);
        links[2 * nodes] = getU32(p, area + used);
        links[2 * nodes + 1] = getU32(p + 4, area + used);
        bits[nodes] = static_cast<int16_t>(bit);
        ++nodes;
        offset += prefixLength + kRecordNodeHeader;
    }
    if (offset != used)
        return false;
    for (int32_t n = 0; n < nodes; ++n)
        for (int side = 0; side < 2; ++side) {
            const uint32_t link = links[2 * n + side];
            if (link >= kTrieFirstPageId)
                continue;
            // Link 0 is refused because no node may point back to the root, so a branch whose
            // links are still unset fails too. bitAt is not initialised, so the isStart test must
            // come before it is read.
            if (link == 0 || link >= static_cast<uint32_t>(used) ||
                (isStart[link / 64] & (uint64_t{1} << (link % 64))) == 0 || bitAt[link] <= bits[n])
                return false;
        }
    return true;
}

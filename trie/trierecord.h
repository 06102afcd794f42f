// TrieRecord: the record pages of the trie key file, which hold the
// crit-bit (Patricia) trie over the first keys of the leaves. A TrieRecord
// is a view over one 4096-byte page in memory; it owns nothing. TrieFile
// walks and grows the trie through it.
//
// Record page layout (little-endian):
//   0   1  type 0
//   1   4  page id
//   5   2  allocation offset: node-area bytes in use (signed)
//   7 4089 node area; node offset o is page byte 7 + o
// A node at node offset o, n + 13 bytes, appended and never moved:
//   o+0  4  left link     o+4  4  right link
//   o+8  2  bit number b (signed; bit 0 is 0x80 of the first key byte)
//   o+10 2  prefix length n = b / 8 + 1 (signed)
//   o+12 n  the first n bytes of the key the node was made for, then a 0
// A link below 4096 is a node offset in the same page, one of 4096 or more
// a page id. Keys whose bit b is 0 go left, 1 right. Node 0 is the root of
// the page's subtree; along every link the bit number grows.
#ifndef TRIE_TRIERECORD_H
#define TRIE_TRIERECORD_H

#include "trie/trieleafnode.h"
#include "trie/triekey.h"

#include "platform/byteorder.h"

#include <cstdint>

constexpr uint8_t kTrieRecordType = 0;
constexpr int32_t kRecordHeaderSize = 7;
constexpr int32_t kRecordNodeArea = kTriePageSize - kRecordHeaderSize;  // 4089
constexpr int32_t kRecordNodeHeader = 13;  // links, bit, length, terminator
constexpr uint32_t kTrieFirstPageId = 4096;  // links from here on are page ids

class TrieRecord {
public:
    struct Node {
        int32_t offset = 0;
        uint32_t left = 0;
        uint32_t right = 0;
        int32_t bit = 0;
        int32_t prefixLength = 0;
        const uint8_t *prefix = nullptr;
    };

    explicit TrieRecord(uint8_t *page) : page_(page) {}

    // Makes the page an empty record page with the given id.
    static void initEmpty(uint8_t *page, uint32_t id);

    // A record page as it may come from a file: the nodes tile the used
    // area exactly, each prefix length matches its bit, every link inside
    // the page names a node start whose bit is above the linking node's.
    static bool isSound(const uint8_t *page);

    bool isRecordPage() const { return page_[0] == kTrieRecordType; }
    uint32_t id() const;
    int32_t allocOffset() const { return getI16(page_ + 5, page_ + kTriePageSize); }
    // Full: no room is left for a node with the longest prefix.
    bool isFull() const { return allocOffset() + 524 > 4088; }

    // The node at a node offset; false when it lies outside the used area
    // or its fields do not agree. In line: a walk reads one at every step.
    bool getNode(int32_t offset, Node &node) const
    {
        const int32_t used = allocOffset();
        if (offset < 0 || used > kRecordNodeArea || offset + kRecordNodeHeader + 1 > used)
            return false;
        const uint8_t *area = page_ + kRecordHeaderSize;
        const uint8_t *end = area + used;
        const uint8_t *p = area + offset;
        node.offset = offset;
        node.left = getU32(p, end);
        node.right = getU32(p + 4, end);
        node.bit = getI16(p + 8, end);
        node.prefixLength = getI16(p + 10, end);
        if (node.bit < 0 || node.bit >= kTrieLimitBit || node.prefixLength != node.bit / 8 + 1 ||
            offset + kRecordNodeHeader + node.prefixLength > used)
            return false;
        node.prefix = p + 12;
        return true;
    }
    void setLeft(int32_t offset, uint32_t link);
    void setRight(int32_t offset, uint32_t link);

    // Appends a node for the key's first bit / 8 + 1 bytes with both links
    // 0; its node offset, or -1 (reported) on a leaf page or when it does
    // not fit.
    int32_t makeBranch(const uint8_t *key, int32_t length, int32_t bit);

    // Copies the subtree under the source node into this page; the copy's
    // node offset, or -1 (reported) for offset 0, a leaf destination, a
    // damaged source or a copy that does not fit.
    int32_t copySubTree(const TrieRecord &source, int32_t offset);

private:
    int32_t copyNode(const TrieRecord &source, int32_t offset, int32_t depth);

    uint8_t *page_;
};

#endif

// TrieLeafNode: the leaf pages of the trie key file, which hold the keys in
// order with their 12-byte value areas. A TrieLeafNode is a view over one
// 4096-byte page in memory (a cache slot or a scratch buffer); it owns
// nothing. TrieFile looks keys up and inserts them through it.
//
// Leaf page layout (little-endian; 2-byte fields signed):
//   0   1  type 'L' (0x4C)
//   1   4  page id
//   5   2  cursor: current slot (meaningful only in memory)
//   7   2  key count
//   9   2  low offset: data-area offset of the lowest entry (4073 when empty)
//  11   2  free bytes = low offset - 2 x key count
//  13   2  data-area offset of the limit entry
//  15   4  page id of the next leaf, 0 for the last
//  19   4  page id of the previous leaf, 0 for the first
//  23 4073 data area: the slot array (2-byte entry offsets, key order) from
//          the bottom, entries packed from the top down. An entry is a
//          2-byte key length n, the 12-byte value area, n key bytes.
// The limit entry has no slot: its key is the leaf's upper bound (the first
// key of the next leaf). A leaf holds the keys k with slot 0 <= k < limit.
#ifndef TRIE_TRIELEAFNODE_H
#define TRIE_TRIELEAFNODE_H

#include <cstdint>

constexpr int32_t kTriePageSize = 4096;
constexpr uint8_t kTrieLeafType = 'L';
constexpr int32_t kLeafHeaderSize = 23;
constexpr int32_t kLeafDataSize = kTriePageSize - kLeafHeaderSize;  // 4073
constexpr int32_t kLeafEntryHeader = 14;   // length and value area
constexpr int32_t kLeafMaxSlot = 500;

// Results of TrieLeafNode::insert.
constexpr int kLeafReplaced = 3;  // key present, value area replaced
constexpr int kLeafAdded = 2;     // key added
constexpr int kLeafNoRoom = 1;    // the entry does not fit
constexpr int kLeafBadKey = 0;    // the work key is damaged

class TrieLeafNode {
public:
    // One entry: pointers into the page, valid while the page is.
    struct KeyInfo {
        const uint8_t *key = nullptr;
        int32_t length = 0;
        uint8_t *values = nullptr;   // 12 bytes
        int32_t offset = 0;          // data-area offset of the entry
    };

    explicit TrieLeafNode(uint8_t *page) : page_(page) {}

    // Makes the page an empty leaf with the given id: header zeroed, low
    // offset and free bytes 4073, data area zeroed.
    static void initEmpty(uint8_t *page, uint32_t id);

    // A leaf as it may come from a file: every count, offset and length is
    // inside the page, the entries are in strictly ascending order below
    // the limit key and no key holds a zero byte. Damaged leaves fail.
    static bool isSound(const uint8_t *page);

    uint32_t id() const;
    int32_t cursor() const;
    void setCursor(int32_t slot);
    int32_t keyCount() const;
    int32_t lowOffset() const;
    int32_t freeBytes() const;
    uint32_t next() const;
    uint32_t prev() const;
    void setNext(uint32_t id);
    void setPrev(uint32_t id);

    // The entry of a slot; false (reported) for a slot outside the page's
    // slots or an entry that would reach outside the data area.
    bool getKeyInfo(int32_t slot, KeyInfo &info) const;
    // The limit entry; false when it is damaged.
    bool getLimit(KeyInfo &info) const;

    // True when the leaf's range holds the key: slot 0 <= key < limit.
    bool holds(const uint8_t *key, int32_t length) const;

    // Binary search. 0: the key is at the cursor. -1: absent, the cursor on
    // the first slot whose key is greater (key count when none), or a
    // damaged key count (reported).
    int findGTE(const uint8_t *key, int32_t length);

    // Adds the key or replaces its value area. `previous` (12 bytes)
    // receives the old area when the key was present, zeros when added.
    int insert(const uint8_t *key, int32_t length, const uint8_t *values, uint8_t *previous);

    // Building a leaf in order: an entry behind the last slot, or the limit
    // entry (placed before any slot entry). False when it does not fit.
    bool appendEntry(const uint8_t *key, int32_t length, const uint8_t *values);
    bool setLimit(const uint8_t *key, int32_t length, const uint8_t *values);

    // Splits the full leaf `source` into `left` and `right` (both pages are
    // overwritten): the first entries that fit into percent of the data
    // area stay left (halving when that would leave either side empty),
    // left keeps source's id, right gets rightId. left's limit is right's
    // first key, right's limit is source's limit. False (reported) when the
    // source's bounds are damaged; the halves are then empty.
    static bool split(const uint8_t *source, uint8_t *left, uint8_t *right, int32_t percent,
                      uint32_t rightId);

private:
    uint8_t *data() const { return page_ + kLeafHeaderSize; }
    bool entryAt(int32_t offset, KeyInfo &info) const;
    void setCount(int32_t count);
    void setLow(int32_t low);
    void updateFree();
    // Writes the entry just below the lowest one and moves the low mark
    // down to it; returns its offset. REQUIRES: the caller checked it fits.
    int32_t placeEntry(const uint8_t *key, int32_t length, const uint8_t *values);

    uint8_t *page_;
};

#endif

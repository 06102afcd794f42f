// RBTree: a compact red-black tree of text pointers over a fixed node pool,
// split into 256 trees by the first byte of the key. The indexer collects
// the distinct words of a document batch in it and visits them in sorted
// order (strcmp: unsigned bytes). Nodes are never freed one by one; the
// caller keeps the key texts alive and stops inserting once isFull is set.
//
// The pool's node count follows the 9-byte node of the engine's design:
// an area of n bytes holds n / 9 nodes, whatever a node takes here. The
// node links (two 16-bit indexes and a colour byte, 5 bytes a node) live in
// the caller's area; the key pointers, which are 8 bytes wide here, live in
// a table the tree allocates itself, each beside its key's second to ninth
// bytes as one number, which decides most comparisons of the walk without
// reading the key. Node 0 is the empty node, nodes 1 to 256 are the heads of
// the trees for first bytes 0 to 255.
#ifndef OBJECTS_RBTREE_H
#define OBJECTS_RBTREE_H

#include "objects/memory/safenew.h"

#include <cstdint>

class RBTree : public SafeObject {
public:
    static constexpr int32_t kPlannedNodeBytes = 9;
    static constexpr int32_t kReservedNodes = 257;
    static constexpr int32_t kSpareNodes = 50;    // full once fewer are free
    static constexpr int32_t kMaxPath = 80;       // full once a path is longer
    static constexpr int32_t kMaxNodes = 65535;
    static constexpr int32_t kOwnPoolOverhead = 534;
    // Bytes a node takes outside the caller's area: its key pointer and
    // the number of its key's bytes after the first.
    static constexpr int32_t kKeyTableBytes = static_cast<int32_t>(sizeof(const char *) + sizeof(uint64_t));

    // Over a caller's area of `size` bytes (not owned): size / 9 nodes,
    // at most 65535. A pool without room beyond the 257 reserved nodes, or
    // whose key table cannot be had, is full from the start.
    RBTree(int32_t size, void *area);
    // With a pool of its own of (size - 534) / 9 nodes.
    explicit RBTree(int32_t size);
    ~RBTree();
    RBTree(const RBTree &) = delete;
    RBTree &operator=(const RBTree &) = delete;

    // Empties the pool: nextFree 257, full 0 (unless there is no pool).
    void clear();

    // Stores the pointer when no equal key is present and returns null;
    // returns the stored pointer of an equal key otherwise. A null key
    // shows "ERROR RBTree::insert -- null value" on the error channel.
    const char *insert(const char *key);

    int32_t isFull() const { return full_; }
    int32_t capacity() const { return capacity_; }
    int32_t nextFree() const { return nextFree_; }

    // Calls the function with every key in order: the trees of first bytes
    // 0 to 255 in turn, each in order.
    void forEach(void (*function)(const char *key)) const;
    void forEach(void (*function)(const char *key, void *context), void *context) const;

private:
#pragma pack(push, 1)
    struct Link {
        uint16_t left;
        uint16_t right;
        uint8_t red;
    };
#pragma pack(pop)
    static_assert(sizeof(Link) <= kPlannedNodeBytes, "links must fit the planned node");

    void setUp(int32_t nodes, unsigned char *area, bool ownArea);
    // Bytes 2 to 9 of a key (stopping at its end, zero beyond), the first
    // byte highest; 0 for the empty key.
    static uint64_t tailPrefix(const char *key);
    // The key being inserted, with its tailPrefix.
    struct Probe {
        const char *key;
        uint64_t prefix;
    };
    // A node's key and its tailPrefix.
    struct Slot {
        const char *key;
        uint64_t prefix;
    };
    static_assert(sizeof(Slot) == kKeyTableBytes, "a node's room outside the caller's area");
    // strcmp(probe, the node's key) in sign, for a node of the key's tree.
    int compare(const Probe &probe, uint16_t node) const;
    bool less(const Probe &probe, uint16_t node) const;
    uint16_t rotate(const Probe &probe, uint16_t y);
    void split(const Probe &probe);
    template <class Visit>
    void walk(Visit visit) const;

    // Walk state of one insertion.
    uint16_t x_ = 0, p_ = 0, g_ = 0, gg_ = 0;

    uint16_t nextFree_ = 0;   // the next free node index
    uint16_t capacity_ = 0;   // nodes in the pool
    Link *links_ = nullptr;
    // The object may lie in the caller's pool, whose room its size takes:
    // the keys stay in a table of their own outside it.
    Slot *slots_ = nullptr;
    unsigned char *ownedArea_ = nullptr;  // the links' area when the tree made it
    uint16_t current_ = 0;    // head node of the key being inserted
    int32_t full_ = 0;
};

#endif

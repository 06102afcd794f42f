/*
 * Inserts in a single pass from the top down: rebalancing happens on the way to the leaf, so nodes
 * need no parent link. insert picks a head by the key's first byte and descends with x_, p_, g_
 * and gg_ as node, parent, grandparent and great-grandparent; split works on that shared trail, so
 * it makes sense only during an insertion. Links and key slots are parallel tables under one
 * 16-bit index, and index 0 stands for a missing child.
 */
#include "objects/containers/rbtree.h"

#include "objects/memory/enginealloc.h"
#include "objects/memory/safenewhooks.h"

#include <cstring>

namespace {

const char kModule[] = "objects\\RBTREE";

}  // namespace

RBTree::RBTree(int32_t size, void *area)
{
    const int32_t nodes = (area != nullptr && size > 0) ? size / kPlannedNodeBytes : 0;
    setUp(nodes, static_cast<unsigned char *>(area), false);
}

RBTree::RBTree(int32_t size)
{
    // 10000 bytes give (10000 - 534) / 9 = 1051 nodes, though the links allocated for them take
    // only 5 bytes a node.
    const int32_t nodes = size > kOwnPoolOverhead ? (size - kOwnPoolOverhead) / kPlannedNodeBytes : 0;
    unsigned char *area = nullptr;
    if (nodes > 0) {
        const int32_t capped = nodes > kMaxNodes ? kMaxNodes : nodes;
        area = static_cast<unsigned char *>(
            engineAlloc(static_cast<std::size_t>(capped) * sizeof(Link), kModule, __LINE__));
    }
    setUp(area != nullptr ? nodes : 0, area, true);
}

void RBTree::setUp(int32_t nodes, unsigned char *area, bool ownArea)
{
    // Recorded before the key table is requested, so the destructor frees the area even when that
    // request fails.
    if (ownArea)
        ownedArea_ = area;
    if (nodes > kMaxNodes)
        nodes = kMaxNodes;
    // capacity_ stays 0 unless both tables exist; clear, insert and walk take 0 to mean that
    // neither may be touched.
    if (nodes > kReservedNodes && area != nullptr) {
        slots_ = static_cast<Slot *>(engineAlloc(static_cast<std::size_t>(nodes) * sizeof(Slot), kModule, __LINE__));
        if (slots_ != nullptr) {
            links_ = reinterpret_cast<Link *>(area);
            capacity_ = static_cast<uint16_t>(nodes);
        }
    }
    clear();
}

RBTree::~RBTree()
{
    SafeNew::setCaller(kModule, __LINE__);
    engineFree(slots_);
    SafeNew::setCaller(kModule, __LINE__);
    engineFree(ownedArea_);
}

void RBTree::clear()
{
    current_ = 0;
    if (capacity_ == 0) {
        nextFree_ = 0;
        full_ = 1;
        return;
    }
    std::memset(static_cast<void *>(links_), 0, static_cast<std::size_t>(capacity_) * sizeof(Link));
    std::memset(static_cast<void *>(slots_), 0, static_cast<std::size_t>(capacity_) * sizeof(Slot));
    nextFree_ = kReservedNodes;
    full_ = 0;
}

uint64_t RBTree::tailPrefix(const char *key)
{
    uint64_t prefix = 0;
    int32_t i = 0;
    if (key[0] != '\0')
        for (; i < 8 && key[i + 1] != '\0'; ++i)
            prefix = (prefix << 8) | static_cast<uint8_t>(key[i + 1]);
    // Left-aligned, so a shorter tail ranks first: "ab" gives 0x62 and "abc" 0x6263, each followed
    // by zero bytes up to eight. With no tail the shift would be 64 bits, which is undefined.
    return i == 0 ? 0 : prefix << (8 * (8 - i));
}

// The keys of one tree share their first byte, so bytes 2 to 9 decide
// first; when those are equal and the keys end within them (the low byte,
// the ninth, is 0) the keys are equal.
int RBTree::compare(const Probe &probe, uint16_t node) const
{
    const Slot &slot = slots_[node];
    if (probe.prefix != slot.prefix)
        return probe.prefix < slot.prefix ? -1 : 1;
    if ((slot.prefix & 0xFF) == 0)
        return 0;
    return std::strcmp(probe.key + 9, slot.key + 9);
}

// strcmp order; a head (no key) ranks below any text.
bool RBTree::less(const Probe &probe, uint16_t node) const
{
    if (slots_[node].key == nullptr)
        return false;
    return compare(probe, node) < 0;
}

// Lifts y's grandchild on the key's side over y's child and returns it; the sides are found by
// comparing the key again.
uint16_t RBTree::rotate(const Probe &key, uint16_t y)
{
    const bool leftOfY = less(key, y);
    const uint16_t c = leftOfY ? links_[y].left : links_[y].right;
    uint16_t gc;
    if (less(key, c)) {
        gc = links_[c].left;
        links_[c].left = links_[gc].right;
        links_[gc].right = c;
    } else {
        gc = links_[c].right;
        links_[c].right = links_[gc].left;
        links_[gc].left = c;
    }
    if (leftOfY)
        links_[y].left = gc;
    else
        links_[y].right = gc;
    return gc;
}

void RBTree::split(const Probe &key)
{
    links_[x_].red = 1;
    links_[links_[x_].left].red = 0;
    links_[links_[x_].right].red = 0;
    // A red parent above the now red x_ breaks the colouring. If the key turns different ways at
    // g_ and p_, a first rotation straightens the bend; the second lifts the middle node over g_.
    // Inserting "aa", "ab", "ac" ends with "ab" black above two red nodes.
    if (links_[p_].red) {
        links_[g_].red = 1;
        if (less(key, g_) != less(key, p_))
            p_ = rotate(key, g_);
        x_ = rotate(key, gg_);
        links_[x_].red = 0;
    }
    // The empty node stays black whatever the rotations touched.
    links_[0].red = 0;
    // A black root means that a red p_ has a real node, not the head, as its g_.
    links_[links_[current_].right].red = 0;
}

const char *RBTree::insert(const char *key)
{
    if (key == nullptr) {
        hookShowError("ERROR RBTree::insert -- null value");
        return nullptr;
    }
    if (capacity_ == 0) {
        full_ = 1;
        return nullptr;
    }
    // The unsigned cast matters for bytes above 127: 0xE4 selects head 229, where a signed char
    // could give a negative number.
    current_ = static_cast<uint16_t>(static_cast<unsigned char>(key[0]) + 1);
    const Probe probe{key, tailPrefix(key)};
    x_ = p_ = g_ = gg_ = current_;
    int32_t visited = 0;
    // One three-way comparison a level decides both "found" and the side;
    // the last one also says on which side of p_ the new node goes.
    bool leftOfParent = false;
    for (;;) {
        int order = 1;   // the head holds no key: everything goes right of it
        if (x_ != current_) {
            order = compare(probe, x_);
            if (order == 0)
                return slots_[x_].key;
        }
        gg_ = g_;
        g_ = p_;
        p_ = x_;
        leftOfParent = order < 0;
        x_ = leftOfParent ? links_[x_].left : links_[x_].right;
        if (x_ == 0)
            break;
        ++visited;
        if (links_[links_[x_].left].red && links_[links_[x_].right].red)
            split(probe);
    }
    if (visited > kMaxPath)
        full_ = 1;
    if (nextFree_ >= capacity_) {
        full_ = 1;
        // Null is also the answer for a stored key; only isFull shows that the pool has run out.
        return nullptr;
    }
    const uint16_t node = nextFree_++;
    slots_[node] = Slot{key, probe.prefix};
    links_[node].left = links_[node].right = 0;
    links_[node].red = 0;
    // With 1000 nodes the flag rises when nextFree_ reaches 950; the remaining 50 nodes are still
    // handed out.
    if (nextFree_ >= capacity_ - kSpareNodes)
        full_ = 1;
    if (leftOfParent)
        links_[p_].left = node;
    else
        links_[p_].right = node;
    x_ = node;
    // Both children are node 0, so this colours the new node red and repairs a red parent.
    split(probe);
    return nullptr;
}

template <class Visit>
void RBTree::walk(Visit visit) const
{
    if (capacity_ == 0)
        return;
    // A red-black tree of at most 65535 nodes is far less than 64 deep.
    uint16_t stack[128];
    for (int32_t head = 1; head <= 256; ++head) {
        int32_t depth = 0;
        uint16_t node = links_[head].right;
        while (node != 0 || depth > 0) {
            while (node != 0 && depth < 128) {
                stack[depth++] = node;
                node = links_[node].left;
            }
            node = stack[--depth];
            visit(slots_[node].key);
            node = links_[node].right;
        }
    }
}

void RBTree::forEach(void (*function)(const char *key)) const
{
    if (function != nullptr)
        walk([function](const char *key) { function(key); });
}

void RBTree::forEach(void (*function)(const char *key, void *context), void *context) const
{
    if (function != nullptr)
        walk([function, context](const char *key) { function(key, context); });
}

/*
 * Reads and edits one sorted leaf page in place: the slot array grows up from the start of the
 * data area, the entries it points to are packed down from the end, and the gap between them is
 * the free space. Lookup is a binary search that leaves its result in the page's cursor, and
 * insertion opens a slot at that cursor. A split rebuilds two pages from a separate source, limit
 * entries first, then the slots in order. Count, low offset and free bytes have to change
 * together, because the soundness check rejects a page where they disagree.
 */
#include "trie/trieleafnode.h"

#include "platform/byteorder.h"
#include "trie/triekey.h"
#include "trie/trielog.h"

#include <cstring>

namespace {

// The fields behind the type byte all start at odd positions, so they go through the byte-order
// helpers and not through a cast pointer.
constexpr int32_t kOffType = 0;
constexpr int32_t kOffId = 1;
constexpr int32_t kOffCursor = 5;
constexpr int32_t kOffCount = 7;
constexpr int32_t kOffLow = 9;
constexpr int32_t kOffFree = 11;
constexpr int32_t kOffLimit = 13;
constexpr int32_t kOffNext = 15;
constexpr int32_t kOffPrev = 19;

inline int32_t entrySize(int32_t keyLength) { return keyLength + kLeafEntryHeader; }

} // namespace

void TrieLeafNode::initEmpty(uint8_t *page, uint32_t id)
{
    std::memset(page, 0, kTriePageSize);
    const uint8_t *end = page + kTriePageSize;
    page[kOffType] = kTrieLeafType;
    putU32(page + kOffId, end, id);
    // With no entries the low offset is one past the data area, so the first entry placed ends
    // exactly at the page's end.
    putI16(page + kOffLow, end, static_cast<int16_t>(kLeafDataSize));
    putI16(page + kOffFree, end, static_cast<int16_t>(kLeafDataSize));
}

uint32_t TrieLeafNode::id() const { return getU32(page_ + kOffId, page_ + kTriePageSize); }
int32_t TrieLeafNode::cursor() const { return getI16(page_ + kOffCursor, page_ + kTriePageSize); }
int32_t TrieLeafNode::keyCount() const { return getI16(page_ + kOffCount, page_ + kTriePageSize); }
int32_t TrieLeafNode::lowOffset() const { return getI16(page_ + kOffLow, page_ + kTriePageSize); }
int32_t TrieLeafNode::freeBytes() const { return getI16(page_ + kOffFree, page_ + kTriePageSize); }
uint32_t TrieLeafNode::next() const { return getU32(page_ + kOffNext, page_ + kTriePageSize); }
uint32_t TrieLeafNode::prev() const { return getU32(page_ + kOffPrev, page_ + kTriePageSize); }

void TrieLeafNode::setCursor(int32_t slot)
{
    putI16(page_ + kOffCursor, page_ + kTriePageSize, static_cast<int16_t>(slot));
}
void TrieLeafNode::setNext(uint32_t id) { putU32(page_ + kOffNext, page_ + kTriePageSize, id); }
void TrieLeafNode::setPrev(uint32_t id) { putU32(page_ + kOffPrev, page_ + kTriePageSize, id); }
void TrieLeafNode::setCount(int32_t count)
{
    putI16(page_ + kOffCount, page_ + kTriePageSize, static_cast<int16_t>(count));
}
void TrieLeafNode::setLow(int32_t low)
{
    putI16(page_ + kOffLow, page_ + kTriePageSize, static_cast<int16_t>(low));
}
// Has to run after the count or the low offset changes, as it derives the gap from both. One
// 5-byte key and no limit entry: the entry takes 19 bytes, low is 4054 and free is 4052.
void TrieLeafNode::updateFree()
{
    putI16(page_ + kOffFree, page_ + kTriePageSize,
           static_cast<int16_t>(lowOffset() - 2 * keyCount()));
}

// Touches neither the slots nor the count and free bytes: the caller still has to record the
// returned offset and call updateFree.
int32_t TrieLeafNode::placeEntry(const uint8_t *key, int32_t length, const uint8_t *values)
{
    const int32_t low = lowOffset() - entrySize(length);
    uint8_t *entry = data() + low;
    putI16(entry, data() + kLeafDataSize, static_cast<int16_t>(length));
    std::memcpy(entry + 2, values, kTrieValueSize);
    std::memcpy(entry + kLeafEntryHeader, key, static_cast<size_t>(length));
    setLow(low);
    return low;
}

bool TrieLeafNode::entryAt(int32_t offset, KeyInfo &info) const
{
    // Makes sure the length field can be read at all; the next check makes sure the key it
    // announces ends inside the data area. The highest offset accepted, 4059, leaves room for an
    // empty key only.
    if (offset < 0 || offset > kLeafDataSize - kLeafEntryHeader)
        return false;
    const uint8_t *dataEnd = data() + kLeafDataSize;
    const int32_t length = getI16(data() + offset, dataEnd);
    if (length < 0 || length > kTrieKeyBufferSize || offset + entrySize(length) > kLeafDataSize)
        return false;
    info.offset = offset;
    info.length = length;
    info.values = data() + offset + 2;
    info.key = data() + offset + kLeafEntryHeader;
    return true;
}

bool TrieLeafNode::getKeyInfo(int32_t slot, KeyInfo &info) const
{
    // The count comes from the page and may be damaged, so the slot is also held to the fixed
    // maximum, which keeps the slot read inside the data area.
    if (slot < 0 || slot > kLeafMaxSlot || slot >= keyCount()) {
        trieShowError("ERROR getKeyInfo: invalid index %d", static_cast<int>(slot));
        return false;
    }
    const int32_t offset = getI16(data() + 2 * slot, data() + kLeafDataSize);
    if (!entryAt(offset, info)) {
        trieShowError("ERROR getKeyInfo: invalid index %d --> %d", static_cast<int>(slot),
                      static_cast<int>(offset));
        return false;
    }
    return true;
}

bool TrieLeafNode::getLimit(KeyInfo &info) const
{
    return entryAt(getI16(page_ + kOffLimit, page_ + kTriePageSize), info);
}

bool TrieLeafNode::holds(const uint8_t *key, int32_t length) const
{
    KeyInfo first;
    KeyInfo limit;
    if (keyCount() < 1 || !getKeyInfo(0, first) || !getLimit(limit))
        return false;
    return trieCompareKeys(first.key, first.length, key, length) <= 0 &&
           trieCompareKeys(key, length, limit.key, limit.length) < 0;
}

int TrieLeafNode::findGTE(const uint8_t *key, int32_t length)
{
    const int32_t count = keyCount();
    // An empty leaf is reported here too, which is why insert sets the cursor itself when there
    // are no keys.
    if (count - 1 < 0 || count - 1 > kLeafMaxSlot) {
        trieShowError("ERROR TrieLeafNode::findGTE -- bad keyCount %d", static_cast<int>(count));
        return -1;
    }
    int32_t low = 0;
    int32_t high = count;  // first slot known to be greater
    const uint8_t *area = data();
    // Slots below low hold smaller keys, slots from high on greater ones, and the two meet at the
    // insertion point. With three slots and a key between slots 1 and 2, middle 1 moves low to 2,
    // middle 2 moves high to 2, and the cursor becomes 2.
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        // Each probe reads its entry in place, checked as getKeyInfo checks
        // it (the slot is always one of the page's); a bad one is reported
        // by getKeyInfo itself.
        const int32_t offset = static_cast<int16_t>(area[2 * middle] | (area[2 * middle + 1] << 8));
        // A bad offset turns into length -1, so nothing is read through it and the next test
        // catches both kinds of damage.
        const int32_t probeLength = offset >= 0 && offset <= kLeafDataSize - kLeafEntryHeader
                                        ? static_cast<int16_t>(area[offset] | (area[offset + 1] << 8))
                                        : -1;
        if (probeLength < 0 || probeLength > kTrieKeyBufferSize || offset + entrySize(probeLength) > kLeafDataSize) {
            KeyInfo probe;
            getKeyInfo(middle, probe);
            return -1;
        }
        const int order = trieCompareKeys(key, length, area + offset + kLeafEntryHeader, probeLength);
        if (order == 0) {
            setCursor(middle);
            return 0;
        }
        if (order > 0)
            low = middle + 1;
        else
            high = middle;
    }
    setCursor(low);
    return -1;
}

int TrieLeafNode::insert(const uint8_t *key, int32_t length, const uint8_t *values, uint8_t *previous)
{
    if (length < 0 || length > kTrieKeyBufferSize) {
        trieShowError("ERROR Invalid key in TrieLeafNode");
        return kLeafBadKey;
    }
    const int32_t count = keyCount();
    if (count > 0) {
        if (findGTE(key, length) == 0) {
            KeyInfo entry;
            if (!getKeyInfo(cursor(), entry))
                return kLeafBadKey;
            // The old area is saved before it is overwritten, so previous and values must be
            // different buffers: a shared one would put the old values back. The size of a value
            // area is fixed, so no entry moves and the header fields stay valid.
            std::memcpy(previous, entry.values, kTrieValueSize);
            std::memcpy(entry.values, values, kTrieValueSize);
            return kLeafReplaced;
        }
    } else {
        setCursor(0);
    }
    const int32_t size = entrySize(length);
    // A new entry also costs a 2-byte slot: a 10-byte key needs 24 + 2 = 26 free bytes.
    if (freeBytes() < size + 2)
        return kLeafNoRoom;
    const int32_t slot = cursor();
    // The constant is the highest slot number, not a count, hence the + 1. A cursor equal to count
    // is valid and adds the key at the end.
    if (slot < 0 || slot > count || count + 1 > kLeafMaxSlot + 1)
        return kLeafNoRoom;
    const int32_t low = placeEntry(key, length, values);
    // Only slots move, the entries stay where they are. The ranges overlap, which needs memmove:
    // inserting at slot 1 of 3 shifts 4 bytes from offset 2 to offset 4.
    std::memmove(data() + 2 * (slot + 1), data() + 2 * slot, static_cast<size_t>(2 * (count - slot)));
    putI16(data() + 2 * slot, data() + kLeafDataSize, static_cast<int16_t>(low));
    setCount(count + 1);
    updateFree();
    std::memset(previous, 0, kTrieValueSize);
    return kLeafAdded;
}

// Compares nothing, so the caller has to supply the keys in ascending order.
bool TrieLeafNode::appendEntry(const uint8_t *key, int32_t length, const uint8_t *values)
{
    const int32_t count = keyCount();
    const int32_t size = entrySize(length);
    if (length < 0 || length > kTrieKeyBufferSize || count > kLeafMaxSlot ||
        lowOffset() - size < 2 * (count + 1))
        return false;
    const int32_t low = placeEntry(key, length, values);
    putI16(data() + 2 * count, data() + kLeafDataSize, static_cast<int16_t>(low));
    setCount(count + 1);
    updateFree();
    return true;
}

// The limit entry takes data space but no slot and is found through its header field alone. A
// second call would leave the earlier limit entry behind as lost space.
bool TrieLeafNode::setLimit(const uint8_t *key, int32_t length, const uint8_t *values)
{
    const int32_t size = entrySize(length);
    if (length < 0 || length > kTrieKeyBufferSize || lowOffset() - size < 2 * keyCount())
        return false;
    const int32_t low = placeEntry(key, length, values);
    putI16(page_ + kOffLimit, page_ + kTriePageSize, static_cast<int16_t>(low));
    updateFree();
    return true;
}

bool TrieLeafNode::split(const uint8_t *source, uint8_t *left, uint8_t *right, int32_t percent,
                         uint32_t rightId)
{
    TrieLeafNode from(const_cast<uint8_t *>(source));
    TrieLeafNode l(left);
    TrieLeafNode r(right);
    const int32_t count = from.keyCount();
    const uint32_t leftId = from.id();

    // The split point: the entries that fit into the budget, plus the one
    // that crosses it. Computed in 64 bits so no percentage can wrap.
    int32_t i = 0;
    // At 50 percent the budget is 2036. Entries with 100-byte keys cost 116 each: 17 of them leave
    // 64, the 18th makes the budget negative, and i ends at 18.
    int64_t budget = static_cast<int64_t>(percent) * kLeafDataSize / 100;
    while (i < count && budget >= 0) {
        KeyInfo entry;
        if (!from.getKeyInfo(i, entry))
            break;
        budget -= entrySize(entry.length) + 2;
        ++i;
    }
    if (i >= count) {
        trieShowError("ERROR TrieLeaf::split -- bad split point %d.  Ct = %d", static_cast<int>(i),
                      static_cast<int>(count));
        i = count / 2;
    }
    // Neither half may be left empty: an empty leaf holds no range.
    if (i < 1)
        i = count / 2 > 0 ? count / 2 : 1;

    // Both halves are wiped before any entry is copied, so source must be a page of its own and
    // not one of the two.
    initEmpty(left, leftId);
    initEmpty(right, rightId);
    l.setPrev(from.prev());
    l.setNext(rightId);
    r.setPrev(leftId);
    r.setNext(from.next());

    KeyInfo limit;
    KeyInfo boundary;
    // Slot i becomes the first key of the right half, so it has to exist; a source with fewer than
    // two keys cannot supply one.
    if (count < 2 || !from.getLimit(limit) || !from.getKeyInfo(i, boundary)) {
        trieShowError("ERROR TrieLeaf::split -- invalid bounds");
        return false;
    }
    r.setLimit(limit.key, limit.length, limit.values);
    // The boundary entry is stored twice, here as left's limit and in the loop below as right's
    // slot 0, so the two ranges meet without a gap.
    l.setLimit(boundary.key, boundary.length, boundary.values);
    for (int32_t slot = 0; slot < count; ++slot) {
        KeyInfo entry;
        if (!from.getKeyInfo(slot, entry))
            return false;
        TrieLeafNode &half = slot < i ? l : r;
        // Entries are repacked in key order, and source bytes that no slot or limit refers to are
        // left behind.
        if (!half.appendEntry(entry.key, entry.length, entry.values))
            return false;
    }
    l.setCursor(0);
    r.setCursor(0);
    return true;
}

bool TrieLeafNode::isSound(const uint8_t *page)
{
    // The view takes a writable page, but only its reading methods are used here.
    TrieLeafNode leaf(const_cast<uint8_t *>(page));
    if (page[kOffType] != kTrieLeafType)
        return false;
    const int32_t count = leaf.keyCount();
    const int32_t low = leaf.lowOffset();
    // The slot array must end at or below the low mark. These bounds also keep the slot reads in
    // the loop inside the page.
    if (count < 1 || count > kLeafMaxSlot + 1 || low < 2 * count || low > kLeafDataSize ||
        leaf.freeBytes() != low - 2 * count)
        return false;
    KeyInfo limit;
    // New entries are written just below the low mark, so a limit entry lying there could be
    // overwritten by a later insert; the loop holds the slot entries to the same rule.
    if (!leaf.getLimit(limit) || limit.offset < low || limit.length < 1 ||
        trieHasZeroByte(limit.key, limit.length))
        return false;
    // Every page read from the file passes here: one pass over the slots,
    // each entry's fields read once, its key compared in line with the one
    // before.
    const uint8_t *data = leaf.data();
    const uint8_t *before = nullptr;
    int32_t beforeLength = 0;
    for (int32_t slot = 0; slot < count; ++slot) {
        const int32_t offset = static_cast<int16_t>(data[2 * slot] | (data[2 * slot + 1] << 8));
        if (offset < low || offset > kLeafDataSize - kLeafEntryHeader)
            return false;
        const int32_t length = static_cast<int16_t>(data[offset] | (data[offset + 1] << 8));
        if (length < 1 || length > kTrieMaxKeyLength || offset + entrySize(length) > kLeafDataSize)
            return false;
        const uint8_t *key = data + offset + kLeafEntryHeader;
        if (trieHasZeroByte(key, length) ||
            (before != nullptr && trieCompareKeys(before, beforeLength, key, length) >= 0))
            return false;
        before = key;
        beforeLength = length;
    }
    // The count is at least 1, so before is set. The keys ascend, so testing the last one against
    // the limit covers them all.
    return trieCompareKeys(before, beforeLength, limit.key, limit.length) < 0;
}

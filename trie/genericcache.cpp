/*
 * Keeps a fixed number of equal-sized records in memory under nonzero ids, fetching missing ones
 * through load() and writing changed ones back through flush(). get() and put() both go through
 * obtainSlot(), which reuses the slot already holding the id, then a free slot, then the least
 * recently used unlocked one. Hash chains find a slot by id, while the ring lru_ orders the
 * unlocked slots from oldest to newest. Callers hold plain record pointers, which slotOf() maps
 * back to slots. Such a pointer keeps its record only until the slot is reused, so lock() it
 * before further get() or put() calls.
 */
#include "trie/genericcache.h"

#include "trie/trielog.h"

#include <cstring>

namespace {

constexpr uint8_t kSlotMark = '*';
constexpr int32_t kSlotOverhead = 25;  // per slot: table entry and marker bytes

// An out-of-range count becomes 0, and the constructor then allocates no slot memory.
int32_t validSlotCount(int32_t slotCount)
{
    return slotCount > 0 && slotCount <= GenericCache::kMaxSlots ? slotCount : 0;
}

} // namespace

GenericCache::GenericCache(int32_t recordSize, int32_t slotCount)
    : recordSize_(recordSize > 0 ? recordSize : 0), slotCount_(validSlotCount(slotCount)),
      lru_(validSlotCount(slotCount) + 3)
{
    if (recordSize_ > 0 && slotCount_ > 0) {
        // Computed in 64 bits so that a large request is refused instead of wrapping. Records of
        // 2048 bytes in 10 slots need (2048 + 25) x 10 + 2 = 20732 bytes.
        const int64_t size = (static_cast<int64_t>(recordSize_) + kSlotOverhead) * slotCount_ + 2;
        if (size <= INT32_MAX)
            memory_.allocate(static_cast<int32_t>(size), "trie\\GENCACHE", __LINE__);
    }
    buildSlots();
}

// Writes nothing back, so flushAll() has to come first if modified records are to be kept.
GenericCache::~GenericCache() = default;

int GenericCache::buildSlots()
{
    slotsMade_ = 0;
    freeHead_ = -1;
    lockedCount_ = 0;
    slots_ = nullptr;
    // Filling with 0xFF bytes makes each int8_t bucket head -1, the end mark of a chain.
    std::memset(buckets_, -1, sizeof buckets_);
    while (lru_.removeHead() != -1) {
    }
    if (!memory_.isAllocated())
        return -1;
    memory_.reset();
    static_assert(sizeof(Slot) + 2 <= kSlotOverhead, "slot overhead");
    slots_ = static_cast<Slot *>(memory_.allocZeroed(static_cast<int32_t>(sizeof(Slot)) * slotCount_));
    if (slots_ == nullptr)
        return -1;
    for (int32_t i = 0; i < slotCount_; ++i) {
        uint8_t *buffer = static_cast<uint8_t *>(memory_.allocZeroed(recordSize_ + 2));
        if (buffer == nullptr)
            return -1;
        buffer[0] = static_cast<uint8_t>(i);
        buffer[1] = kSlotMark;
        // Each new slot goes in front of the free list, so three slots are handed out as 2, 1, 0.
        slots_[i] = Slot{0, 0, 0, static_cast<int8_t>(freeHead_), -1, buffer};
        freeHead_ = i;
        ++slotsMade_;
    }
    return 0;
}

int32_t GenericCache::slotOf(const uint8_t *record) const
{
    if (record == nullptr || slots_ == nullptr)
        return -1;
    // Only an address inside the slot memory has marker bytes to read.
    const uintptr_t address = reinterpret_cast<uintptr_t>(record);
    const uintptr_t base = reinterpret_cast<uintptr_t>(memory_.base());
    if (address < base + 2 || address >= base + static_cast<uintptr_t>(memory_.getSize()))
        return -1;
    // The two bytes before a record name its slot.
    if (record[-1] != kSlotMark)
        return -1;
    const int32_t slot = record[-2];
    // Record data may contain the mark byte by chance, so the address must also match the start of
    // that slot's record.
    if (slot >= slotsMade_ || slots_[slot].buffer + 2 != record)
        return -1;
    return slot;
}

int32_t GenericCache::findSlot(uint32_t id) const
{
    // Id 0 marks an empty slot, which is in no chain.
    if (id == 0)
        return -1;
    for (int32_t i = buckets_[bucketOf(id)]; i >= 0; i = slots_[i].nextSameHash)
        if (slots_[i].id == id)
            return i;
    return -1;
}

void GenericCache::link(int32_t slot)
{
    int8_t &head = buckets_[bucketOf(slots_[slot].id)];
    slots_[slot].nextSameHash = head;
    head = static_cast<int8_t>(slot);
}

// Finds the chain by the slot's current id, so it must run before that id is changed. Walking the
// address of each link treats the bucket head and a later link alike.
void GenericCache::unlink(int32_t slot)
{
    int8_t *at = &buckets_[bucketOf(slots_[slot].id)];
    while (*at >= 0 && *at != slot)
        at = &slots_[*at].nextSameHash;
    if (*at == slot)
        *at = slots_[slot].nextSameHash;
    slots_[slot].nextSameHash = -1;
}

uint32_t GenericCache::idOf(const uint8_t *record) const
{
    const int32_t slot = slotOf(record);
    return slot < 0 ? 0 : slots_[slot].id;
}

void GenericCache::writeSlot(Slot &slot)
{
    if (flush(slot.id, slot.buffer + 2) != 0)
        writeFailed_ = true;
    slot.modified = 0;
}

int32_t GenericCache::obtainSlot(uint32_t id, bool zero)
{
    int32_t slot = findSlot(id);
    if (slot >= 0) {
        // Taken out here because the common end of the method appends it again as the newest. A
        // locked slot is not in the ring.
        if (slots_[slot].lockCount == 0)
            lru_.remove(slot);
    } else if (freeHead_ >= 0) {
        slot = freeHead_;
        freeHead_ = slots_[slot].nextFree;
    } else {
        // Locked slots are outside the ring and so cannot be evicted; when every slot is locked,
        // this fails.
        slot = lru_.removeHead();
        if (slot < 0 || slot >= slotsMade_) {
            trieShowError("ERROR GenericCache: out of space");
            return -1;
        }
        // The old record must be written while the slot still has its old id and content, since
        // flush() gets both.
        if (slots_[slot].modified)
            writeSlot(slots_[slot]);
    }
    Slot &s = slots_[slot];
    if (s.id != id) {
        if (s.id != 0)
            unlink(slot);
        s.id = id;
        link(slot);
    }
    s.modified = 0;
    s.nextFree = -1;
    s.buffer[0] = static_cast<uint8_t>(slot);
    s.buffer[1] = kSlotMark;
    if (zero)
        std::memset(s.buffer + 2, 0, static_cast<size_t>(recordSize_));
    if (s.lockCount == 0)
        lru_.pushTail(slot);
    return slot;
}

uint8_t *GenericCache::get(uint32_t id)
{
    if (id == 0 || !isComplete())
        return nullptr;
    int32_t slot = findSlot(id);
    if (slot >= 0) {
        if (slots_[slot].lockCount == 0)
            makeMostRecent(slot);
        return slots_[slot].buffer + 2;
    }
    // Clearing the record is skipped when load() fills it completely anyway.
    slot = obtainSlot(id, !loadFillsRecord());
    if (slot < 0)
        return nullptr;
    uint8_t *record = slots_[slot].buffer + 2;
    ++loads_;
    load(id, record);
    slots_[slot].modified = 0;
    return record;
}

// Stores a record without calling load(). It is left unmodified, so the caller must use
// setModified() to have it written back. With a null source, nothing is copied.
uint8_t *GenericCache::put(const uint8_t *source, uint32_t id, int32_t length)
{
    if (id == 0 || !isComplete())
        return nullptr;
    const int32_t slot = obtainSlot(id);
    if (slot < 0)
        return nullptr;
    uint8_t *record = slots_[slot].buffer + 2;
    // A length of 0 or less, or beyond the record, means the whole record, and source must then
    // hold that many bytes. With 512-byte records, 100 copies 100, while 0 and 600 copy 512.
    const int32_t n = length <= 0 || length > recordSize_ ? recordSize_ : length;
    if (source != nullptr)
        std::memcpy(record, source, static_cast<size_t>(n));
    return record;
}

void GenericCache::setModified(uint8_t *record, bool modified)
{
    const int32_t slot = slotOf(record);
    if (slot < 0) {
        trieShowError("ERROR GenericCache: bad item");
        return;
    }
    slots_[slot].modified = modified ? 1 : 0;
    touch(record);
}

void GenericCache::touch(uint8_t *record)
{
    const int32_t slot = slotOf(record);
    // Locked and empty slots are not in the ring, so they have no place to move.
    if (slot < 0 || slots_[slot].lockCount != 0 || slots_[slot].id == 0)
        return;
    makeMostRecent(slot);
}

// The same page is used again and again (the root, the current leaf): when
// it already is the newest, the ring is left alone.
void GenericCache::makeMostRecent(int32_t slot)
{
    if (lru_.isEmpty() || lru_.tailValue() != slot)
        lru_.moveToTail(slot);
}

// Locks nest: two calls need two unlock() calls before the slot can be evicted.
void GenericCache::lock(uint8_t *record)
{
    const int32_t slot = slotOf(record);
    if (slot < 0 || slots_[slot].id == 0) {
        trieShowError("ERROR GenericCache: bad item");
        return;
    }
    Slot &s = slots_[slot];
    if (s.lockCount == INT8_MAX)
        return;
    if (s.lockCount == 0) {
        ++lockedCount_;
        if (lockedCount_ > peakLocked_)
            peakLocked_ = lockedCount_;
        // A page is mostly locked right after it was fetched, as the newest.
        if (!lru_.isEmpty() && lru_.tailValue() == slot)
            lru_.removeTail();
        else
            lru_.remove(slot);
    }
    ++s.lockCount;
}

void GenericCache::unlock(uint8_t *record)
{
    const int32_t slot = slotOf(record);
    if (slot < 0) {
        trieShowError("ERROR GenericCache: bad item");
        return;
    }
    Slot &s = slots_[slot];
    // An unlock without a lock must stop here, or the slot would enter the ring a second time.
    if (s.lockCount <= 0) {
        s.lockCount = 0;
        return;
    }
    if (--s.lockCount == 0) {
        --lockedCount_;
        lru_.pushTail(slot);
    }
}

// Detects a pointer whose slot has since been given to another id.
int GenericCache::verify(const uint8_t *record, uint32_t id)
{
    const int32_t slot = slotOf(record);
    if (slot < 0) {
        trieShowError("ERROR GenericCache::verify(id = %ld) failed\n", static_cast<long>(id));
        return -1;
    }
    if (slots_[slot].id != id) {
        trieShowError("ERROR GenericCache::verify(id = %ld) failed (id = %ld)\n", static_cast<long>(id),
                      static_cast<long>(slots_[slot].id));
        return -1;
    }
    return 0;
}

// Locked records are written too, and records stay cached with their locks and ring order
// unchanged.
void GenericCache::flushAll()
{
    for (int32_t i = 0; i < slotsMade_; ++i)
        if (slots_[i].id != 0 && slots_[i].modified)
            writeSlot(slots_[i]);
}

// GenericCache: a write-back cache of a fixed number of fixed-size records
// (pages), each named by a nonzero 32-bit id, over a store that a derived
// class supplies through flush (write one record) and load (read one). A
// record marked modified reaches the store only when its slot is reused or
// at flushAll. Locked records stay in memory while a caller holds their
// address; among the unlocked ones the least recently used is reused
// first. TrieCache (the trie key file's page cache) derives from it.
//
// All slot memory is one block taken at construction; no operation
// allocates. A record address stays valid while the record is locked, or
// otherwise until the next get or put. One thread at a time.
#ifndef TRIE_GENERICCACHE_H
#define TRIE_GENERICCACHE_H

#include "objects/containers/memblock.h"
#include "objects/containers/ring.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class GenericCache : public SafeObject {
public:
    static constexpr int32_t kMaxSlots = 127;  // slot numbers fit a signed byte

    // recordSize bytes per record, slotCount slots (at most 127). When the
    // memory cannot be had the cache is not complete and yields no record.
    GenericCache(int32_t recordSize, int32_t slotCount);
    // Forgets every record; nothing is written.
    virtual ~GenericCache();
    GenericCache(const GenericCache &) = delete;
    GenericCache &operator=(const GenericCache &) = delete;

    // Empties the cache, discarding every record, modified or not (owners
    // flush first). -1 when the memory block is missing.
    int buildSlots();
    bool isComplete() const { return slotsMade_ == slotCount_ && slotCount_ > 0; }

    // The record with that id: from a slot, or read into a free or reused
    // slot. Null (reported) when every slot is locked, for id 0, or when
    // the cache is not complete.
    uint8_t *get(uint32_t id);
    // A slot for the id (the one holding it, else a free or reused one)
    // filled with `length` bytes of source (0: the record size), the rest
    // zero. Not marked modified. Null as for get.
    uint8_t *put(const uint8_t *source, uint32_t id, int32_t length);

    // REQUIRES for the record operations: an address from get or put that
    // is still valid. A foreign address is reported and ignored.
    void setModified(uint8_t *record, bool modified);
    void touch(uint8_t *record);   // most recently used
    void lock(uint8_t *record);
    void unlock(uint8_t *record);  // an unlocked record stays at count 0
    // 0 when the record's slot holds the id, else -1 (reported).
    int verify(const uint8_t *record, uint32_t id);

    // Writes every modified record and clears its flag.
    void flushAll();

    int32_t recordSize() const { return recordSize_; }
    int32_t slotCount() const { return slotCount_; }
    int32_t lockedCount() const { return lockedCount_; }
    // The most slots locked at one time since the cache was built.
    int32_t peakLocked() const { return peakLocked_; }
    // True once a flush to the store has failed; stays set until
    // clearWriteFailed, so an owner can never miss a lost record.
    bool writeFailed() const { return writeFailed_; }
    void clearWriteFailed() { writeFailed_ = false; }
    // Records read from the store since the cache was made.
    int64_t loadCount() const { return loads_; }
    // The id held by the slot of a record, 0 for a foreign address.
    uint32_t idOf(const uint8_t *record) const;

protected:
    // Writes a record to the store: 0, or -1 when it could not be written.
    virtual int flush(uint32_t id, const uint8_t *record) = 0;
    // Reads a record from the store into its slot, zeroed beforehand
    // unless loadFillsRecord.
    virtual void load(uint32_t id, uint8_t *record) = 0;
    // True when load writes every byte of the record whatever it finds, so
    // the slot need not be zeroed for it first (every page read is spared
    // a clear of its whole size).
    virtual bool loadFillsRecord() const { return false; }

private:
    struct Slot {
        uint32_t id;       // 0: free
        int8_t lockCount;
        uint8_t modified;
        int8_t nextFree;   // next slot on the free list, -1 at its end
        int8_t nextSameHash;  // next slot in the id's bucket, -1 at its end
        uint8_t *buffer;   // slot number, '*', then the record
    };
    // Every get looks its id up: the slots holding a record are chained
    // in buckets by id, so a lookup reads one chain instead of every slot.
    static constexpr int32_t kBuckets = 128;
    static int32_t bucketOf(uint32_t id) { return static_cast<int32_t>((id * 0x9E3779B1u) >> 25); }
    void unlink(int32_t slot);
    void link(int32_t slot);

    int32_t slotOf(const uint8_t *record) const;
    int32_t findSlot(uint32_t id) const;
    // `zero`: clear the record (else its bytes are left for load to fill).
    int32_t obtainSlot(uint32_t id, bool zero = true);
    void writeSlot(Slot &slot);
    void makeMostRecent(int32_t slot);

    MemBlock memory_;
    int32_t recordSize_;
    int32_t slotCount_;
    int32_t slotsMade_ = 0;
    int32_t freeHead_ = -1;
    int32_t lockedCount_ = 0;
    int32_t peakLocked_ = 0;
    bool writeFailed_ = false;
    int64_t loads_ = 0;
    Slot *slots_ = nullptr;
    int8_t buckets_[kBuckets];  // first slot of each bucket, -1 for none
    Ring lru_;  // unlocked slots holding a record, least recently used first
};

#endif

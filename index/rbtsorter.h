// RBT_Sorter: the in-memory sort of the word sorter. Word occurrences
// (word, document id, position) are kept in a red-black tree of words that
// lives, with every record, inside the sorter's fixed memory pool; flush
// writes them as one sorted run (track) to the merge file.
//
// Pool records (references are 32-bit: block number + 1 in the high half,
// offset in the block in the low half, 0 for none; fields unaligned):
//   word entry      4 newest document record, 2 length (signed), the
//                   word's bytes, a NUL; the tree holds the text's address
//   document record 4 document id, 4 newest position record, 4 next (older)
//                   document record
//   position record 4 position, 4 next (smaller) position record
// A run holds each word once; its documents run from the highest id down,
// each document's positions from the highest down, none twice.
//
// In front of the tree a direct-mapped table of 4,096 word-entry
// references (16 KB of the pool) finds most repeated words without a walk
// down the tree.
#ifndef INDEX_RBTSORTER_H
#define INDEX_RBTSORTER_H

#include "objects/containers/hugebuffer.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class MergeFile;
class RBTree;

class RBT_Sorter : public SafeObject {
public:
    static constexpr int32_t kMinFreeBytes = 100;
    static constexpr int32_t kMaxNodeArea = 64000;
    static constexpr int32_t kMaxBlocks = 32;
    static constexpr int32_t kMaxWordLength = 512;
    static constexpr int32_t kCacheSlots = 4096;

    // addWord results
    static constexpr int kRecorded = 0;
    static constexpr int kNoRoom = 1;     // nothing recorded: write the run and try again
    static constexpr int kRefused = -1;   // bad arguments, or no tree

    RBT_Sorter();
    virtual ~RBT_Sorter();   // release()
    RBT_Sorter(const RBT_Sorter &) = delete;
    RBT_Sorter &operator=(const RBT_Sorter &) = delete;

    // Sets up the tree inside the pool (which must outlive the sorter's use
    // of it). 0, or -1 when fewer than 100 bytes are free or the pool has
    // more than 32 blocks.
    int init(HugeBuffer &pool);

    // Records one occurrence. The word ends at its first NUL byte or after
    // `length` bytes (all of which must be readable, a NUL among them or
    // not); it may be empty (recorded, never written). A second
    // occurrence at or below a position already recorded for the same
    // document is dropped (still kRecorded). Documents must come in rising
    // id order; an id below the newest one of the word is refused, as are
    // ids and positions below 1 and words longer than 512 bytes. Sets full
    // when the pool or the tree has filled.
    int addWord(const char *word, int16_t length, int32_t docId, int32_t position);

    // Writes every non-empty word as one track, then reset(). Nothing at
    // all when the run holds no word. 0, or -1 when the merge file
    // refused a write.
    virtual int flush(MergeFile &mergeFile);

    // Gives up the tree and empties the pool; full and not good until init.
    void release();
    // Empties the pool and sets up a fresh tree in it.
    void reset();

    int32_t isFull() const { return full_; }
    int32_t isGood() const { return good_; }
    int32_t wordCount() const { return wordCount_; }
    bool hasTree() const { return tree_ != nullptr; }

private:
    struct FlushContext;
    static void writeWord(const char *text, void *context);

    uint32_t refOf(const char *p);
    // The reference of the pool's newest piece.
    uint32_t newRef(const char *p) const
    {
        const int32_t block = pool_->currentBlock();
        return (static_cast<uint32_t>(block + 1) << 16) | static_cast<uint32_t>(p - blockBase_[block]);
    }
    int addToEntry(char *entry, int32_t docId, int32_t position);
    char *at(uint32_t ref) const { return blockBase_[(ref >> 16) - 1] + (ref & 0xFFFF); }

    int32_t full_ = 0;
    int32_t good_ = 0;
    RBTree *tree_ = nullptr;      // placed inside the pool
    int32_t wordCount_ = 0;       // distinct words of the run
    HugeBuffer *pool_ = nullptr;

    uint32_t *cache_ = nullptr;   // kCacheSlots word-entry references, in the pool
    char *blockBase_[kMaxBlocks] = {};
    int32_t blockSize_[kMaxBlocks] = {};
    int32_t blockCount_ = 0;
    int32_t lastBlock_ = 0;       // block of the most recent piece
};

#endif

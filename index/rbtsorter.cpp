/*
 * Collects words with their documents and positions in a pool until a flush writes them to a merge
 * file as one track. The cache and the tree both lead to a word's entry, which heads a linked list
 * of documents, each heading a list of positions, newest first in both. Links are 32-bit
 * references into the pool's blocks, with 0 ending a list. init must succeed before words are
 * taken, and a flush ends by emptying the pool and setting everything up again, so no pointer or
 * reference outlives it.
 */
#include "index/rbtsorter.h"

#include "index/mergefile.h"
#include "objects/containers/hugebuffer.h"
#include "objects/containers/rbtree.h"

#include <cstring>
#include <new>

namespace {

constexpr int32_t kEntryHead = 6;      // newest document, length
// Document id, reference of its newest position, reference of the next older document, 4 bytes
// each. A position record holds the position and the reference of the next lower one.
constexpr int32_t kDocRecord = 12;
constexpr int32_t kPosRecord = 8;

// Records follow texts of any length without padding, so fields may lie at odd addresses and are
// copied rather than read through a cast pointer.
inline uint32_t get32(const char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void set32(char *p, uint32_t v) { std::memcpy(p, &v, 4); }
// The word's length (up to its first NUL, at most `length` bytes) and its
// slot in the cache, in one pass over the bytes: four at a time while none
// of them is a NUL.
inline int32_t measureWord(const char *word, int32_t length, uint32_t &slot)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(word);
    uint32_t h = 2166136261u;
    int32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint32_t four;
        std::memcpy(&four, p + i, 4);
        // Nonzero exactly when one of the four bytes is 0. The byte loop below then takes the
        // bytes before the NUL, continuing the same hash, so a word gets the same slot however it
        // was split.
        if (((four - 0x01010101u) & ~four & 0x80808080u) != 0)
            break;
        h = (h ^ p[i]) * 16777619u;
        h = (h ^ p[i + 1]) * 16777619u;
        h = (h ^ p[i + 2]) * 16777619u;
        h = (h ^ p[i + 3]) * 16777619u;
    }
    for (; i < length && p[i] != 0; ++i)
        h = (h ^ p[i]) * 16777619u;
    slot = (h ^ (h >> 15)) & (RBT_Sorter::kCacheSlots - 1);
    return i;
}

inline uint64_t load64(const char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// memcmp(a, b, len) == 0 for the short texts of words, both at least len
// bytes long: loads that overlap at the end cover every length without a
// loop over single bytes.
inline bool sameBytes(const char *a, const char *b, int32_t len)
{
    // For 11 bytes the loop compares bytes 0 to 7 and the last load bytes 3 to 10. For exactly 8
    // the loop does not run and the last load covers all.
    if (len >= 8) {
        for (int32_t i = 0; i + 8 < len; i += 8)
            if (load64(a + i) != load64(b + i))
                return false;
        return load64(a + len - 8) == load64(b + len - 8);
    }
    if (len >= 4)
        return get32(a) == get32(b) && get32(a + len - 4) == get32(b + len - 4);
    if (len > 0)
        return a[0] == b[0] && a[len / 2] == b[len / 2] && a[len - 1] == b[len - 1];
    return true;
}

inline int16_t get16(const char *p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

RBT_Sorter::RBT_Sorter() = default;

RBT_Sorter::~RBT_Sorter()
{
    release();
}

// The pool must outlive the sorter, whose destructor resets it. A tree from an earlier init has to
// be released first, as reset does.
int RBT_Sorter::init(HugeBuffer &pool)
{
    pool_ = &pool;
    full_ = 0;
    wordCount_ = 0;
    good_ = 0;
    blockCount_ = pool.blockCount();
    if (blockCount_ > kMaxBlocks || pool.getFree() < kMinFreeBytes) {
        blockCount_ = 0;
        full_ = 1;
        return -1;
    }
    for (int32_t i = 0; i < blockCount_; ++i) {
        const MemBlock *block = pool.block(i);
        blockBase_[i] = block->base();
        blockSize_[i] = block->getSize();
    }
    lastBlock_ = 0;
    cache_ = static_cast<uint32_t *>(pool.alloc(kCacheSlots * 4));
    if (cache_ == nullptr) {
        full_ = 1;
        return -1;
    }
    // A zero slot means empty, which no reference can be mistaken for because block numbers start
    // at 1.
    std::memset(cache_, 0, kCacheSlots * 4);
    int32_t area = pool.getFree() / 5;
    if (area > kMaxNodeArea)
        area = kMaxNodeArea;
    void *nodes = pool.alloc(area);
    if (nodes != nullptr)
        tree_ = new (pool) RBTree(area, nodes);
    good_ = tree_ != nullptr ? 1 : 0;
    if (!good_)
        full_ = 1;
    return good_ ? 0 : -1;
}

uint32_t RBT_Sorter::refOf(const char *p)
{
    // Pieces are handed out block after block, so the block of the newest
    // piece is the last one's or one of the next.
    if (p < blockBase_[lastBlock_] || p >= blockBase_[lastBlock_] + blockSize_[lastBlock_]) {
        for (int32_t i = 0; i < blockCount_; ++i) {
            if (p >= blockBase_[i] && p < blockBase_[i] + blockSize_[i]) {
                lastBlock_ = i;
                break;
            }
        }
    }
    // Block index 2 and offset 40 give (3 << 16) | 40 = 196648. The offset has only the lower 16
    // bits, so a block may not exceed 65536 bytes.
    return (static_cast<uint32_t>(lastBlock_ + 1) << 16) | static_cast<uint32_t>(p - blockBase_[lastBlock_]);
}

// Inlined into addWord, whose every path ends here but a new word's.
inline int RBT_Sorter::addToEntry(char *entry, int32_t docId, int32_t position)
{
    const uint32_t newestRef = get32(entry);
    char *newest = at(newestRef);
    const int32_t newestId = static_cast<int32_t>(get32(newest));
    if (docId == newestId) {
        const int32_t top = static_cast<int32_t>(get32(at(get32(newest + 4))));
        // Positions must arrive ascending within a document. After 3 and 9, a 5 or a second 9 adds
        // nothing, yet the call still reports the word as recorded.
        if (position > top) {
            char *pos = static_cast<char *>(pool_->alloc(kPosRecord));
            if (pos == nullptr) {
                full_ = 1;
                return kNoRoom;
            }
            set32(pos, static_cast<uint32_t>(position));
            set32(pos + 4, get32(newest + 4));
            set32(newest + 4, newRef(pos));
        }
    } else if (docId > newestId) {
        // Document and first position come as one piece, so a single failure check covers both and
        // no document is ever linked without a position.
        char *doc = static_cast<char *>(pool_->alloc(kDocRecord + kPosRecord));
        if (doc == nullptr) {
            full_ = 1;
            return kNoRoom;
        }
        const uint32_t ref = newRef(doc);
        char *pos = doc + kDocRecord;
        set32(doc, static_cast<uint32_t>(docId));
        set32(doc + 4, ref + kDocRecord);
        set32(doc + 8, newestRef);
        set32(pos, static_cast<uint32_t>(position));
        set32(pos + 4, 0);
        set32(entry, ref);
    } else {
        return kRefused;
    }
    if (pool_->isFull() || tree_->isFull())
        full_ = 1;
    return kRecorded;
}

int RBT_Sorter::addWord(const char *word, int16_t length, int32_t docId, int32_t position)
{
    if (tree_ == nullptr || word == nullptr || length < 0 || length > kMaxWordLength || docId < 1 || position < 1)
        return kRefused;
    uint32_t slot = 0;
    const int32_t len = measureWord(word, length, slot);
    // Different words can share a slot, so length and bytes are checked. On a mismatch the tree
    // decides, and the slot then passes to the newer word.
    if (const uint32_t cached = cache_[slot]) {
        char *entry = at(cached);
        if (get16(entry + 4) == len && sameBytes(entry + kEntryHead, word, len))
            return addToEntry(entry, docId, position);
    }
    const int32_t entrySize = kEntryHead + len + 1;
    // The tree keeps the pointer to the text it is given, so the whole entry is allocated before
    // the lookup. For "cat" the entry takes 6 + 3 + 1 = 10 bytes, the document starts at 10, the
    // position at 22, and the piece is 30 bytes long.
    char *entry = static_cast<char *>(pool_->alloc(entrySize + kDocRecord + kPosRecord));
    if (entry == nullptr) {
        full_ = 1;
        return kNoRoom;
    }
    const int16_t len16 = static_cast<int16_t>(len);
    std::memcpy(entry + 4, &len16, 2);
    char *text = entry + kEntryHead;
    std::memcpy(text, word, static_cast<size_t>(len));
    text[len] = '\0';

    const int32_t before = tree_->nextFree();
    const char *found = tree_->insert(text);
    if (found != nullptr) {
        // The word is already held, so the new piece goes back. This must precede addToEntry,
        // whose own allocation would otherwise be the last one.
        pool_->freeLast();
        char *existing = const_cast<char *>(found) - kEntryHead;
        cache_[slot] = refOf(existing);
        return addToEntry(existing, docId, position);
    }
    if (tree_->nextFree() == before) {
        // The tree had no node left: nothing was recorded.
        pool_->freeLast();
        full_ = 1;
        return kNoRoom;
    }
    const uint32_t ref = newRef(entry);
    char *doc = entry + entrySize;
    char *pos = doc + kDocRecord;
    set32(entry, ref + static_cast<uint32_t>(entrySize));
    set32(doc, static_cast<uint32_t>(docId));
    set32(doc + 4, ref + static_cast<uint32_t>(entrySize + kDocRecord));
    set32(doc + 8, 0);
    set32(pos, static_cast<uint32_t>(position));
    set32(pos + 4, 0);
    cache_[slot] = ref;
    ++wordCount_;
    // The word just added is recorded even when this marks the sorter full.
    if (pool_->isFull() || tree_->isFull())
        full_ = 1;
    return kRecorded;
}

struct RBT_Sorter::FlushContext {
    RBT_Sorter *sorter;
    MergeFile *mergeFile;
    int result;
};

void RBT_Sorter::writeWord(const char *text, void *context)
{
    FlushContext &c = *static_cast<FlushContext *>(context);
    // After the first failure the remaining visits of the walk do nothing.
    if (c.result != 0)
        return;
    const char *entry = text - kEntryHead;
    const int16_t len = get16(entry + 4);
    // addWord accepts an empty word, but it never reaches the track.
    if (len <= 0)
        return;
    MergeFile &out = *c.mergeFile;
    if (out.putWord(text, len) != 0) {
        c.result = -1;
        return;
    }
    for (uint32_t d = get32(entry); d != 0;) {
        const char *doc = c.sorter->at(d);
        if (out.putDoc(static_cast<int32_t>(get32(doc))) != 0) {
            c.result = -1;
            return;
        }
        for (uint32_t p = get32(doc + 4); p != 0;) {
            const char *pos = c.sorter->at(p);
            if (out.putPosition(static_cast<int32_t>(get32(pos))) != 0) {
                c.result = -1;
                return;
            }
            p = get32(pos + 4);
        }
        d = get32(doc + 8);
    }
}

int RBT_Sorter::flush(MergeFile &mergeFile)
{
    if (wordCount_ == 0 || tree_ == nullptr)
        return 0;
    FlushContext context{this, &mergeFile, mergeFile.startTrack()};
    tree_->forEach(&RBT_Sorter::writeWord, &context);
    if (mergeFile.endTrack() != 0)
        context.result = -1;
    // Only after the walk, which reads texts and lists from the pool. The words are dropped even
    // if writing failed.
    reset();
    return context.result;
}

void RBT_Sorter::release()
{
    cache_ = nullptr;
    if (tree_ != nullptr) {
        // The tree's key table lies outside the pool.
        tree_->~RBTree();
        tree_ = nullptr;
    }
    if (pool_ != nullptr)
        pool_->reset();
    good_ = 0;
    full_ = 1;
    wordCount_ = 0;
}

void RBT_Sorter::reset()
{
    release();
    if (pool_ != nullptr)
        init(*pool_);
    wordCount_ = 0;
}

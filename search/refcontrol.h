// RefControl: the document-id readers of one index search and their merge.
// Every word key that matches a term of the request gets one entry with a
// RefReader over its own IOFile on the index's open reference file (4 KiB of
// buffer for the first 16 readers, 512 bytes for further ones);
// a 16-bit max-heap of entry indexes, ordered by the id each reader stands
// on, merges all lists into one stream of document ids, largest first. A
// document that comes up sets the currentDoc of every term whose keys hold
// it; advancing hands each such reader's hit positions to its term (or
// skips them) and moves the reader on.
//
// Bounds: at most maxRefs - 1 readers (maxRefs is readerLimit(), 100 to
// 32767, so entry indexes fit the heap). Filling the last place ends the
// search of the index with message 137. A list that is damaged, or whose ids
// stop falling, ends where it stops being sound, so the merge yields every
// document id at most once.
//
// Belongs to one IndexSearch, on the searcher's thread. The index (TextDB)
// and the term array must outlive it.
#ifndef SEARCH_REFCONTROL_H
#define SEARCH_REFCONTROL_H

#include "objects/memory/safenew.h"
#include "trie/refreader.h"

#include <cstdint>
#include <vector>

class IOFile;
class Searcher;
class SearchNode;
class TextDB;

struct RefTableEntry : public SafeObject {
    RefTableEntry() = default;
    ~RefTableEntry();
    RefTableEntry(const RefTableEntry &) = delete;
    RefTableEntry &operator=(const RefTableEntry &) = delete;

    int32_t termIndex = 0;   // number of the term in the term array
    int32_t refOffset = 0;   // the key's list in the reference file
    int32_t currentId = 0;   // the id the reader stands on; 0 = list exhausted
    IOFile *file = nullptr;  // owned; attached to the index's reference file
    RefReader reader;
};

class RefControl : public SafeObject {
public:
    // Up to maxRefs readers: the table of readers and the heap grow as
    // readers are added; ok tells whether the per-term counts were had.
    // terms holds termCount nodes (not owned).
    RefControl(TextDB *db, SearchNode *const *terms, int32_t termCount, int32_t maxRefs);
    // Deletes every entry with its file buffer, the table, the heap and its
    // storage.
    ~RefControl();
    RefControl(const RefControl &) = delete;
    RefControl &operator=(const RefControl &) = delete;

    // Looks term number i up in the index's word keys and attaches a reader
    // to every key that matches (blank, noise and unknown-field terms attach
    // none; the document markers and the '!' keys of attributes and numbers
    // match only a term that names them, never through a wildcard). The
    // number of readers in use, or -1 when the search of the index must end
    // (message 137 or 209 shown, or the table full).
    int32_t addTerm(SearchNode *node, int32_t i, Searcher *searcher);
    // One more reader, for term i on the list at offset. 0, or -1 after
    // message 209 (no memory) or 137 (no place left).
    int addReader(int32_t i, int32_t offset);

    // Every reader reads its first id; those with one enter the heap.
    void start();
    bool isEmpty() const;
    // The largest id any reader stands on; the terms whose readers stand on
    // it get it as their currentDoc. REQUIRES: !isEmpty().
    int32_t nextDoc();
    // Moves every reader that stands on the current id to its next id; with
    // skip the hits are passed over, else the term unites them into its
    // table.
    void advance(bool skip);
    // The number of hit positions the current id brings, when one reader
    // stands on it; false otherwise. The positions are counted, not read:
    // advance still reads or skips them as it would have.
    bool peekHitCount(int32_t &count);
    // The sum of the hit counts of every reader on the current id, counted
    // without reading the positions; advance still reads or skips them as
    // it would have. The sum is the count of the union only when each term
    // has one reader and no two readers' lists hold the same position
    // (distinctKeys).
    bool countHits(int32_t &count);
    // Whether no term has more than one reader and no two readers read
    // the same list: terms of distinct words, each of a single key (or of
    // none).
    bool distinctKeys() const;
    // Readers enough for passBelowRequired to look at each for every
    // document.
    static constexpr int32_t kMostToPass = 64;
    // Passes every reader over the ids above the highest id that each term
    // marked in required (by term number) still reaches: no document there
    // holds all of them. The positions are skipped; a reader whose list
    // ends leaves the merge as in advance. Nothing happens while a marked
    // term has no reader left. Between advance and nextDoc only.
    void passBelowRequired(const uint8_t *required);

    int32_t count = 0;        // readers in use; -1 once the limit was hit
    int32_t currentId = 0;    // the document id being delivered
    int16_t top = 0;          // entry at the top of the heap
    TextDB *db;
    // Owned, with the entries: capacity() places, grown on demand up to
    // maxRefs; the first count hold readers.
    RefTableEntry **table = nullptr;
    SearchNode *const *terms;
    int32_t termCount;
    int32_t maxRefs;
    int32_t ok = 0;
    int32_t capacity() const { return capacity_; }
    // Whether term i still has a reader in the merge (after start).
    bool termLive(int32_t i) const
    {
        return i >= 0 && i < termCount && liveReaders_ != nullptr && liveReaders_[i] > 0;
    }
    // True once after the last reader of some term ran out (and after
    // start when a term has none): the moment to ask whether the tree can
    // still hold.
    bool takeTermRanOut()
    {
        const bool ranOut = termRanOut_;
        termRanOut_ = false;
        return ranOut;
    }

private:
    // Doubles the table's places (at least 8, at most maxRefs). 0, or -1
    // when no memory was had or the limit is reached.
    int grow();
    int32_t capacity_ = 0;
    // The heap of the readers in the merge, each slot with the id its
    // reader stands on: the larger id above, and, as the engine's k-way
    // merges order their heaps, a reader pushed later above an equal one.
    struct Slot {
        int32_t id;
        uint16_t entry;
    };
    bool heapEmpty() const { return heapCount_ == 0; }
    uint16_t heapTop() const { return slots_[1].entry; }
    int32_t heapTopId() const { return slots_[1].id; }
    void heapPush(uint16_t e);
    uint16_t heapPop();
    Slot *slots_ = nullptr;   // owned; capacity_ + 1 places, slot 1 the top
    int32_t heapCount_ = 0;
    // The entry's next id, 0 when its list ends, is damaged or does not fall.
    int32_t nextIdOf(RefTableEntry &entry);

    uint16_t *pending_ = nullptr;   // owned, capacity_ places; entries taken off the heap at the current id
    int32_t pendingCount_ = 0;
    int32_t *liveReaders_ = nullptr;  // owned; per term, its readers still in the merge
    int32_t *termTop_ = nullptr;      // owned; per term, the highest id of its readers (passBelowRequired)
    // advance: the terms whose table got the positions of further keys,
    // and per term where each key's run begins in its table.
    std::vector<int32_t> uniting_;
    std::vector<std::vector<int32_t>> runStarts_;
    bool termRanOut_ = false;
};

#endif

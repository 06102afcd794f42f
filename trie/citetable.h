// CiteTable: the hit positions of one document (the word numbers at which a
// search term or an indexed word occurs). The index builder collects them
// while it writes its document-id lists, the index search reads them back
// and combines them (union, intersection, common count), and result records
// keep them in packed form.
//
// Positions live in fixed blocks of 511 (CiteRecord, 2048 bytes) so that a
// table grows without moving what it holds; clearing keeps one block.
// Positions are at least 1 (0 marks the end when a table is read). Tables
// written to and read from the index hold them in strictly decreasing order,
// largest first; the set operations, the packed form and verify() rely on
// that order.
//
// Cite block (bit-packed through BitIO, most significant bit first, no
// alignment before or after):
//   width w    5 bits        significant bits of the largest position, >= 1
//   count      w bits        number of positions
//   positions  count x w     in stored order
// An empty table is written as width 1, count 0.
//
// A table belongs to one thread. Scratch tables come from a process-wide
// pool (take and give back hold globalCriticalSection).
#ifndef TRIE_CITETABLE_H
#define TRIE_CITETABLE_H

#include <cstdint>
#include <iosfwd>

#include "h/cachingallocator.h"
#include "h/dlist.h"
#include "objects/memory/safenew.h"

class BitIO;
class InputBuffer;
class IOBuffer;
class RefReader;
class XString;

// One block of positions.
struct CiteRecord : public SafeObject {
    static constexpr int32_t kCapacity = 511;

    int32_t positions[kCapacity];
    int32_t count = 0;   // positions used, 0 to 511
};

class CiteTableBase : public SafeObject {
public:
    CiteTableBase();
    CiteTableBase(const CiteTableBase &) = delete;
    CiteTableBase &operator=(const CiteTableBase &) = delete;

protected:
    ~CiteTableBase();

    DList<CiteRecord> blocks_;            // never empty; every node owns its block
    DListNode<CiteRecord> *readNode_;     // block of the reading position (null: before the start)
    int32_t readIndex_;                   // index in that block
    int32_t count_;                       // positions over all blocks
};

class CiteTable : public CiteTableBase {
public:
    CiteTable();
    virtual ~CiteTable();

    // ---- content -------------------------------------------------------
    int32_t count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    int32_t blockCount() const { return blocks_.count(); }
    // Count 0 with one empty block kept (the others are freed); reading
    // position before the first value.
    void clear() {
        DListNode<CiteRecord> *first = blocks_.first();
        if (first == nullptr || first != blocks_.last()) {
            clearBlocks();
            return;
        }
        first->data->count = 0;
        count_ = 0;
        readNode_ = nullptr;
        readIndex_ = 0;
    }
    // Appends in stored order; a full block gets a successor. -1 (nothing
    // added) only when no memory is left for a new block.
    int add(int32_t position) {
        DListNode<CiteRecord> *last = blocks_.last();
        if (last == nullptr || last->data->count >= CiteRecord::kCapacity) return addInNewBlock(position);
        CiteRecord &block = *last->data;
        block.positions[block.count++] = position;
        ++count_;
        return 0;
    }
    // For a decoder that appends many positions in a row: the free slots
    // at the end of the last block (a new block when it is full), at most
    // wanted of them, and their number in room; null (room 0) only when no
    // memory is left for a new block. appended() then counts the slots
    // filled, as add() for each would.
    int32_t *appendRoom(int32_t wanted, int32_t &room) {
        DListNode<CiteRecord> *last = blocks_.last();
        if (last == nullptr || last->data->count >= CiteRecord::kCapacity) {
            if (addBlock() != 0) {
                room = 0;
                return nullptr;
            }
            last = blocks_.last();
        }
        CiteRecord &block = *last->data;
        const int32_t free = CiteRecord::kCapacity - block.count;
        room = wanted < free ? wanted : free;
        return block.positions + block.count;
    }
    void appended(int32_t n) {
        blocks_.last()->data->count += n;
        count_ += n;
    }
    // The other table's positions and count in order (nothing when other is
    // this table). -1 when memory ran out (the table then holds a prefix).
    int copyFrom(const CiteTable &other);
    // Adds delta to every stored position.
    void addOffset(int32_t delta);
    // The first stored position (the largest in index order), 0 when empty.
    int32_t firstStored() const;

    // ---- reading: each returns 0 at the end ----------------------------
    // Stored order, first block first.
    int32_t getFirstForward();
    int32_t getNextForward();
    // Reverse stored order, starting with the last position (ascending for a
    // table in index order).
    int32_t getFirst();
    int32_t getNext();
    // Places the reverse reading position behind the last position, so that
    // getNext() returns it. An empty table is left alone.
    void rewind();

    // ---- set operations: inputs in stored order, equal positions once --
    // Clears this table and fills it with the merge of a and b, the larger
    // current position first. Either input may be this table.
    int setUnion(const CiteTable &a, const CiteTable &b);
    // The same walk, keeping only positions present in both.
    int setIntersection(const CiteTable &a, const CiteTable &b);
    // Number of positions present in both tables.
    int32_t countCommon(const CiteTable &other) const;
    // this = this union other / this intersect other, through a pooled table.
    int unionWith(const CiteTable &other);
    int intersectWith(const CiteTable &other);
    // The table as runs appended one after another, run r beginning at
    // starts[r] (starts[0] is 0, the starts rise, the last run ends at the
    // count): it becomes what uniting the first run with each later one in
    // turn (unionWith) makes of them, without a pooled table. -1 when
    // memory ran out or the starts do not fit the table.
    int uniteRuns(const int32_t *starts, int32_t runs);
    // Reverses the stored order, through a pooled table.
    int reverse();
    // Adds the hit positions of the reader's current document (the id
    // RefReader::getId just returned). -1 when the list is damaged or memory
    // ran out.
    int addFromReader(RefReader &reader);

    // ---- packed form -----------------------------------------------------
    // Bytes of the cite block: (w x (count + 1) + 12) / 8, with w the
    // significant bits of the first stored position (0 when empty).
    int32_t getPackedSize() const;
    // Writes the table as a cite block at the buffer's position and flushes.
    void writePacked(IOBuffer &buffer) const;
    // Clears the table and reads one cite block from the buffer's position.
    // -1 when the block is damaged (the table is then left empty).
    int readPacked(InputBuffer &buffer);
    // The width a cite block of this table uses: the significant bits of the
    // first stored position. For a table that breaks the order rule it is
    // widened so that the count and every position fit, which keeps the
    // block readable.
    int32_t blockWidth() const;
    // That width for a table whose largest value (of its count and its
    // positions) and first stored position are given.
    static int32_t widthFor(int32_t largest, int32_t first);

    // ---- checks and text -------------------------------------------------
    // 0 when the block list is sound and the positions, read in reverse
    // stored order, rise strictly from above 0 and match the count (a 0 ends
    // them, as it does for every reader); else -1 with the reason appended
    // to text.
    int verify(XString &text) const;
    // "CiteTable count=" count " {", each position (reverse stored order)
    // and a blank, "}".
    void dump(std::ostream &out) const;
    // " {" count ": ", each position (reverse stored order) and a blank, "}".
    void formatInto(XString &text) const;

    // Pool link: the next free table while this one lies in the pool.
    CiteTable *cachingLink = nullptr;

private:
    friend int writeCiteBlock(BitIO &bits, const CiteTable &table);

    // Walks the stored positions without touching the table's own reading
    // position, so that const inputs can be read in parallel.
    class Cursor;
    int addInNewBlock(int32_t position);
    int addBlock();   // an empty block behind the last; -1 without memory
    void clearBlocks();   // clear() for a table of more blocks than one, or none
    int mergeInto(const CiteTable &a, const CiteTable &b, bool keepAll);
};

// ---- the pool ----------------------------------------------------------
// Made with 5 tables when the library is loaded (or on first use) and
// destroyed, with every free table, when it is unloaded.
using CiteTablePool = CachingAllocator<CiteTable>;
void createCiteTablePool();
void destroyCiteTablePool();
CiteTablePool &citeTablePool();

// A table taken from the pool and cleared; given back when this ends. The
// table is null only when no memory was left.
class TempCiteTable {
public:
    TempCiteTable();
    ~TempCiteTable();
    TempCiteTable(const TempCiteTable &) = delete;
    TempCiteTable &operator=(const TempCiteTable &) = delete;

    CiteTable *get() const { return table_; }
    CiteTable *operator->() const { return table_; }
    CiteTable &operator*() const { return *table_; }
    explicit operator bool() const { return table_ != nullptr; }

private:
    CiteTable *table_;
};

// ---- cite blocks on a bit stream -------------------------------------------
// Writes the table's block at the current bit position. Returns 0.
int writeCiteBlock(BitIO &bits, const CiteTable &table);
// Reads one block and appends its positions as stored. -1 for a damaged
// block, one whose count runs beyond the data; nothing beyond the data is
// read.
int readCiteBlock(BitIO &bits, CiteTable &table);
// Passes over one block. -1 when its count runs beyond the data. With
// count, it gets the block's number of positions when the block is sound.
int skipCiteBlock(BitIO &bits, uint32_t *count = nullptr);

#endif

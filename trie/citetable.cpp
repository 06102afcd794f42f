/*
 * Keeps ascending runs of positions as a chain of fixed-size blocks, stored largest first, so that
 * reading back from the tail delivers them smallest first. The set operations walk two tables from
 * the head at once and rely on that falling order; results are built aside or in place, then
 * become the table's content. A 0 from the reading methods means the end, so 0 is no usable
 * position. The packed form is a bit stream whose head gives one width for the count and the
 * positions alike. Scratch tables come from a shared pool, created on first use under the global
 * lock.
 */
#include "trie/citetable.h"

#include <algorithm>
#include <functional>
#include <new>
#include <vector>
#include <ostream>

#include "io/inputbuffer.h"
#include "objects/strings/cstrings.h"
#include "objects/memory/xcriticalsection.h"
#include "objects/strings/xstring.h"
#include "trie/bitio.h"
#include "trie/refreader.h"

static_assert(sizeof(CiteRecord) == 2048, "a cite block is 511 positions and a count");

namespace {

constexpr int32_t kPoolTables = 5;
// Five bits count up to 31, and 31 bits hold any int32 that is not negative.
constexpr int32_t kMaxWidth = 31;   // the 5-bit width field

// Read and changed only with globalCriticalSection() held.
CiteTablePool *gPool = nullptr;

// Returns null instead of throwing when memory runs out, so callers test the result and report -1
// themselves.
CiteRecord *newBlock() {
    SafeNew::setCaller("trie\\CITETABL", __LINE__);
    return new (std::nothrow) CiteRecord();
}

int32_t significantBits(int32_t n) { return log2(n); }

}  // namespace

// ---- the walk over stored positions -----------------------------------------

class CiteTable::Cursor {
public:
    // Settles at once, so a table whose blocks are all empty gives an invalid cursor before the
    // first read.
    explicit Cursor(const CiteTable &table) : node_(table.blocks_.first()), index_(0) { settle(); }

    bool valid() const { return node_ != nullptr; }
    // REQUIRES: valid().
    int32_t current() const { return node_->data->positions[index_]; }
    void advance() {
        ++index_;
        settle();
    }

private:
    // Moves past exhausted blocks; null at the end of the list.
    void settle() {
        // A loop, not a single step, because empty blocks may follow one another. The sentinel
        // carries null data, so it has to be recognised here before the loop condition looks at
        // its count.
        while (node_ != nullptr && index_ >= node_->data->count) {
            node_ = node_->next;
            index_ = 0;
            if (node_->data == nullptr) node_ = nullptr;   // the list's sentinel
        }
    }

    // Points into the table's own list: a block must not be removed while a cursor stands on it.
    const DListNode<CiteRecord> *node_;
    int32_t index_;
};

// ---- construction and content -----------------------------------------------

CiteTableBase::CiteTableBase() : readNode_(nullptr), readIndex_(0), count_(0) {}

CiteTableBase::~CiteTableBase() = default;

// If memory runs out the table starts without any block; hence the tests of blocks_.first() for
// null elsewhere. A block the list did not take is still ours to delete.
CiteTable::CiteTable() {
    CiteRecord *block = newBlock();
    if (block != nullptr && blocks_.append(block, true) == nullptr) delete block;
}

CiteTable::~CiteTable() = default;

// Keeps the first block for reuse, so refilling a short table allocates nothing. Only its count is
// reset; the old positions stay behind it as stale data.
void CiteTable::clearBlocks() {
    while (blocks_.count() > 1) blocks_.remove(blocks_.last());
    if (blocks_.count() == 0) {
        CiteRecord *block = newBlock();
        if (block != nullptr && blocks_.append(block, true) == nullptr) delete block;
    }
    if (DListNode<CiteRecord> *first = blocks_.first()) first->data->count = 0;
    count_ = 0;
    // With no read node getNext() and getNextForward() return 0 until a new reading is started.
    readNode_ = nullptr;
    readIndex_ = 0;
}

int CiteTable::addBlock() {
    CiteRecord *block = newBlock();
    if (block == nullptr) return -1;
    if (blocks_.append(block, true) == nullptr) {
        delete block;
        return -1;
    }
    return 0;
}

// Opens a new block even when the last one has room. The count rises only once the block is in the
// list, so a failure leaves the table as it was.
int CiteTable::addInNewBlock(int32_t position) {
    if (addBlock() != 0) return -1;
    CiteRecord *block = blocks_.last()->data;
    block->positions[block->count++] = position;
    ++count_;
    return 0;
}

// Copies block by block, with the same filling of each. Copying a table to itself must stop here,
// since clear() would empty the source. After a failure the table holds the blocks copied so far,
// and count_ agrees with them.
int CiteTable::copyFrom(const CiteTable &other) {
    if (&other == this) return 0;
    clear();
    bool first = true;
    for (const DListNode<CiteRecord> *node = other.blocks_.first(); node != nullptr;
         node = node->next->data != nullptr ? node->next : nullptr) {
        CiteRecord *target;
        if (first) {
            DListNode<CiteRecord> *mine = blocks_.first();
            if (mine == nullptr) return -1;
            target = mine->data;
            first = false;
        } else {
            target = newBlock();
            if (target == nullptr) return -1;
            if (blocks_.append(target, true) == nullptr) {
                delete target;
                return -1;
            }
        }
        const CiteRecord &source = *node->data;
        for (int32_t i = 0; i < source.count; ++i) target->positions[i] = source.positions[i];
        target->count = source.count;
        count_ += source.count;
    }
    return 0;
}

// The same shift for each position keeps their order. The caller picks a delta that leaves them
// above 0, because readers take 0 for the end.
void CiteTable::addOffset(int32_t delta) {
    for (DListNode<CiteRecord> *node = blocks_.first(); node != nullptr;
         node = node->next->data != nullptr ? node->next : nullptr) {
        CiteRecord &block = *node->data;
        for (int32_t i = 0; i < block.count; ++i) block.positions[i] += delta;
    }
}

// In an ordered table this is the largest position; 0 when the table is empty.
int32_t CiteTable::firstStored() const {
    Cursor cursor(*this);
    return cursor.valid() ? cursor.current() : 0;
}

// ---- reading ----------------------------------------------------------------

int32_t CiteTable::getFirstForward() {
    // Delivers in stored order, largest first.
    readNode_ = blocks_.first();
    readIndex_ = 0;
    return getNextForward();
}

// Here readIndex_ is the slot to deliver next, while for getNext() it is one past that slot. The
// two share the state, so a change of direction delivers the last position again: after slot 0
// went forward readIndex_ is 1, and getNext() returns slot 0.
int32_t CiteTable::getNextForward() {
    while (readNode_ != nullptr && readIndex_ >= readNode_->data->count) {
        readNode_ = readNode_->next->data != nullptr ? readNode_->next : nullptr;
        readIndex_ = 0;
    }
    if (readNode_ == nullptr) return 0;
    return readNode_->data->positions[readIndex_++];
}

// Starts one past the last slot of the tail: with 3 positions there readIndex_ is 3, and getNext()
// returns slots 2, 1 and 0 before it moves to the block ahead.
int32_t CiteTable::getFirst() {
    readNode_ = blocks_.last();
    readIndex_ = readNode_ != nullptr ? readNode_->data->count : 0;
    return getNext();
}

int32_t CiteTable::getNext() {
    while (readNode_ != nullptr && readIndex_ <= 0) {
        readNode_ = readNode_->prev->data != nullptr ? readNode_->prev : nullptr;
        readIndex_ = readNode_ != nullptr ? readNode_->data->count : 0;
    }
    if (readNode_ == nullptr) return 0;
    return readNode_->data->positions[--readIndex_];
}

// Stands where getFirst() starts but delivers nothing, so the next getNext() returns the smallest
// position.
void CiteTable::rewind() {
    if (count_ == 0) return;
    readNode_ = blocks_.last();
    readIndex_ = readNode_ != nullptr ? readNode_->data->count : 0;
}

// ---- set operations ------------------------------------------------------------

int CiteTable::mergeInto(const CiteTable &a, const CiteTable &b, bool keepAll) {
    if (&a == this || &b == this) {
        // An input would be cleared before it is read: merge aside first.
        TempCiteTable merged;
        if (!merged) return -1;
        if (merged->mergeInto(a, b, keepAll) != 0) return -1;
        return copyFrom(*merged);
    }
    // Both inputs fall, so the larger of the two heads cannot occur further on in the other table.
    // With a = 9 5 2 and b = 7 5, keepAll gives 9 7 5 2 and the common positions alone are 5.
    clear();
    Cursor x(a);
    Cursor y(b);
    while (x.valid() && y.valid()) {
        const int32_t p = x.current();
        const int32_t q = y.current();
        if (p > q) {
            if (keepAll && add(p) != 0) return -1;
            x.advance();
        } else if (q > p) {
            if (keepAll && add(q) != 0) return -1;
            y.advance();
        } else {
            if (add(p) != 0) return -1;
            x.advance();
            y.advance();
        }
    }
    // One input is used up: what the other still holds belongs to a union but not to an
    // intersection.
    if (keepAll) {
        for (; x.valid(); x.advance())
            if (add(x.current()) != 0) return -1;
        for (; y.valid(); y.advance())
            if (add(y.current()) != 0) return -1;
    }
    return 0;
}

int CiteTable::setUnion(const CiteTable &a, const CiteTable &b) { return mergeInto(a, b, true); }

int CiteTable::setIntersection(const CiteTable &a, const CiteTable &b) {
    return mergeInto(a, b, false);
}

// The walk of mergeInto() without building a result: 9 5 2 against 7 5 2 counts 2.
int32_t CiteTable::countCommon(const CiteTable &other) const {
    Cursor x(*this);
    Cursor y(other);
    int32_t common = 0;
    while (x.valid() && y.valid()) {
        const int32_t p = x.current();
        const int32_t q = y.current();
        if (p > q) {
            x.advance();
        } else if (q > p) {
            y.advance();
        } else {
            ++common;
            x.advance();
            y.advance();
        }
    }
    return common;
}

int CiteTable::unionWith(const CiteTable &other) {
    // Into an empty table the union is the other as it stands, as the merge
    // would copy it: no table is taken from the pool for it.
    if (count_ == 0 && &other != this) return copyFrom(other);
    // Merged aside, so this table is still intact if the merge fails.
    TempCiteTable result;
    if (!result || result->setUnion(*this, other) != 0) return -1;
    return copyFrom(*result);
}

// starts[r] is the index, in stored order, of the first position of run r; a run ends where the
// next begins, the last at count_. Positions 9 4 7 4 with starts 0 and 2 are the runs 9 4 and 7 4,
// and become 9 7 4.
int CiteTable::uniteRuns(const int32_t *starts, int32_t runs) {
    if (runs <= 1) return 0;
    // Positions ahead of the first run would belong to no run and be lost.
    if (starts[0] != 0) return -1;
    // The starts may not fall, but two equal ones are allowed and make an empty run.
    for (int32_t r = 0; r < runs; ++r) {
        const int32_t end = r + 1 < runs ? starts[r + 1] : count_;
        if (starts[r] < 0 || starts[r] > end || end > count_) return -1;
    }
    try {
        // Scratch kept by the thread: a table belongs to one thread, and a
        // search unites the runs of every document it reads.
        thread_local std::vector<int32_t> all;
        thread_local std::vector<int32_t> united;
        thread_local std::vector<int32_t> next;
        all.clear();
        for (Cursor at(*this); at.valid(); at.advance()) all.push_back(at.current());
        const int32_t total = static_cast<int32_t>(all.size());
        auto runEnd = [&](int32_t r) { return r + 1 < runs ? starts[r + 1] : total; };
        // Each merge passes over the union gathered so far, so many runs cost more that way than
        // one sort. Up to four are simply merged.
        bool falling = runs > 4;
        // The sort matches the merges only if each run falls strictly: merging the runs 5 5 and 3
        // keeps both fives, while the sort would keep one.
        for (int32_t r = 0; r < runs && falling; ++r)
            for (int32_t i = starts[r] + 1; i < runEnd(r); ++i)
                if (all[static_cast<size_t>(i)] >= all[static_cast<size_t>(i) - 1]) {
                    falling = false;
                    break;
                }
        if (falling) {
            // Many runs that fall strictly unite into every position once,
            // largest first, whatever the order of the merges.
            united = all;
            std::sort(united.begin(), united.end(), std::greater<int32_t>());
            united.erase(std::unique(united.begin(), united.end()), united.end());
        } else {
            // The merges one after another, as mergeInto walks.
            united.assign(all.begin(), all.begin() + runEnd(0));
            for (int32_t r = 1; r < runs; ++r) {
                next.clear();
                size_t x = 0;
                int32_t y = starts[r];
                const int32_t yEnd = runEnd(r);
                while (x < united.size() && y < yEnd) {
                    const int32_t p = united[x];
                    const int32_t q = all[static_cast<size_t>(y)];
                    if (p > q) {
                        next.push_back(p);
                        ++x;
                    } else if (q > p) {
                        next.push_back(q);
                        ++y;
                    } else {
                        next.push_back(p);
                        ++x;
                        ++y;
                    }
                }
                // The loop ended because one side ran out, so at most one of these two ranges
                // holds anything.
                next.insert(next.end(), united.begin() + static_cast<std::ptrdiff_t>(x), united.end());
                next.insert(next.end(), all.begin() + y, all.begin() + yEnd);
                united.swap(next);
            }
        }
        // The union is complete in the scratch by now; running out of scratch memory before this
        // point leaves the table untouched.
        clear();
        const int32_t n = static_cast<int32_t>(united.size());
        int rc = 0;
        // Each round copies exactly room positions, so room has to lie between 1 and n - done: 0
        // would never finish, and more would read past the end of united.
        for (int32_t done = 0; done < n && rc == 0;) {
            int32_t room = 0;
            int32_t *into = appendRoom(n - done, room);
            if (into == nullptr) {
                rc = -1;
                break;
            }
            std::copy(united.begin() + done, united.begin() + done + room, into);
            appended(room);
            done += room;
        }
        // The scratch of a very long document is not kept for the next.
        constexpr size_t kKept = 1 << 16;
        // Swapping with an empty vector gives the memory back, which clear() would not. The limit
        // is 65536 positions, 256 KiB for each vector.
        for (std::vector<int32_t> *scratch : {&all, &united, &next})
            if (scratch->capacity() > kKept) std::vector<int32_t>().swap(*scratch);
        return rc;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

int CiteTable::intersectWith(const CiteTable &other) {
    // Every position each table holds once in both is kept, as the merge
    // would, but in place: the kept ones are written over this table's own
    // blocks, filled one after another, never ahead of the position read
    // (the n-th kept lies at or after the n-th slot of full blocks, and the
    // blocks hold at most their capacity each).
    readNode_ = nullptr;
    // The reading position is dropped because its block may be removed below.
    readIndex_ = 0;
    if (&other == this || blocks_.first() == nullptr) return 0;
    DListNode<CiteRecord> *into = blocks_.first();
    int32_t at = 0;
    int32_t kept = 0;
    Cursor x(*this);
    Cursor y(other);
    while (x.valid() && y.valid()) {
        const int32_t p = x.current();
        const int32_t q = y.current();
        if (p > q) {
            x.advance();
        } else if (q > p) {
            y.advance();
        } else {
            // This is the 512th match for the block, so the cursor has already left it and its
            // count can be changed.
            if (at == CiteRecord::kCapacity) {
                into->data->count = CiteRecord::kCapacity;
                into = into->next;
                at = 0;
            }
            into->data->positions[at++] = p;
            ++kept;
            x.advance();
            y.advance();
        }
    }
    // The blocks behind this one hold nothing that was kept. Without a match the first block
    // stays, with a count of 0.
    into->data->count = at;
    while (blocks_.last() != into) blocks_.remove(blocks_.last());
    count_ = kept;
    return 0;
}

// Turns positions stored in rising order into the falling order the merges need, or the other way
// round.
int CiteTable::reverse() {
    // In place: the first and last positions trade places, then the second
    // and the one before the last, and so on.
    DListNode<CiteRecord> *front = blocks_.first();
    DListNode<CiteRecord> *back = blocks_.last();
    int32_t f = 0;
    int32_t b = back != nullptr ? back->data->count - 1 : -1;
    // With 5 positions there are 2 swaps and the middle one stays. This number also keeps the two
    // ends from passing each other or running off the list, so the loops below need no test for
    // null.
    for (int32_t swaps = count_ / 2; swaps > 0; --swaps) {
        while (f >= front->data->count) {
            front = front->next;
            f = 0;
        }
        while (b < 0) {
            back = back->prev;
            b = back->data->count - 1;
        }
        int32_t &low = front->data->positions[f++];
        int32_t &high = back->data->positions[b--];
        const int32_t kept = low;
        low = high;
        high = kept;
    }
    readNode_ = nullptr;
    readIndex_ = 0;
    return 0;
}

int CiteTable::addFromReader(RefReader &reader) {
    if (count_ == 0) return reader.readCites(*this);
    TempCiteTable read;
    TempCiteTable merged;
    // The reader is still moved past its cites, so that it can go on with what follows them.
    if (!read || !merged) {
        reader.skipCites();
        return -1;
    }
    // Read into a scratch table first: a failed read leaves the positions already held as they
    // were.
    if (reader.readCites(*read) != 0) return -1;
    if (merged->setUnion(*this, *read) != 0) return -1;
    return copyFrom(*merged);
}

// ---- packed form --------------------------------------------------------------

int32_t CiteTable::blockWidth() const {
    if (count_ == 0) return 1;
    // The largest of the count and the positions sets the width; a first
    // position that is not above 0 counts by its magnitude, any other is
    // among them.
    int32_t largest = count_;
    for (const DListNode<CiteRecord> *node = blocks_.first(); node != nullptr;
         node = node->next->data != nullptr ? node->next : nullptr) {
        const CiteRecord &block = *node->data;
        for (int32_t i = 0; i < block.count; ++i) largest = block.positions[i] > largest ? block.positions[i] : largest;
    }
    const DListNode<CiteRecord> *head = blocks_.first();
    // The first block may be empty while later ones are not; firstStored() then looks past it.
    return widthFor(largest, head->data->count > 0 ? head->data->positions[0] : firstStored());
}

int32_t CiteTable::widthFor(int32_t largest, int32_t first) {
    int32_t width = significantBits(largest);
    if (first <= 0 && significantBits(first) > width) width = significantBits(first);
    // At width 0 the count field would vanish, and a reader would get 0 for it.
    if (width < 1) width = 1;
    if (width > kMaxWidth) width = kMaxWidth;
    return width;
}

// The bits are 5 for the width plus the count and the positions at that width; 12 is those 5 and 7
// to round up to whole bytes. Width 9 with 3 positions gives (36 + 12) / 8 = 6 bytes for 41 bits.
// An empty table writes 6 bits, and 12 / 8 = 1 byte covers them.
int32_t CiteTable::getPackedSize() const {
    const int64_t width = count_ == 0 ? 0 : blockWidth();
    return static_cast<int32_t>((width * (static_cast<int64_t>(count_) + 1) + 12) / 8);
}

void CiteTable::writePacked(IOBuffer &buffer) const {
    BitIO bits(&buffer);
    writeCiteBlock(bits, *this);
    // Needed before bits goes out of scope, since its destructor drops what was not flushed. It
    // also fills the last byte with zero bits.
    bits.flush();
}

int CiteTable::readPacked(InputBuffer &buffer) {
    clear();
    BitIO bits;
    bits.attach(&buffer);
    if (readCiteBlock(bits, *this) != 0) {
        // Drops the positions read before the failure, so the caller gets an empty table and not
        // part of one.
        clear();
        return -1;
    }
    return 0;
}

// ---- checks and text ------------------------------------------------------------

int CiteTable::verify(XString &text) const {
    // The list comes first because the walk below follows its links.
    if (blocks_.verify() != 0) {
        text << "DList::verify failed";
        return -1;
    }
    if (count_ == 0) return 0;
    int32_t seen = 0;
    int32_t previous = 0;
    bool ended = false;   // a 0 ends the table for every reader
    for (const DListNode<CiteRecord> *node = blocks_.last(); node != nullptr && !ended;
         node = node->prev->data != nullptr ? node->prev : nullptr) {
        const CiteRecord &block = *node->data;
        for (int32_t i = block.count - 1; i >= 0; --i) {
            const int32_t position = block.positions[i];
            // The walk stops as a reader would, so positions stored ahead of the 0 go uncounted
            // and the table fails with "Incorrect count" at the end.
            if (position == 0) {
                ended = true;
                break;
            }
            ++seen;
            if (seen > count_) {
                text << "Too many cites: " << seen;
                return -1;
            }
            // previous starts at 0, so this refuses a negative position as well as a repeated or
            // falling one.
            if (position <= previous) {
                text << "Cites out of order: " << previous << position;
                return -1;
            }
            previous = position;
        }
    }
    if (seen < count_) {
        text << "Incorrect count";
        return -1;
    }
    return 0;
}

// Lists smallest first straight from the blocks, leaving the reading position alone. Unlike a
// reader it does not stop at a 0.
void CiteTable::dump(std::ostream &out) const {
    out << "CiteTable count=" << count_ << " {";
    for (const DListNode<CiteRecord> *node = blocks_.last(); node != nullptr;
         node = node->prev->data != nullptr ? node->prev : nullptr) {
        const CiteRecord &block = *node->data;
        for (int32_t i = block.count - 1; i >= 0; --i) out << block.positions[i] << " ";
    }
    out << "}";
}

void CiteTable::formatInto(XString &text) const {
    text << " {" << count_ << ": ";
    for (const DListNode<CiteRecord> *node = blocks_.last(); node != nullptr;
         node = node->prev->data != nullptr ? node->prev : nullptr) {
        const CiteRecord &block = *node->data;
        for (int32_t i = block.count - 1; i >= 0; --i) text << block.positions[i] << " ";
    }
    text << "}";
}

// ---- the pool --------------------------------------------------------------------

void createCiteTablePool() {
    // citeTablePool() calls this with the lock already held, so the same thread must be able to
    // enter it twice.
    XCriticalSection::Lock lock(globalCriticalSection());
    if (gPool != nullptr) return;
    SafeNew::setCaller("trie\\CITETABL", __LINE__);
    gPool = new (std::nothrow) CiteTablePool(kPoolTables);
}

// Scratch tables must be given back before this: a TempCiteTable that ended later would make a new
// pool and hand its table to that one.
void destroyCiteTablePool() {
    XCriticalSection::Lock lock(globalCriticalSection());
    delete gPool;
    gPool = nullptr;
}

// The lock covers finding or making the pool, not what the caller then does with it. The reference
// holds until destroyCiteTablePool().
CiteTablePool &citeTablePool() {
    XCriticalSection::Lock lock(globalCriticalSection());
    if (gPool == nullptr) createCiteTablePool();
    return *gPool;
}

// A table from the pool may still hold its last user's positions. table_ stays null when none
// could be had, which callers test for.
TempCiteTable::TempCiteTable() : table_(citeTablePool().take()) {
    if (table_ != nullptr) table_->clear();
}

TempCiteTable::~TempCiteTable() { citeTablePool().giveBack(table_); }

// ---- cite blocks ---------------------------------------------------------------------

int writeCiteBlock(BitIO &bits, const CiteTable &table) {
    // The layout is the width in 5 bits, the count in width bits, then the positions in stored
    // order. At width 4, three positions take 5 + 4 + 12 = 21 bits. getPackedSize() and both
    // functions below depend on this layout.
    const int32_t width = table.blockWidth();
    bits.writeBits(static_cast<uint32_t>(width), 5);
    bits.writeBits(static_cast<uint32_t>(table.count()), width);
    for (const DListNode<CiteRecord> *node = table.blocks_.first(); node != nullptr;
         node = node->next->data != nullptr ? node->next : nullptr)
        bits.writeFields(node->data->positions, node->data->count, width);
    return 0;
}

namespace {

// Reading beyond the data delivers zero bits, so a head cut short could pass for an empty block;
// the end flag tells them apart.
bool sourceEnded(const BitIO &bits) {
    return bits.input() == nullptr || bits.input()->atEnd();
}

}  // namespace

int readCiteBlock(BitIO &bits, CiteTable &table) {
    const int32_t width = static_cast<int32_t>(bits.readBits(5));
    const uint32_t count = bits.readBits(width);
    if (sourceEnded(bits)) return -1;
    // Computed in 64 bits, as a count of up to 31 bits times the width can exceed 32. Checked
    // before anything is decoded, so a huge count cannot fill the table with zeros.
    if (static_cast<int64_t>(count) * width > bits.bitsLeft()) return -1;
    // Positions are taken as stored: their order is the writer's business,
    // and a block whose count fits the data cannot lead the reader astray.
    int32_t piece[CiteRecord::kCapacity];
    // Decodes at most one block's capacity at a time into piece. The positions are added to what
    // the table already holds, and those added before a failure stay.
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = count - done < static_cast<uint32_t>(CiteRecord::kCapacity)
                               ? count - done
                               : static_cast<uint32_t>(CiteRecord::kCapacity);
        bits.readFields(width, n, piece);
        for (uint32_t i = 0; i < n; ++i)
            if (table.add(piece[i]) != 0) return -1;
        done += n;
    }
    return 0;
}

// Makes the same checks on the head as readCiteBlock(). count may be null, and is set only when
// the skip succeeds.
int skipCiteBlock(BitIO &bits, uint32_t *count) {
    const int32_t width = static_cast<int32_t>(bits.readBits(5));
    const uint32_t stored = bits.readBits(width);
    if (sourceEnded(bits)) return -1;
    const int64_t length = static_cast<int64_t>(stored) * width;
    if (length > bits.bitsLeft()) return -1;
    // The block's length is known from its head: nothing of it is decoded.
    if (bits.skipBits(length) != 0) return -1;
    if (count != nullptr) *count = stored;
    return 0;
}

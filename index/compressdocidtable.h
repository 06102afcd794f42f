// CompressDocIdTable: the renumbering of an index's documents when the
// cancelled ones are left out. Compression gives every surviving document
// its new id from it, and the merge of indexes gives every source document
// its place behind the target's documents.
//
// The table keeps one running count of surviving ids for every id, or, when
// that would take more than the table's size, one for every increment-th id;
// a lookup adds the surviving ids between the sampled id and the id itself
// (at most increment - 1 bit tests). Id 0 counts as surviving, so the first
// surviving document gets new id 1 and the others follow without gaps in
// their old order.
//
// Size: the number after "cibs=" in the tuning text (index/tuningvalues.h)
// when present and not 0, else the engine's default cache size; either way
// at most that cache size. When "cibs=" is set, construction logs the
// sizing, and from then on every table built in the process checks itself
// (verify) and writes its dump to "COMPRESS.TMP" in the work folder.
#ifndef INDEX_COMPRESSDOCIDTABLE_H
#define INDEX_COMPRESSDOCIDTABLE_H

#include "objects/containers/bitvector.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class CompressDocIdTable {
public:
    // cancelled: one bit per old id (its size is the old document count +
    // 1; bit 0 is never set); it is not copied and must outlive the table.
    // tableBytes: the table's size (0 reads the tuning value).
    explicit CompressDocIdTable(const BitVector &cancelled, int32_t tableBytes = 0);
    CompressDocIdTable(const CompressDocIdTable &) = delete;
    CompressDocIdTable &operator=(const CompressDocIdTable &) = delete;

    // False when the table could not be allocated.
    bool isGood() const { return good_; }
    // The new id of an old id: 0 for a cancelled id and for one outside
    // 0 .. count - 1.
    int32_t newId(int32_t oldId) const;
    // Surviving ids 1 .. count - 1.
    int32_t survivors() const { return survivors_; }

    // 0 when every surviving id is one above the previous surviving one;
    // else -1 after reporting the first failure through the error channel.
    int verify() const;
    // The text of "COMPRESS.TMP": the cancelled ids, the sizing, the table
    // and every conversion.
    void dump(std::ostream &out) const;

    int32_t increment() const { return increment_; }
    int32_t maxEntries() const { return maxEntries_; }
    int32_t count() const { return count_; }

private:
    const BitVector &cancelled_;
    std::vector<int32_t> table_;   // entry k: surviving ids below k x increment
    int32_t increment_ = 1;
    int32_t maxEntries_ = 0;
    int32_t count_ = 0;            // ids 0 .. count - 1
    int32_t survivors_ = 0;
    bool good_ = false;
};

#endif

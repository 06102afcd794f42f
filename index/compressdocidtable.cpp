/*
 * Maps old document ids to the gapless numbers they get once cancelled documents are dropped. The
 * constructor passes over the bit vector and stores a running count of survivors at every
 * increment_-th id; newId starts from the nearest stored count at or below an id and counts the
 * remaining bits itself. A smaller table therefore costs longer lookups. Both steps test the same
 * bits, so these must not change in between.
 */
#include "index/compressdocidtable.h"

#include "index/tuningvalues.h"
#include "objects/containers/hugebuffer.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/xstring.h"

#include <fstream>
#include <new>
#include <ostream>

namespace {

// Once a "cibs=" size has been seen, every later table checks and dumps
// itself: the setting is a diagnostic one.
bool gDiagnostics = false;

} // namespace

CompressDocIdTable::CompressDocIdTable(const BitVector &cancelled, int32_t tableBytes) : cancelled_(cancelled)
{
    int32_t size = tableBytes;
    if (size <= 0) {
        const TuningValues tuning = readTuningValues();
        size = tuning.citeTableBytes;
        if (tuning.citeTableSizeSet)
            gDiagnostics = true;
    }
    if (size > defaultCacheSize())
        size = defaultCacheSize();
    count_ = cancelled.size() > 0 ? cancelled.size() : 1;
    maxEntries_ = size / 4 > 0 ? size / 4 : 1;
    // Rounds up so that the ids fit the table, in 64 bits because the sum can exceed int32_t. With
    // count_ 10 and maxEntries_ 4 this gives 13 / 4 = 3, and entries for ids 0, 3, 6 and 9.
    increment_ = static_cast<int32_t>((static_cast<int64_t>(count_) + maxEntries_ - 1) / maxEntries_);
    const int32_t entries = increment_ == 1 ? count_ : maxEntries_;
    if (gDiagnostics) {
        XString line(256);
        line << "Compress: table size = " << size << "\n          maxEntries = " << maxEntries_
             << "\n          count =      " << count_ << "\n          increment =  " << increment_ << "\n";
        debugLog(line.c_str());
    }
    try {
        table_.assign(static_cast<std::size_t>(entries), 0);
    } catch (const std::bad_alloc &) {
        return;
    }
    int32_t running = 0;
    for (int32_t id = 0; id < count_; ++id) {
        // Stored before id itself is counted, so an entry holds the survivors below it. An
        // uncancelled id 0 counts as one, which makes the first surviving document number 1.
        if (id % increment_ == 0)
            table_[static_cast<std::size_t>(id / increment_)] = running;
        if (cancelled_.test(id) == 0)
            ++running;
    }
    survivors_ = running - 1;   // id 0 is not a document
    // Must precede verify and dump, since newId answers 0 while good_ is false.
    good_ = true;
    if (gDiagnostics) {
        verify();
        std::ofstream out(WorkFilename("COMPRESS.TMP").c_str(), std::ios::binary | std::ios::trunc);
        if (out)
            dump(out);
    }
}

int32_t CompressDocIdTable::newId(int32_t oldId) const
{
    if (!good_ || oldId < 0 || oldId >= count_ || cancelled_.test(oldId) != 0)
        return 0;
    const int32_t base = oldId - oldId % increment_;
    int32_t id = table_[static_cast<std::size_t>(oldId / increment_)];
    // With increment_ 3 and only id 2 cancelled, the entry for id 3 is 2; newId(4) adds one for id
    // 3 and returns 3.
    for (int32_t i = base; i < oldId; ++i)
        if (cancelled_.test(i) == 0)
            ++id;
    return id;
}

int CompressDocIdTable::verify() const
{
    int32_t previous = 0;
    for (int32_t id = 1; id < count_; ++id) {
        const int32_t n = newId(id);
        // Cancelled ids give 0 and are passed over; the others must rise by exactly one.
        if (n == 0)
            continue;
        if (n != previous + 1) {
            XString line(256);
            line << "ERROR Compress -- verifyTable failed: oldId = " << id << " newId = " << n
                 << " PrevId = " << previous;
            reportError(line.c_str());
            return -1;
        }
        previous = n;
    }
    return 0;
}

void CompressDocIdTable::dump(std::ostream &out) const
{
    out << "Cancelled: {";
    for (int32_t id = 1; id < count_; ++id)
        if (cancelled_.test(id) != 0)
            out << id << ' ';
    out << "\n";
    out << "Increment:  " << increment_ << "\n";
    out << "Count:      " << count_ << "\n";
    out << "Table: \n";
    for (int32_t k = 0; k < count_ / increment_ && k < static_cast<int32_t>(table_.size()); ++k)
        out << k * increment_ << '\t' << table_[static_cast<std::size_t>(k)] << "\n";
    out << "Conversions: \n";
    for (int32_t id = 1; id < count_; ++id)
        out << id << '\t' << newId(id) << "\n";
}

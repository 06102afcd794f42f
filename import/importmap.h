// ImportMap: the position map of one document, checkpoints (ImportPosition)
// taken every so many words while the document is indexed, so that word n
// can be found again without reading from the start. It holds at most 146
// checkpoints and thins itself out by doubling its interval when full, so a
// map of fixed size covers documents of any length. It is stored with the
// document's record together with the document's modification date, and
// used only while the document is unchanged.
//
// Stored form ("IMAP"), little-endian:
//   0  4        signature 49 4D 41 50 ("IMAP")
//   4  2        DOS date of the document's modification
//   6  2        DOS time
//   8  2        count of checkpoints, 0 to 146
//  10  28 x n   the checkpoints in ascending word order
#ifndef IMPORT_IMPORTMAP_H
#define IMPORT_IMPORTMAP_H

#include "import/importposition.h"
#include "objects/memory/safenew.h"

#include <cstdint>
#include <iosfwd>

class DateTime;
class InputBuffer;
class IOBuffer;

class ImportMap : public SafeObject {
public:
    static constexpr int32_t kMaxEntries = 146;
    static constexpr uint32_t kSignature = 0x50414D49; // "IMAP" read little-endian
    static constexpr int32_t kHeaderSize = 10;

    ImportMap() { reset(); }
    ImportMap(const ImportMap &) = delete;
    ImportMap &operator=(const ImportMap &) = delete;

    // Count 0, interval 1, counter 0, date, time and signature 0.
    void reset();
    // Adds a checkpoint (the indexer passes the importer's positions in
    // reading order): an equal word count is skipped, only every
    // interval-th addition is kept, and a full map keeps every second
    // entry and doubles the interval.
    void add(const ImportPosition &position);
    void copy(const ImportMap &other);

    void setDate(const DateTime &date);
    void getDate(uint16_t &date, uint16_t &time) const;
    void setDateWords(uint16_t date, uint16_t time);
    // 1 when the map was made for this modification date; else 0, with
    // both dates in the debug log.
    int32_t checkDate(const DateTime &date) const;
    int32_t isEmpty() const { return count_ == 0 ? 1 : 0; }
    int32_t count() const { return count_; }
    int32_t interval() const { return interval_; }
    const ImportPosition &entry(int32_t i) const { return i >= 0 && i < count_ ? entries_[i] : start_; }

    // The stored form; storedSize is 10 + 28 x count.
    int write(IOBuffer &out) const;
    int32_t storedSize() const { return kHeaderSize + ImportPosition::kStoredSize * count_; }
    // 0, or -1 for another signature, a count outside 0..146 or a short
    // read (the map is then left empty).
    int read(InputBuffer &in);
    // A new map read from the file at the offset, or null.
    static ImportMap *load(const char *fileName, int32_t offset);

    // The checkpoint from which word n is reached: the last entry whose
    // word count is at most n - 1, or the start of the document.
    const ImportPosition &findCheckpoint(int32_t n) const;
    void dump(std::ostream &out) const;

private:
    uint32_t signature_ = 0;
    uint16_t date_ = 0;
    uint16_t time_ = 0;
    int16_t count_ = 0;
    ImportPosition entries_[kMaxEntries];
    int32_t interval_ = 1;
    int32_t counter_ = 0;
    int32_t spare_ = 0;
    ImportPosition start_;
};

#endif

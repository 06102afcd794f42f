// vlrSorter: orders the records of a record file (vlrFile) by up to ten of
// its fields and hands back the records' frame offsets in the new order; the
// search sorts results files by score, date or name with it and copies the
// records in that order into a new file.
//
// Each record's sort fields become one key text, the parts concatenated in
// the order the sort keys were added:
//   'D'  the date's packed MS-DOS value, 8 lower-case hex digits
//   'L'  the 32-bit value, 8 lower-case hex digits (two's complement)
//   'S'  the 16-bit value, 4 lower-case hex digits (two's complement)
//   'T'  the field's bytes, at most 79, and a zero byte
//   other types add nothing.
// A reversed part has each byte c replaced by 255 - c. Keys compare byte by
// byte as unsigned characters, a key that is a prefix of another ranking
// below it; records come out in descending key order (a reversed part
// therefore ascending), and records with equal keys in record order. The
// zero byte ending a text puts it after the longer texts it begins when
// descending and before them when ascending, whatever part follows it. As
// the numbers are compared by their bit patterns, a negative one ranks
// above every non-negative one.
//
// Files of more than 32000 records are refused. The record file is read
// once, in record order. One thread per sorter.
#ifndef IO_VLRSORTER_H
#define IO_VLRSORTER_H

#include "objects/memory/safenew.h"

#include <cstdint>

class HugeBuffer;
class IntHeap;
class vlrFile;

class vlrSorter : public SafeObject {
public:
    static constexpr int32_t kMaxSortKeys = 10;
    static constexpr int32_t kMaxRecords = 32000;
    static constexpr int32_t kMaxTextPart = 79;    // bytes of a 'T' field in a key

    // Sorts `file`, which must outlive the sorter (not owned). No sort keys.
    explicit vlrSorter(vlrFile &file);
    ~vlrSorter();
    vlrSorter(const vlrSorter &) = delete;
    vlrSorter &operator=(const vlrSorter &) = delete;

    // Adds the named field (exact name) as the next sort key; reverse
    // non-zero sorts it ascending. -1, and nothing added, when the file has
    // no such field or ten keys are already there.
    int addSortKey(const char *fieldName, int32_t reverse);

    // Reads every record of the (open) file and orders them. 0, or -1 when
    // the file is not open, holds more than 32000 records, is damaged (a
    // record cannot be read, two index entries name one frame) or memory
    // runs out; on -1 the result is empty. The file's current record is
    // left on the last record read.
    int sort();

    // The result of the last successful sort: the number of records and
    // their frame offsets in sorted order, for vlrFile::readRecordAt. The
    // array stays valid until the next sort or the sorter's end; null when
    // there is no result.
    int32_t getCount() const { return resultCount_; }
    const int32_t *getOffsets() const { return result_; }

private:
    struct SortKey {
        int16_t field;      // field number in the file
        char type;          // the field's type letter
        int32_t reverse;
    };

    int setUp(int32_t records);
    void releaseWork();
    void releaseResult();
    int32_t maxKeyLength() const;
    // The current record's key into `out` (room for maxKeyLength bytes);
    // its length.
    int32_t buildKey(uint8_t *out) const;
    int addItem(const uint8_t *key, int32_t length, int32_t offset);
    static int compareItems(void *sorter, uint16_t a, uint16_t b);

    vlrFile &file_;
    SortKey keys_[kMaxSortKeys];
    int32_t keyCount_ = 0;

    // Work storage, set up by sort and released together.
    HugeBuffer *keyTexts_ = nullptr;
    const uint8_t **keyPointers_ = nullptr;
    uint16_t *keyLengths_ = nullptr;
    int32_t *offsets_ = nullptr;      // frame offset per item, in reading order
    IntHeap *heap_ = nullptr;         // item numbers, greatest key on top
    int32_t capacity_ = 0;            // record count + 5
    int32_t added_ = 0;               // items added

    int32_t *result_ = nullptr;
    int32_t resultCount_ = 0;
    int32_t error_ = 0;
    int32_t ready_ = 0;
};

#endif

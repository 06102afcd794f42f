// IndexInfo: the index information record, the one record that describes
// an index as a whole (format version, name, counters, dates, case, accent
// and path settings, key-file version, update counter), followed in the
// same file "INDEX_I.IX" by the index's field table. Every TextDB holds one;
// it is read whenever the index is locked and written when a writer
// unlocks, so the record on disk is the state of the last finished update.
//
// "INDEX_I.IX", little-endian, texts NUL-padded in their fields:
//   0    2    version         signed; 500 for new indexes, 400..599 accepted
//   2    4    signature       411, else the record is invalid
//   6    4    docCount        document ids run from 1 to docCount
//   10   4    dirCount        folder ids handed out
//   14   4    obsoleteCount   records cancelled or replaced
//   18   4    fragmentCount   merges since creation or compression
//   22   24   reserved
//   46   4    wordCount       word keys in the key file
//   50   512  docRoot         written as held, emptied on every read
//   562  40   name
//   602  4    created         seconds since 1970 UTC, 0 = none
//   606  4    updated
//   610  4    compressed
//   614  1    reserved
//   615  31   creator
//   646  32   indexTag
//   678  1    archive
//   679  1    stripAccents    1 = accent-insensitive
//   680  1    foldCase        1 = case-insensitive
//   681  1    relativePaths   1 = document paths relative to the document root
//   682  1    flagsValid      0 in records of older indexes
//   683  10   reserved
//   693  4    updateCount     creation sets 1, every lock for writing adds 1
//   697  4    keyFileVersion  current key file (index/indexfiles.h)
//   701  162  reserved
//   863  ...  the field table in its text form (import/indexfieldtable.h)
// Reserved bytes are read and written back unchanged.
//
// The file is hostile input: a file shorter than the record, a wrong
// signature, negative counters or a key-file version outside 0..10^9 are
// refused; every text ends inside its field, so the longest name read is
// 39 characters; flags read as 0 or 1.
#ifndef INDEX_INDEXINFO_H
#define INDEX_INDEXINFO_H

#include "objects/memory/safenew.h"

#include <cstdint>

class IndexFieldTable;

class IndexInfo : public SafeObject {
public:
    static constexpr int32_t kRecordSize = 863;
    static constexpr int16_t kVersion = 500;
    static constexpr int32_t kSignature = 411;
    static constexpr int32_t kDocRootSize = 512;
    static constexpr int32_t kNameSize = 40;
    static constexpr int32_t kCreatorSize = 31;
    static constexpr int32_t kIndexTagSize = 32;

    IndexInfo();          // cleared, with an empty field table
    ~IndexInfo();
    IndexInfo(const IndexInfo &) = delete;
    IndexInfo &operator=(const IndexInfo &) = delete;

    // Every number, text and flag 0 or empty, the field table emptied.
    void clear();
    // Reads the record and the field table. 0, or -1 when the file cannot
    // be opened or the record is refused (the values are then cleared).
    int read(const char *path);
    // Writes the record and the field table into a new file beside path
    // ("INDEX_I.IX~") and renames it over path, so that the file always
    // holds one whole record; a replacement refused (a reader holding the
    // old file) is tried again every 20 ms for about half a second. 0, or
    // -1 with the old file as it was.
    int write(const char *path) const;

    // The record's bytes (kRecordSize of them) to and from a buffer; decode
    // gives -1 for a record it refuses (see above), leaving the values
    // cleared. Reading and writing go through these two alone.
    void encode(uint8_t *bytes) const;
    int decode(const uint8_t *bytes, int32_t size);

    IndexFieldTable &fieldTable() { return *fieldTable_; }
    const IndexFieldTable &fieldTable() const { return *fieldTable_; }

    int16_t version;
    int32_t signature;
    int32_t docCount;
    int32_t dirCount;
    int32_t obsoleteCount;
    int32_t fragmentCount;
    uint8_t reserved1[24];
    int32_t wordCount;
    char docRoot[kDocRootSize];
    char name[kNameSize];
    int32_t created;
    int32_t updated;
    int32_t compressed;
    uint8_t reserved2;
    char creator[kCreatorSize];
    char indexTag[kIndexTagSize];
    uint8_t archive;
    uint8_t stripAccents;
    uint8_t foldCase;
    uint8_t relativePaths;
    uint8_t flagsValid;
    uint8_t reserved3[10];
    int32_t updateCount;
    int32_t keyFileVersion;
    uint8_t reserved4[162];

private:
    IndexFieldTable *fieldTable_;   // owned
};

#endif

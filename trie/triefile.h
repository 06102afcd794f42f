// TrieFile: a disk-resident ordered map from byte-string keys (1 to 511
// bytes, no zero byte; longer keys are cut) to a 12-byte value area of
// three 32-bit values. It is the word dictionary under KeyFile: the index
// keeps its words, field names and other typed keys in it.
//
// The file is a sequence of 4096-byte pages read and written through the
// page cache (TrieCache, 50 slots): the header page at offset 0, leaf pages
// holding the keys in order and chained both ways (TrieLeafNode), and
// record pages holding a crit-bit trie over the first keys of the leaves
// (TrieRecord). Page id p (4097 and up) lies at offset (p - 4096) x 4096.
//
// Header page (little-endian):
//   0   8  magic: 0xFF "QMZ KF" 0x00
//   8   2  version, 4
//  10   4  key count (keys added by insertion; the two sentinels not counted)
//  14   4  interior count: record pages
//  18   4  leaf count
//  22   2  0
//  24   2  maximum key length (511, or what create was given when 512 or more)
//  26   4  page id of the root record page
//  30   4  page count, header page included (next page id = 4096 + count)
//  34   4  page id of the first leaf
//  38   2  peak number of cache pages locked at one time
//  40 4056 user area: zero in a new file, carried unchanged
// A new file holds the root record page 4097 (one node: bit 0, prefix
// 0xFF, left 4098, right 4099) and two leaves: 4098 with the sentinel key
// 0x01 (value 1) below the limit 0xFF, and 4099 with the sentinel 0xFF
// (value -1) below the limit of 32 bytes 0xFF. Walks visit the sentinels;
// callers know them by their values. Storable keys lie between them.
//
// Results are 0 for success and -1 for failure unless said otherwise.
// Every failure that can leave the file short of what callers were told
// (a page that could not be written, a damaged page met on the way, a full
// file) is also kept as a sticky error: getError() reports it, and close()
// returns -1, until the next open or create. A damaged file never makes a
// lookup or walk loop or read outside a page.
//
// One thread at a time per key file; the split percentage is process-wide.
#ifndef TRIE_TRIEFILE_H
#define TRIE_TRIEFILE_H

#include "io/iofile.h"
#include "objects/memory/safenew.h"
#include "trie/triecache.h"
#include "trie/triekey.h"

#include <cstdint>

class XString;
class TriePtr;

// Sticky errors of a key file.
constexpr int32_t kTrieErrorNone = 0;
constexpr int32_t kTrieErrorDamaged = 1;   // a page or link of the file is not sound
constexpr int32_t kTrieErrorWrite = 2;     // a page or the header could not be written
constexpr int32_t kTrieErrorFull = 3;      // the file cannot grow by another page
constexpr int32_t kTrieErrorCache = 4;     // no cache slot could be had
constexpr int32_t kTrieErrorReadOnly = 5;  // a change was asked of a file opened to read

class TrieFile : public SafeObject {
public:
    static constexpr int32_t kCacheSlots = 50;
    static constexpr uint16_t kVersion = 4;
    static constexpr int32_t kHeaderUserArea = 40;  // offset of the user area

    TrieFile();
    virtual ~TrieFile();  // closes
    TrieFile(const TrieFile &) = delete;
    TrieFile &operator=(const TrieFile &) = delete;

    // Makes a new, empty key file (an existing file of that name is
    // replaced) and leaves it open for reading and writing (mode 7).
    int create(const char *name, int32_t maxKeyLength);
    // Opens an existing key file with the mode bits of io/openmode.h. -1
    // when it cannot be opened or its header is not sound.
    int open(const char *name, int32_t mode);
    // When open: writes every changed page and then the header (when the
    // mode allows writing) and closes. -1 when anything could not be
    // written or a sticky error was recorded while the file was open.
    int close();
    // Closes and opens again with the same name and mode ("Unable to reopen
    // keyfile" on the error channel when that fails).
    int reopen();
    bool isOpen() const { return mode_ != 0; }
    int32_t getMode() const { return mode_; }
    // Lets the file go (IOFile::suspend), keeping the cached pages and
    // every figure; the next page read takes it again (io/file.h). Only for
    // a file opened for reading, which holds no page to write.
    void suspend();

    // The first value of the key, or -1 when it is absent. The current leaf
    // becomes the leaf that would hold the key.
    int32_t find(const char *key);
    // Positions on the key when present (result its value), else on the
    // greatest key below it within the leaf that would hold it (slot 0 of
    // that leaf when none is smaller), result -1.
    int32_t findLTE(const char *key);
    // The first leaf, slot 0 (the sentinel 0x01): 0 when the file holds a
    // key, else -1; the position is taken in either case.
    int first();
    // The next key (first() without a position); -1, position unchanged,
    // after the last key.
    int next();
    // The previous key; -1 without a position or at the first key.
    int prev();

    // The current key's first value (first() without a position); -1 when
    // there is no key at the position.
    int32_t getValue();
    // The current key's three values: 0, or -1 when there is no key there.
    int getValues(int32_t values[3]);
    // The current key with a terminator, at most size - 1 bytes: 0 or -1.
    int getKey(char *buffer, int32_t size);
    int getKey(XString &out);
    // Replace the first value, or all three, of the current key; the page is
    // marked changed so that the new values reach the file. 0 or -1.
    int setValue(int32_t value);
    int setValues(const int32_t values[3]);

    // Adds the key or replaces its value area. `previous` receives the old
    // area when the key existed, zeros when it was added. 0 when the key is
    // stored, -1 when it was refused (no leaf holds it, the file is closed
    // or read-only, or a page could not be had); existed() tells which.
    int insert(const char *key, const int32_t values[3], int32_t previous[3]);
    // The same with the value area (value, 0, 0); *previous is set only
    // when the key existed (previous may be null).
    int insert(const char *key, int32_t value, int32_t *previous);
    // 0 after an insertion that added the key, 1 otherwise.
    int existed() const { return existed_; }

    // The share of a full leaf's 4073 data bytes that stays in its left
    // half (50 at start; the index uses 90 for keys that arrive in order).
    static void setSplitPercent(int32_t percent);
    static int32_t splitPercent();

    // The sticky error (kTrieError...): the first failure since the last
    // open or create, a page write that failed included.
    int32_t getError() const
    {
        return error_ != kTrieErrorNone ? error_ : (cache_.writeFailed() ? kTrieErrorWrite : kTrieErrorNone);
    }

    // Header fields of the open file.
    int32_t keyCount() const;
    int32_t interiorCount() const;
    int32_t leafCount() const;
    int32_t pageCount() const;
    uint32_t rootId() const;
    uint32_t firstLeafId() const;
    int32_t maxKeyLength() const;
    int32_t storedPeakLocked() const;
    const uint8_t *userArea() const { return header_ + kHeaderUserArea; }
    const TrieCache &cache() const { return cache_; }

private:
    friend class TriePtr;

    enum class PageKind { Any, Leaf, Record };

    // Header fields (see the layout above).
    static constexpr int32_t kOffVersion = 8;
    static constexpr int32_t kOffKeyCount = 10;
    static constexpr int32_t kOffInteriorCount = 14;
    static constexpr int32_t kOffLeafCount = 18;
    static constexpr int32_t kOffMaxKey = 24;
    static constexpr int32_t kOffRoot = 26;
    static constexpr int32_t kOffPageCount = 30;
    static constexpr int32_t kOffFirstLeaf = 34;
    static constexpr int32_t kOffPeakLocked = 38;

    // A page of the file, checked against the header and its id stamp;
    // null (sticky error set) when it is not there or not sound.
    uint8_t *fetchPage(uint32_t id, PageKind kind);
    uint32_t allocatePage(PageKind kind, uint8_t **page);
    void fail(int32_t error, const char *what);
    bool isWritable() const { return (mode_ & (kOpenWrite | kOpenCreate)) != 0; }
    bool inKeyRange(const uint8_t *key, int32_t length) const;
    int writeHeader();

    uint32_t findLTELeaf(const uint8_t *key, int32_t length);
    int32_t lookup(const TempKeyInfo &key, bool orLower);
    // The entry at the position, or null.
    uint8_t *currentEntry(uint8_t **page);

    int insertKey(TempKeyInfo &work, uint8_t *previous);
    int splitAndInsert(uint32_t leafId, TempKeyInfo &work, uint8_t *previous, uint32_t &chosen);
    int addBranch(const TempKeyInfo &separator, uint32_t leafId);
    int splitRecord(TriePtr &q, int32_t depth);
    // Puts a split page's old root node (s, bit) into its parent's page.
    int promoteRoot(const TempKeyInfo &s, int32_t bit, uint32_t pageId, uint32_t left, uint32_t right,
                    int32_t depth);

    void setHeaderU32(int32_t offset, uint32_t value);
    uint32_t headerU32(int32_t offset) const;

    uint8_t header_[kTriePageSize];   // copy of the header page
    uint8_t scratch_[kTriePageSize];  // the left half of a split
    IOFile_Static pageFile_;
    TrieCache cache_;
    int32_t mode_ = 0;
    uint32_t leafId_ = 0;  // current leaf, 0 for none
    int32_t cursor_ = 0;   // current slot in it
    int32_t leafSteps_ = 0;  // leaf steps in one direction (next > 0, prev < 0), bounded
    int existed_ = 0;
    int32_t error_ = kTrieErrorNone;
};

#endif

// TrieCache: the page cache of the trie key file, 4096-byte pages addressed
// by page id in the key file. Page id p lies at file offset
// (p - 4096) x 4096, computed in 64 bits; the header page (offset 0) is
// written by TrieFile itself, never through the cache. Pages read from the
// file are checked for soundness: a damaged page reaches the cache as a
// zeroed page, whose missing id stamp TrieFile refuses.
//
// The full check reads every entry of a page, and with 50 slots over a
// large file most pages are read again and again. So the cache remembers,
// per page id, a keyed 64-bit hash of the bytes it found sound there or,
// while its owner vouches for the pages it hands over (trustWrites: the
// key file does while nothing has failed, since its changes keep a sound
// page sound), last wrote there. The table takes 8 bytes a page and grows
// with the file; the key is random per cache, so no file can be made to
// match a hash on purpose. A page read back with those very bytes is one
// that was sound and is not checked again; any other bytes are.
// forgetPages drops what it knows, which the key file does whenever it
// opens, creates or closes a file.
#ifndef TRIE_TRIECACHE_H
#define TRIE_TRIECACHE_H

#include "trie/genericcache.h"
#include "trie/trieleafnode.h"

#include <cstdint>

class IOFile;

// The most pages (header included) a key file may hold: the file layer
// refuses files of 2 GiB and more.
constexpr uint32_t kTrieMaxPageCount = 0x7FFFFFFF / kTriePageSize;  // 524287

// The file offset of a page id, or -1 when the id lies outside the file's
// reach (the header page id 4096 and below, or beyond kTrieMaxPageCount).
int64_t triePageOffset(uint32_t id);

class TrieCache : public GenericCache {
public:
    // The page file is owned by the TrieFile and must outlive the cache's
    // use of it; it may be null while the key file is closed.
    explicit TrieCache(int32_t slotCount, IOFile *pageFile = nullptr);
    ~TrieCache() override;

    void setPageFile(IOFile *pageFile) { pageFile_ = pageFile; }
    // Forgets the pages found sound or written: the next read of each is
    // checked in full.
    void forgetPages();
    // Whether pages written from now on count as sound (off at start).
    void trustWrites(bool trusted) { trustWrites_ = trusted; }

protected:
    // Writes the page at its offset: 0, or -1 (reported) for the header
    // page id or below, an id beyond reach, no file or a failed write.
    int flush(uint32_t id, const uint8_t *page) override;
    // Reads the page at its offset. A page beyond the end of the file is
    // zeroed (a new page), and so is a page that is not sound.
    void load(uint32_t id, uint8_t *page) override;
    bool loadFillsRecord() const override { return true; }

private:
    uint64_t pageHash(const uint8_t *page) const;
    // Records the hash of the page's bytes at its id (0: nothing known).
    // Without memory for the record nothing is kept and pages stay checked.
    void remember(uint32_t id, uint64_t hash);
    bool knows(uint32_t id, uint64_t hash) const;

    IOFile *pageFile_;
    uint64_t key_[kTriePageSize / 8];  // the hash key of this cache
    uint64_t final_;
    uint64_t *known_ = nullptr;   // per page id from 4097: hash, 0 unknown
    uint32_t knownCount_ = 0;
    bool trustWrites_ = false;
};

#endif

// TrieCache: the page cache of the trie key file, 4096-byte pages addressed
// by page id in the key file. Page id p lies at file offset
// (p - 4096) x 4096, computed in 64 bits; the header page (offset 0) is
// written by TrieFile itself, never through the cache. Pages read from the
// file are checked for soundness: a damaged page reaches the cache as a
// zeroed page, whose missing id stamp TrieFile refuses.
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
    explicit TrieCache(int32_t slotCount, IOFile *pageFile = nullptr)
        : GenericCache(kTriePageSize, slotCount), pageFile_(pageFile) {}

    void setPageFile(IOFile *pageFile) { pageFile_ = pageFile; }

protected:
    // Writes the page at its offset: 0, or -1 (reported) for the header
    // page id or below, an id beyond reach, no file or a failed write.
    int flush(uint32_t id, const uint8_t *page) override;
    // Reads the page at its offset. A page beyond the end of the file stays
    // zeroed (a new page); a page that is not sound is zeroed.
    void load(uint32_t id, uint8_t *page) override;

private:
    IOFile *pageFile_;
};

#endif

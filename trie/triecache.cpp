#include "trie/triecache.h"

#include "io/iofile.h"
#include "trie/trielog.h"
#include "trie/trierecord.h"

#include <cstring>

int64_t triePageOffset(uint32_t id)
{
    if (id <= kTrieFirstPageId)
        return -1;
    const int64_t offset = (static_cast<int64_t>(id) - kTrieFirstPageId) * kTriePageSize;
    if (offset + kTriePageSize > static_cast<int64_t>(kTrieMaxPageCount) * kTriePageSize)
        return -1;
    return offset;
}

int TrieCache::flush(uint32_t id, const uint8_t *page)
{
    if (id <= kTrieFirstPageId) {
        trieShowError("ERROR TrieCache::flush: id = %ld", static_cast<long>(id));
        return -1;
    }
    const int64_t offset = triePageOffset(id);
    File *file = pageFile_ != nullptr ? pageFile_->file() : nullptr;
    // Whole pages go straight to the file: one write each, and its failure
    // is seen at once instead of at some later block move.
    if (offset < 0 || file == nullptr || file->seek(static_cast<int32_t>(offset)) != 0 ||
        file->write(page, kTriePageSize) != kTriePageSize) {
        trieShowError("ERROR TrieCache::flush: page %ld not written", static_cast<long>(id));
        return -1;
    }
    return 0;
}

void TrieCache::load(uint32_t id, uint8_t *page)
{
    const int64_t offset = triePageOffset(id);
    if (offset < 0) {
        trieShowError("ERROR TrieCache::flush: id = %ld  ptr = %lld", static_cast<long>(id),
                      static_cast<long long>((static_cast<int64_t>(id) - kTrieFirstPageId) * kTriePageSize));
        return;
    }
    File *file = pageFile_ != nullptr ? pageFile_->file() : nullptr;
    if (file == nullptr || offset >= file->length())
        return;
    if (file->seek(static_cast<int32_t>(offset)) != 0 || file->read(page, kTriePageSize) < 0) {
        std::memset(page, 0, kTriePageSize);
        return;
    }
    const bool sound = page[0] == kTrieLeafType ? TrieLeafNode::isSound(page) : TrieRecord::isSound(page);
    if (!sound) {
        trieShowError("ERROR TrieCache::load: page %ld is damaged", static_cast<long>(id));
        std::memset(page, 0, kTriePageSize);
    }
}

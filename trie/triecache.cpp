/*
 * Reads and writes the 4096-byte pages of the key file for the generic cache and checks what it
 * reads. flush writes a page at the offset triePageOffset gives; load reads one back, hashes it
 * and runs the full check only when the hash differs from the one remembered for that id. Both
 * share the table known_: load enters what it has checked, flush what it wrote while writes are
 * trusted, and a failed write or a damaged page sets the entry to 0. load has no result, so
 * trouble shows only as a zeroed page.
 */
#include "trie/triecache.h"

#include "io/iofile.h"
#include "trie/trielog.h"
#include "trie/trierecord.h"

#include <chrono>
#include <cstring>
#include <new>
#include <random>

namespace {

// Each step can be undone, so different inputs never give the same result. 0 maps to 0: without
// the constant the key loop adds, a state of 0 would give nothing but zero keys.
uint64_t mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

} // namespace

TrieCache::TrieCache(int32_t slotCount, IOFile *pageFile)
    : GenericCache(kTriePageSize, slotCount), pageFile_(pageFile)
{
    std::random_device device;
    uint64_t state = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     reinterpret_cast<uintptr_t>(this);
    state = mix(state ^ ((static_cast<uint64_t>(device()) << 32) | device()));
    for (uint64_t &k : key_) {
        state = mix(state + 0x9E3779B97F4A7C15ull);
        k = state;
    }
    final_ = mix(state + 0x9E3779B97F4A7C15ull);
}

TrieCache::~TrieCache() { delete[] known_; }

void TrieCache::forgetPages()
{
    delete[] known_;
    known_ = nullptr;
    knownCount_ = 0;
}

uint64_t TrieCache::pageHash(const uint8_t *page) const
{
    // The universal hash of UMAC over 64-bit halves: the sum of the
    // products of key-shifted word pairs, kept to 128 bits. Two pages that
    // differ share the sum with a chance of about 2^-64 whatever their
    // bytes, as long as the key is not known. One multiply per 16 bytes,
    // in two independent sums so that they overlap.
    unsigned __int128 even = 0;
    unsigned __int128 odd = 0;
    // i counts 8-byte words: 512 words in 128 rounds, each key word used once. memcpy reads them
    // without asking for an aligned page.
    for (int32_t i = 0; i < kTriePageSize / 8; i += 4) {
        uint64_t a, b, c, d;
        std::memcpy(&a, page + 8 * i, 8);
        std::memcpy(&b, page + 8 * i + 8, 8);
        std::memcpy(&c, page + 8 * i + 16, 8);
        std::memcpy(&d, page + 8 * i + 24, 8);
        even += static_cast<unsigned __int128>(a + key_[i]) * (b + key_[i + 1]);
        odd += static_cast<unsigned __int128>(c + key_[i + 2]) * (d + key_[i + 3]);
    }
    const unsigned __int128 sum = even + odd;
    const uint64_t hash = mix(mix(static_cast<uint64_t>(sum) ^ final_) + static_cast<uint64_t>(sum >> 64));
    // 0 stands for unknown in known_, so a hash that comes out as 0 is kept as 1.
    return hash != 0 ? hash : 1;
}

void TrieCache::remember(uint32_t id, uint64_t hash)
{
    const int64_t offset = triePageOffset(id);
    if (offset < 0)
        return;
    // Page 4097 has index 0. The offset test above has refused ids up to 4096, so the subtraction
    // cannot wrap.
    const uint32_t index = id - kTrieFirstPageId - 1;
    if (index >= knownCount_) {
        if (hash == 0)
            return;
        // Doubles until the index fits: index 3000 on a table of 1024 gives 2048, then 4096. The
        // cap still covers the highest index, 524285.
        uint32_t count = knownCount_ < 1024 ? 1024 : knownCount_;
        while (count <= index)
            count *= 2;
        if (count > kTrieMaxPageCount)
            count = kTrieMaxPageCount;
        uint64_t *grown = new (std::nothrow) uint64_t[count];
        if (grown == nullptr)
            return;
        if (knownCount_ > 0)
            std::memcpy(grown, known_, sizeof *known_ * knownCount_);
        std::memset(grown + knownCount_, 0, sizeof *known_ * (count - knownCount_));
        delete[] known_;
        known_ = grown;
        knownCount_ = count;
    }
    known_[index] = hash;
}

bool TrieCache::knows(uint32_t id, uint64_t hash) const
{
    // For an id of 4096 or below the index wraps round, so the id is tested as well. pageHash
    // never gives 0, so an unknown entry matches no page.
    const uint32_t index = id - kTrieFirstPageId - 1;
    return id > kTrieFirstPageId && index < knownCount_ && known_[index] == hash;
}

int64_t triePageOffset(uint32_t id)
{
    if (id <= kTrieFirstPageId)
        return -1;
    // Id 4097 gives 4096; the last id accepted, 528382, gives 2147475456, so the casts to int32_t
    // in flush and load lose nothing.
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
        // The write may have stopped part way, so the page is checked at its next read.
        remember(id, 0);
        return -1;
    }
    remember(id, trustWrites_ ? pageHash(page) : 0);
    return 0;
}

void TrieCache::load(uint32_t id, uint8_t *page)
{
    const int64_t offset = triePageOffset(id);
    if (offset < 0) {
        trieShowError("ERROR TrieCache::flush: id = %ld  ptr = %lld", static_cast<long>(id),
                      static_cast<long long>((static_cast<int64_t>(id) - kTrieFirstPageId) * kTriePageSize));
        std::memset(page, 0, kTriePageSize);
        return;
    }
    File *file = pageFile_ != nullptr ? pageFile_->file() : nullptr;
    if (file == nullptr || offset >= file->length()) {
        std::memset(page, 0, kTriePageSize);
        return;
    }
    // A read that ends early leaves the rest zeroed (the file layer's rule).
    if (file->seek(static_cast<int32_t>(offset)) != 0 || file->read(page, kTriePageSize) < 0) {
        std::memset(page, 0, kTriePageSize);
        return;
    }
    const uint64_t hash = pageHash(page);
    if (knows(id, hash))
        return;
    // Any type byte other than a leaf's goes to the record check.
    const bool sound = page[0] == kTrieLeafType ? TrieLeafNode::isSound(page) : TrieRecord::isSound(page);
    if (!sound) {
        trieShowError("ERROR TrieCache::load: page %ld is damaged", static_cast<long>(id));
        std::memset(page, 0, kTriePageSize);
        remember(id, 0);
        return;
    }
    remember(id, hash);
}

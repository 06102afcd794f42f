/*
 * Drives the page cache's store operations directly against a real file, with no trie on top. A
 * page goes out through flush and comes back through load, and the tests compare bytes, file
 * length and logged errors. OpenTrieCache only widens access so that both calls can be made from
 * here.
 */
#include "trie/triecache.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "trie/trierecord.h"
#include "triefixture.h"

#include <gtest/gtest.h>

#include <cstring>

using triefixture::ErrorCapture;

namespace {

// Reaches the protected store operations.
class OpenTrieCache : public TrieCache {
public:
    using TrieCache::TrieCache;
    using TrieCache::flush;
    using TrieCache::load;
};

} // namespace

TEST(TrieCache, PagesLieAtTheirOffsetsAndTheHeaderIsNeverWritten)
{
    IoTestDir folder;
    IOFile_Static file;
    ASSERT_EQ(file.open(folder.file("pages.ix").c_str(), kModeCreateTruncate), 0);
    OpenTrieCache cache(4, &file);
    uint8_t page[kTriePageSize];
    TrieRecord::initEmpty(page, 4098);
    ASSERT_EQ(cache.flush(4098, page), 0);
    // One page is written, yet the length covers three: the header's place and page 4097 come
    // before it.
    EXPECT_EQ(file.file()->length(), 3 * 4096);  // page 4098 ends at 12288

    ErrorCapture errors;
    EXPECT_EQ(cache.flush(4096, page), -1);
    EXPECT_TRUE(errors.saw("ERROR TrieCache::flush: id = 4096"));
    // This page would start at 524287 * 4096 = 2147479552 and end exactly at 2147483648.
    EXPECT_EQ(cache.flush(4096 + 524287, page), -1);  // beyond 2 GiB
    EXPECT_EQ(file.file()->length(), 3 * 4096);

    uint8_t back[kTriePageSize];
    // A fill unlike the page, so that a load that copies nothing cannot pass the comparison.
    std::memset(back, 0x55, sizeof back);
    cache.load(4098, back);
    EXPECT_EQ(std::memcmp(back, page, sizeof back), 0);

    // Beyond the end: stays as the zeroed slot gave it.
    std::memset(back, 0, sizeof back);
    cache.load(4200, back);
    EXPECT_EQ(back[1], 0);
    file.close();
}

TEST(TrieCache, DamagedPagesArriveZeroed)
{
    IoTestDir folder;
    IOFile_Static file;
    ASSERT_EQ(file.open(folder.file("pages.ix").c_str(), kModeCreateTruncate), 0);
    OpenTrieCache cache(4, &file);
    uint8_t page[kTriePageSize];
    TrieRecord::initEmpty(page, 4097);
    TrieRecord(page).makeBranch(reinterpret_cast<const uint8_t *>("\xFF"), 1, 0);
    page[7 + 12] = 0x7F;  // prefix length field no longer matches: 0x7F01
    page[7 + 11] = 0x7F;
    // flush stores the damaged page without complaint; the check under test sits in load.
    ASSERT_EQ(cache.flush(4097, page), 0);
    ErrorCapture errors;
    uint8_t back[kTriePageSize] = {};
    cache.load(4097, back);
    // The buffer was zero beforehand, so the logged error is what tells a refused page from one
    // never read.
    EXPECT_TRUE(errors.saw("damaged"));
    for (uint8_t byte : back)
        ASSERT_EQ(byte, 0);
    file.close();
}

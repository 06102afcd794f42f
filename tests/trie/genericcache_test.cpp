#include "trie/genericcache.h"

#include "triefixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

using triefixture::ErrorCapture;

namespace {

// A store in memory that counts what the cache asks of it.
class CountingCache : public GenericCache {
public:
    CountingCache(int32_t recordSize, int32_t slots) : GenericCache(recordSize, slots) {}
    std::map<uint32_t, std::vector<uint8_t>> store;
    std::vector<uint32_t> written;
    std::vector<uint32_t> loaded;
    bool failWrites = false;

protected:
    int flush(uint32_t id, const uint8_t *record) override
    {
        written.push_back(id);
        if (failWrites)
            return -1;
        store[id].assign(record, record + recordSize());
        return 0;
    }
    void load(uint32_t id, uint8_t *record) override
    {
        loaded.push_back(id);
        auto it = store.find(id);
        if (it != store.end())
            std::memcpy(record, it->second.data(), it->second.size());
    }
};

} // namespace

TEST(GenericCache, KeepsRecordsAndReusesTheLeastRecentlyUsed)
{
    CountingCache cache(16, 3);
    ASSERT_TRUE(cache.isComplete());
    uint8_t *a = cache.get(1);
    uint8_t *b = cache.get(2);
    cache.get(3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.loaded.size(), 3u);
    EXPECT_EQ(cache.get(1), a);  // cached: no load, and now most recent
    EXPECT_EQ(cache.loaded.size(), 3u);
    a[0] = 'A';
    cache.setModified(a, true);
    b[0] = 'B';  // changed but not marked: never written
    cache.get(4);  // evicts 2, the least recently used
    EXPECT_TRUE(cache.written.empty());
    cache.get(5);  // evicts 3
    cache.get(6);  // evicts 1, which is modified: written first
    ASSERT_EQ(cache.written.size(), 1u);
    EXPECT_EQ(cache.written[0], 1u);
    EXPECT_EQ(cache.store[1][0], 'A');
    uint8_t *again = cache.get(1);
    EXPECT_EQ(again[0], 'A');
    EXPECT_EQ(cache.get(2)[0], 0);  // its unmarked change was lost, as promised
    EXPECT_EQ(cache.verify(again, 1), 0);
}

TEST(GenericCache, LockedRecordsStayAndAFullyLockedCacheHasNoRoom)
{
    CountingCache cache(16, 2);
    uint8_t *a = cache.get(1);
    uint8_t *b = cache.get(2);
    cache.lock(a);
    cache.lock(b);
    cache.lock(b);
    EXPECT_EQ(cache.peakLocked(), 2);
    ErrorCapture errors;
    EXPECT_EQ(cache.get(3), nullptr);
    EXPECT_TRUE(errors.saw("ERROR GenericCache: out of space"));
    EXPECT_EQ(cache.get(1), a);
    cache.unlock(b);
    EXPECT_EQ(cache.get(3), nullptr);  // b is still locked once
    cache.unlock(b);
    EXPECT_NE(cache.get(3), nullptr);  // b was the only unlocked slot
    EXPECT_EQ(cache.get(1), a);        // a never left
    cache.unlock(a);
    cache.unlock(a);  // not locked: stays at 0
    EXPECT_EQ(cache.lockedCount(), 0);
    EXPECT_EQ(cache.peakLocked(), 2);
}

TEST(GenericCache, PutFlushAllAndFailedWrites)
{
    CountingCache cache(8, 4);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t *r = cache.put(bytes, 9, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[2], 3);
    EXPECT_EQ(r[3], 0);  // the rest zero
    EXPECT_TRUE(cache.loaded.empty());
    cache.flushAll();
    EXPECT_TRUE(cache.written.empty());  // put does not mark
    cache.setModified(r, true);
    cache.failWrites = true;
    cache.flushAll();
    EXPECT_EQ(cache.written.size(), 1u);
    EXPECT_TRUE(cache.writeFailed());
    cache.flushAll();
    EXPECT_EQ(cache.written.size(), 1u);  // treated as written
    EXPECT_TRUE(cache.writeFailed());     // and remembered

    ErrorCapture errors;
    uint8_t foreign[16] = {};
    cache.setModified(foreign + 8, true);
    EXPECT_TRUE(errors.saw("ERROR GenericCache: bad item"));
    EXPECT_EQ(cache.verify(foreign + 8, 9), -1);
    EXPECT_EQ(cache.verify(r, 10), -1);
    EXPECT_TRUE(errors.saw("failed (id = 9)"));
    EXPECT_EQ(cache.get(0), nullptr);
}

TEST(GenericCache, EmptyingDiscardsEverything)
{
    CountingCache cache(8, 2);
    uint8_t *r = cache.get(1);
    cache.setModified(r, true);
    cache.lock(r);
    ASSERT_EQ(cache.buildSlots(), 0);
    EXPECT_EQ(cache.lockedCount(), 0);
    cache.flushAll();
    EXPECT_TRUE(cache.written.empty());
    EXPECT_NE(cache.get(2), nullptr);
    EXPECT_NE(cache.get(3), nullptr);
    EXPECT_NE(cache.get(4), nullptr);  // both slots free again and reusable

    CountingCache tooMany(8, 128);
    EXPECT_FALSE(tooMany.isComplete());
    EXPECT_EQ(tooMany.get(1), nullptr);
}

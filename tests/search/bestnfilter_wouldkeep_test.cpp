// BestNFilter::wouldKeep is what the index search asks before it reads a
// document's record: it must say yes exactly for the documents add stores.
#include "search/bestnfilter.h"

#include "import/retrdocinfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A filter that only counts what it is asked to store.
class CountingFilter : public BestNFilter {
public:
    explicit CountingFilter(int32_t n) : BestNFilter(n) { ok_ = 1; }
    int32_t store(RetrDocInfo &) override { return stored++; }
    void finish() override {}
    void release(int32_t) override {}
    void restore(int32_t, RetrDocInfo &) override {}
    int32_t stored = 0;
};

TEST(BestNFilterWouldKeep, SaysYesExactlyWhenAddStores)
{
    std::mt19937 random(7);
    for (const int32_t n : {1, 2, 10, 100}) {
        for (const int32_t range : {1, 3, 50, 100000}) {
            CountingFilter filter(n);
            std::uniform_int_distribution<int32_t> score(0, range);
            RetrDocInfo doc;
            for (int i = 0; i < 2000; ++i) {
                doc.Score = score(random);
                const bool predicted = filter.wouldKeep(doc.Score);
                const int32_t before = filter.stored;
                filter.add(doc);
                ASSERT_EQ(predicted, filter.stored != before) << "n " << n << " range " << range << " at " << i;
            }
            EXPECT_EQ(filter.keptCount(), n);
        }
    }
}

TEST(BestNFilterWouldKeep, AFilterThatIsNotOkKeepsNothing)
{
    RetrDocInfo doc;
    doc.Score = 5;
    MemBestNFilter filter(nullptr);
    EXPECT_FALSE(filter.isOk());
    EXPECT_FALSE(filter.wouldKeep(5));
}

}  // namespace

// The lists of a real index read through the reader's shortcuts: counting an
// id's hit positions before reading or passing over them must leave every
// id and position as the plain walk gives them. The index holds the
// system's licence texts, added by three jobs (so that a word's list is a
// chain of pieces) and one document of all of them joined four times, whose common
// words have cite blocks larger than any reader's buffer.
#include "licencelists.h"

#include "io/iofile.h"
#include "trie/citetable.h"
#include "trie/refreader.h"
#include "memorybuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace indexerfixture;

namespace {

namespace fs = std::filesystem;

struct Doc {
    int32_t id = 0;
    int32_t counted = -1;            // what the shortcut said, -1 when not asked
    bool read = true;                // false: the positions were passed over
    std::vector<int32_t> positions;  // as stored
};

std::vector<int32_t> stored(CiteTable &table)
{
    std::vector<int32_t> out;
    for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward())
        out.push_back(p);
    return out;
}

// How each id's positions are taken.
enum class Way { kPlain, kCountThenRead, kCountThenSkip, kPeekCountRead, kMixed };

std::vector<Doc> walk(IOFile &file, int32_t offset, Way way, bool &damaged)
{
    RefReader reader;
    reader.attach(&file);
    std::vector<Doc> out;
    if (reader.open(offset) != 0) {
        damaged = true;
        return out;
    }
    int32_t n = 0;
    for (int32_t id = reader.getId(); id != 0 && out.size() < 200000; id = reader.getId(), ++n) {
        Doc doc;
        doc.id = id;
        CiteTable table;
        Way now = way == Way::kMixed ? static_cast<Way>(n % 4) : way;
        switch (now) {
        case Way::kPlain:
            EXPECT_EQ(reader.readCites(table), 0);
            doc.positions = stored(table);
            break;
        case Way::kCountThenRead:
            EXPECT_EQ(reader.countCites(doc.counted), 0);
            EXPECT_EQ(reader.readCites(table), 0);
            doc.positions = stored(table);
            break;
        case Way::kCountThenSkip:
            EXPECT_EQ(reader.countCites(doc.counted), 0);
            EXPECT_EQ(reader.skipCites(), 0);
            doc.read = false;
            break;
        default: {
            int32_t peeked = -1;
            if (reader.peekCiteCount(peeked)) {
                doc.counted = peeked;
            } else {
                EXPECT_EQ(reader.countCites(doc.counted), 0);
            }
            EXPECT_EQ(reader.readCites(table), 0);
            doc.positions = stored(table);
            break;
        }
        }
        out.push_back(doc);
    }
    damaged = reader.isDamaged();
    return out;
}


TEST_F(RealLists, CountingHitsFirstReadsTheSameIdsAndPositions)
{
    std::vector<std::pair<std::string, int32_t>> offsets;
    if (!build(offsets))
        GTEST_SKIP() << "no licence texts in /usr/share/common-licenses";
    ASSERT_GT(offsets.size(), 1000u);

    size_t longest = 0;   // bytes of the largest cite block
    size_t counts = 0;
    for (const int32_t bufferSize : {64, 512, 4096}) {
        IOFile file(bufferSize);
        ASSERT_EQ(file.open((folder + "/INDEX_R.IX").c_str(), kModeReadShared), 0);
        for (const auto &[word, offset] : offsets) {
            bool damaged = false;
            const std::vector<Doc> plain = walk(file, offset, Way::kPlain, damaged);
            ASSERT_FALSE(damaged) << word;
            ASSERT_FALSE(plain.empty()) << word;
            for (const Doc &d : plain) {
                // Positions are stored with the width of the largest.
                const size_t width = d.positions.empty() ? 1 : 32 - __builtin_clz(static_cast<uint32_t>(d.positions[0]));
                longest = std::max(longest, d.positions.size() * width / 8);
            }
            for (const Way way : {Way::kCountThenRead, Way::kCountThenSkip, Way::kPeekCountRead, Way::kMixed}) {
                const std::vector<Doc> other = walk(file, offset, way, damaged);
                ASSERT_FALSE(damaged) << word;
                ASSERT_EQ(other.size(), plain.size()) << word << " way " << static_cast<int>(way);
                for (size_t k = 0; k < plain.size(); ++k) {
                    ASSERT_EQ(other[k].id, plain[k].id) << word;
                    if (other[k].counted >= 0) {
                        ASSERT_EQ(static_cast<size_t>(other[k].counted), plain[k].positions.size())
                            << word << " id " << plain[k].id << " buffer " << bufferSize;
                        ++counts;
                    }
                    if (other[k].read)
                        ASSERT_EQ(other[k].positions, plain[k].positions) << word << " id " << plain[k].id;
                }
            }
        }
    }
    // The joined text's common words need blocks beyond the largest buffer.
    EXPECT_GT(longest, 4096u);
    EXPECT_GT(counts, 10000u);
}

// The ids a merge stops at when it passes over every id above each target
// in turn, reading the positions of each id it stops at; through passAbove
// or through skipCites() and getId() alone. As the merge does, an id that
// does not fall below the one before ends the list. (Damaged lists: in
// refreader_test.cpp.)
struct Stops {
    std::vector<Doc> docs;
    bool damaged = false;
    bool operator==(const Stops &o) const
    {
        if (damaged != o.damaged || docs.size() != o.docs.size())
            return false;
        for (size_t k = 0; k < docs.size(); ++k)
            if (docs[k].id != o.docs[k].id || docs[k].positions != o.docs[k].positions)
                return false;
        return true;
    }
};

Stops passing(InputBuffer &buffer, int32_t offset, const std::vector<int32_t> &targets, bool fast)
{
    RefReader reader;
    reader.attach(&buffer);
    Stops out;
    reader.open(offset);
    int32_t id = reader.getId();
    auto next = [&reader](int32_t previous) {
        const int32_t n = reader.getId();
        return n != 0 && n >= previous ? 0 : n;
    };
    for (const int32_t target : targets) {
        while (id > target) {
            if (fast) {
                id = reader.passAbove(target);
                if (id <= target)
                    break;
            }
            reader.skipCites();
            id = next(id);
        }
        if (id == 0)
            break;
        Doc doc;
        doc.id = id;
        CiteTable table;
        reader.readCites(table);
        doc.positions = stored(table);
        out.docs.push_back(doc);
        id = next(id);
    }
    out.damaged = reader.isDamaged();
    return out;
}

TEST_F(RealLists, PassingOverIdsStopsWhereSkippingEachStops)
{
    std::vector<std::pair<std::string, int32_t>> offsets;
    if (!build(offsets))
        GTEST_SKIP() << "no licence texts in /usr/share/common-licenses";
    std::ifstream in(folder + "/INDEX_R.IX", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    std::mt19937 random(17);
    size_t stops = 0;
    for (const int32_t block : {64, 4096}) {
        for (const auto &[word, offset] : offsets) {
            std::vector<int32_t> targets;
            for (int32_t t = 40 + static_cast<int32_t>(random() % 40); t > 0; t -= 1 + static_cast<int32_t>(random() % 12))
                targets.push_back(t);
            MemoryBuffer plain(bytes, block);
            MemoryBuffer quick(bytes, block);
            const Stops skipped = passing(plain, offset, targets, false);
            const Stops passed = passing(quick, offset, targets, true);
            ASSERT_FALSE(skipped.damaged) << word;
            ASSERT_TRUE(passed == skipped) << word << " block " << block;
            stops += skipped.docs.size();
        }
    }
    EXPECT_GT(stops, 5000u);
}

}  // namespace

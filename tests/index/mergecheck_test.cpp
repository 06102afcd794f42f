// The merge checks each word record's references before anything of it
// reaches the index. References that lie in the track reader's block are
// checked in place, others (long lists, records across a block's end) field
// by field: both must give the same verdicts, record by record.
#include "index/mergefile.h"
#include "index/xwordsorter.h"
#include "mergefixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using namespace mergefixture;

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t u32(const std::string &b, size_t at)
{
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
           (static_cast<uint8_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

void putU32(std::string &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

struct Record {
    std::string word;
    size_t counts = 0;   // offset of refLen, citeCount, docIdCount
    uint32_t refLen = 0;
};

class MergeCheckTest : public ::testing::Test {
protected:
    // One track: short words of one or two documents at every offset
    // against the reader's 512-byte blocks, and a word of 300 documents
    // whose references span several blocks.
    void SetUp() override
    {
        TestIndex scratch;
        OpenIndexFiles scratchTarget(scratch.keys, scratch.refs);
        MergeFile m(scratchTarget, nullptr);
        ASSERT_EQ(m.setName(scratch.path("SOUND.TMP").c_str()), 0);
        ASSERT_EQ(m.openFileBuffer(), 0);
        ASSERT_EQ(m.startTrack(), 0);
        auto word = [&](const std::string &w, int32_t docs, int32_t positions) {
            ASSERT_EQ(m.putWord(w.c_str(), static_cast<int16_t>(w.size())), 0);
            for (int32_t d = docs; d >= 1; --d) {
                ASSERT_EQ(m.putDoc(d * 7), 0);
                for (int32_t p = positions; p >= 1; --p)
                    ASSERT_EQ(m.putPosition(p * 13 + d), 0);
            }
        };
        for (int32_t i = 0; i < 60; ++i)
            word("a" + std::to_string(100 + i), 1 + i % 2, 1 + i % 3);
        word("long", 300, 3);
        for (int32_t i = 0; i < 60; ++i)
            word("z" + std::to_string(100 + i), 1 + i % 2, 1 + i % 5);
        ASSERT_EQ(m.endTrack(), 0);
        starts = {m.trackStart(0)};
        ASSERT_EQ(m.merge(nullptr), 0);
        const std::string full = readFile(scratch.path("SOUND.TMP"));
        ASSERT_GT(full.size(), 42u + 1024u);
        sound = full.substr(0, full.size() - 42 - 1024);
        for (size_t at = static_cast<size_t>(starts[0]); at + 2 <= sound.size();) {
            const size_t len = static_cast<uint8_t>(sound[at]) | (static_cast<uint8_t>(sound[at + 1]) << 8);
            if (len == 0)
                break;
            Record r;
            r.word = sound.substr(at + 2, len);
            r.counts = at + 2 + len;
            r.refLen = u32(sound, r.counts);
            records.push_back(r);
            at = r.counts + 12 + r.refLen;
        }
        ASSERT_EQ(records.size(), 121u);
    }

    int mergeBytes(const std::string &bytes)
    {
        writeFile(index.path("CHECK.TMP"), bytes);
        MergeFile m(target, nullptr);
        if (m.adoptFile(index.path("CHECK.TMP").c_str(), starts.data(), static_cast<int32_t>(starts.size())) != 0)
            return -2;
        return m.merge(nullptr);
    }

    TestIndex index;
    OpenIndexFiles target{index.keys, index.refs};
    std::vector<int32_t> starts;
    std::string sound;
    std::vector<Record> records;
};

TEST_F(MergeCheckTest, SoundRecordsAtEveryOffsetMerge)
{
    ASSERT_EQ(mergeBytes(sound), 0);
    const auto all = index.all();
    ASSERT_EQ(all.size(), 121u);
    EXPECT_EQ(all.at("long").list.size(), 300u);
    EXPECT_EQ(all.at("long").docs, 300);
    EXPECT_EQ(all.at("long").cites, 900);
    EXPECT_EQ(all.at("z159").list, (List{{14, {67, 54, 41, 28, 15}}, {7, {66, 53, 40, 27, 14}}}));
}

// Counts that the references do not bear out, and references whose last
// byte (the run's terminator and fill) is spoilt: the record is refused,
// wherever it lies.
TEST_F(MergeCheckTest, EachDamagedRecordIsRefusedWhereverItLies)
{
    struct Damage {
        const char *name;
        size_t field;    // 4 citeCount, 8 docIdCount; 12 the last reference byte
        int32_t delta;   // added to the count, or the byte's new value
    };
    const Damage damages[] = {
        {"one position more", 4, 1}, {"one document more", 8, 1}, {"a terminator spoilt", 12, 0xFF},
        {"a fill bit set", 12, -1},
    };
    for (size_t r = 0; r < records.size(); r += (r < 55 || r > 65) ? 7 : 1) {
        const Record &rec = records[r];
        for (const Damage &d : damages) {
            SCOPED_TRACE(rec.word + ": " + d.name);
            std::string bytes = sound;
            if (d.field == 12) {
                const size_t last = rec.counts + 12 + rec.refLen - 1;
                bytes[last] = static_cast<char>(d.delta >= 0 ? d.delta : static_cast<uint8_t>(bytes[last]) | 1);
                if (bytes[last] == sound[last])
                    continue;   // the last byte held a set low bit already
            } else {
                putU32(bytes, rec.counts + d.field, u32(sound, rec.counts + d.field) + static_cast<uint32_t>(d.delta));
            }
            EXPECT_EQ(mergeBytes(bytes), -1);
            Entry e;
            EXPECT_FALSE(index.entry(rec.word, e));
        }
    }
}

} // namespace

// The soundness checks of the pages read from a key file against plain
// reference checks written from the page layout, over the pages of a real
// key file and over many damaged copies of them (bytes changed in the
// headers, the slot arrays, the entries and the nodes): the fast checks
// must accept and refuse exactly the same pages.
#include "trie/trieleafnode.h"
#include "trie/trierecord.h"
#include "trie/triefile.h"

#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

int32_t i16(const uint8_t *p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int compareBytes(const uint8_t *a, int32_t aLength, const uint8_t *b, int32_t bLength)
{
    const int32_t common = aLength < bLength ? aLength : bLength;
    const int order = std::memcmp(a, b, static_cast<size_t>(common));
    if (order != 0)
        return order;
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// A leaf as the layout allows it: counts, offsets and lengths inside the
// data area, keys of 1 to 511 bytes without a zero, strictly ascending and
// below the limit key.
bool referenceLeafSound(const uint8_t *page)
{
    const uint8_t *data = page + kLeafHeaderSize;
    const auto entry = [data](int32_t offset, int32_t &length) {
        if (offset < 0 || offset > kLeafDataSize - kLeafEntryHeader)
            return false;
        length = i16(data + offset);
        return length >= 0 && length <= 512 && offset + kLeafEntryHeader + length <= kLeafDataSize;
    };
    if (page[0] != kTrieLeafType)
        return false;
    const int32_t count = i16(page + 7);
    const int32_t low = i16(page + 9);
    if (count < 1 || count > 501 || low < 2 * count || low > kLeafDataSize || i16(page + 11) != low - 2 * count)
        return false;
    const int32_t limitOffset = i16(page + 13);
    int32_t limitLength = 0;
    if (!entry(limitOffset, limitLength) || limitOffset < low || limitLength < 1 ||
        std::memchr(data + limitOffset + kLeafEntryHeader, 0, static_cast<size_t>(limitLength)) != nullptr)
        return false;
    const uint8_t *before = nullptr;
    int32_t beforeLength = 0;
    for (int32_t slot = 0; slot < count; ++slot) {
        const int32_t offset = i16(data + 2 * slot);
        int32_t length = 0;
        if (offset < low || !entry(offset, length) || length < 1 || length > 511)
            return false;
        const uint8_t *key = data + offset + kLeafEntryHeader;
        if (std::memchr(key, 0, static_cast<size_t>(length)) != nullptr)
            return false;
        if (before != nullptr && compareBytes(before, beforeLength, key, length) >= 0)
            return false;
        before = key;
        beforeLength = length;
    }
    return compareBytes(before, beforeLength, data + limitOffset + kLeafEntryHeader, limitLength) < 0;
}

// A record page as the layout allows it: nodes that tile the used area,
// each prefix as long as its bit asks and ended by a zero, every link
// inside the page to a node start with a greater bit.
bool referenceRecordSound(const uint8_t *page)
{
    const uint8_t *area = page + kRecordHeaderSize;
    const int32_t used = i16(page + 5);
    if (page[0] != kTrieRecordType || used < 0 || used > kRecordNodeArea)
        return false;
    std::vector<int32_t> bitAt(kRecordNodeArea, -1);
    std::vector<int32_t> starts;
    int32_t offset = 0;
    while (offset < used) {
        if (offset + kRecordNodeHeader + 1 > used)
            return false;
        const int32_t bit = i16(area + offset + 8);
        const int32_t n = i16(area + offset + 10);
        if (bit < 0 || bit >= 4096 || n != bit / 8 + 1 || offset + kRecordNodeHeader + n > used ||
            area[offset + 12 + n] != 0)
            return false;
        bitAt[offset] = bit;
        starts.push_back(offset);
        offset += n + kRecordNodeHeader;
    }
    if (offset != used)
        return false;
    for (const int32_t start : starts)
        for (const uint32_t link : {u32(area + start), u32(area + start + 4)}) {
            if (link >= kTrieFirstPageId)
                continue;
            if (link == 0 || link >= static_cast<uint32_t>(used) || bitAt[link] <= bitAt[start])
                return false;
        }
    return true;
}

// The pages of a key file with leaves of short and long keys and several
// record pages.
std::vector<std::vector<uint8_t>> realPages()
{
    IoTestDir dir;
    const std::string path = dir.file("PAGES.IX");
    {
        TrieFile file;
        EXPECT_EQ(file.create(path.c_str(), 512), 0);
        std::mt19937 random(99);
        for (int32_t i = 0; i < 30000; ++i) {
            std::string word = i % 3 == 0 ? "a-long-common-beginning-of-many-keys-" : "";
            const int32_t length = 1 + static_cast<int32_t>(random() % (i % 97 == 0 ? 300 : 12));
            for (int32_t c = 0; c < length; ++c)
                word.push_back(static_cast<char>(0x21 + random() % 0xDE));
            file.insert(word.c_str(), i, nullptr);
        }
        EXPECT_EQ(file.close(), 0);
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<uint8_t>> pages;
    for (size_t at = kTriePageSize; at + kTriePageSize <= bytes.size(); at += kTriePageSize)
        pages.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + kTriePageSize));
    return pages;
}

TEST(PageSoundness, RealPagesAreSound)
{
    const std::vector<std::vector<uint8_t>> pages = realPages();
    ASSERT_GT(pages.size(), 100u);
    int32_t records = 0;
    for (const std::vector<uint8_t> &page : pages) {
        if (page[0] == kTrieLeafType) {
            EXPECT_TRUE(TrieLeafNode::isSound(page.data()));
        } else {
            ++records;
            EXPECT_TRUE(TrieRecord::isSound(page.data()));
        }
    }
    EXPECT_GT(records, 3);
}

TEST(PageSoundness, DamagedPagesAreJudgedAsTheReferenceJudgesThem)
{
    const std::vector<std::vector<uint8_t>> pages = realPages();
    std::mt19937 random(4242);
    int32_t refused = 0;
    int32_t accepted = 0;
    for (int32_t round = 0; round < 60000; ++round) {
        std::vector<uint8_t> page = pages[random() % pages.size()];
        const bool leaf = page[0] == kTrieLeafType;
        const int32_t changes = 1 + static_cast<int32_t>(random() % 3);
        for (int32_t c = 0; c < changes; ++c) {
            size_t at;
            switch (random() % 4) {
            case 0:  // the page header
                at = random() % 23;
                break;
            case 1:  // the slot array or the first nodes
                at = 7 + random() % 200;
                break;
            case 2:  // anywhere in the used part
                at = random() % kTriePageSize;
                break;
            default:  // near the top, where leaf entries start
                at = kTriePageSize - 1 - random() % 600;
                break;
            }
            switch (random() % 3) {
            case 0:
                page[at] = static_cast<uint8_t>(random());
                break;
            case 1:
                page[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            default:
                page[at] = static_cast<uint8_t>(random() % 2 == 0 ? 0 : page[at] + 1);
                break;
            }
        }
        // Sometimes a leaf passed as a record page and the other way round.
        if (random() % 16 == 0)
            page[0] = leaf ? kTrieRecordType : kTrieLeafType;
        const bool expectLeaf = referenceLeafSound(page.data());
        const bool expectRecord = referenceRecordSound(page.data());
        ASSERT_EQ(TrieLeafNode::isSound(page.data()), expectLeaf) << "round " << round;
        ASSERT_EQ(TrieRecord::isSound(page.data()), expectRecord) << "round " << round;
        (expectLeaf || expectRecord ? accepted : refused) += 1;
    }
    // Both verdicts must have been tried often.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}

// The cache does not check again a page whose bytes it wrote or found
// sound; bytes changed on disk behind its back are checked all the same.
TEST(PageSoundness, APageDamagedOnDiskWhileOpenIsCaughtWhenReadBack)
{
    IoTestDir dir;
    const std::string path = dir.file("BEHIND.IX");
    TrieFile file;
    ASSERT_EQ(file.create(path.c_str(), 512), 0);
    std::vector<std::string> words;
    for (int32_t i = 0; i < 20000; ++i)
        words.push_back("w" + std::to_string(100000 + i * 7 % 20000));
    for (size_t i = 0; i < words.size(); ++i)
        ASSERT_EQ(file.insert(words[i].c_str(), static_cast<int32_t>(i), nullptr), 0);
    // The first leaf has been written and read back; lookups of the upper
    // half of the keys (over 60 leaves) push it out of the 50 slots again.
    const uint32_t first = file.firstLeafId();
    EXPECT_EQ(file.find("\x01"), 1);
    for (int32_t round = 0; round < 3; ++round)
        for (int32_t i = 10000; i < 20000; i += 7)
            EXPECT_NE(file.find(("w" + std::to_string(100000 + i)).c_str()), -1);
    {
        // The first leaf's key count, changed in the file itself.
        std::fstream raw(path, std::ios::in | std::ios::out | std::ios::binary);
        raw.seekp(static_cast<std::streamoff>(first - 4096) * kTriePageSize + 7);
        const char count[2] = {0x7F, 0x7F};
        raw.write(count, 2);
    }
    EXPECT_EQ(file.getError(), kTrieErrorNone);
    EXPECT_EQ(file.find("\x01"), -1);
    EXPECT_EQ(file.getError(), kTrieErrorDamaged);
    file.close();
}

} // namespace

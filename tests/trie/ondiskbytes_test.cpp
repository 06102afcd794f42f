// The stored bytes of a document-id list file and of a key file stay what
// they were: both are written here from fixed inputs and compared byte for
// byte with files the writers produced before their speed work
// (tests/data/trie/README.md). The list file is also read back, with and
// without its hit positions, so that the readers' faster paths are held to
// the same lists.
//
// TRV_REWRITE_FIXTURES=1 writes the fixtures anew instead of comparing;
// only for a deliberate change of a file format.
#include "trie/citetable.h"
#include "trie/keyfile.h"
#include "trie/refreader.h"
#include "trie/refwriter.h"

#include "io/iotestdir.h"
#include "memorybuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::string fixture(const char *name) { return std::string(TRV_TEST_DATA_DIR) + "/trie/" + name; }

bool rewriting() {
    const char *flag = std::getenv("TRV_REWRITE_FIXTURES");
    return flag != nullptr && *flag == '1';
}

std::vector<uint8_t> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The first differing offset, or -1 when equal.
int64_t firstDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i);
    return a.size() == b.size() ? -1 : static_cast<int64_t>(n);
}

void compareWithFixture(const char *name, const std::vector<uint8_t> &written) {
    if (rewriting()) {
        writeFile(fixture(name), written);
        return;
    }
    const std::vector<uint8_t> expected = readFile(fixture(name));
    ASSERT_FALSE(expected.empty()) << "fixture " << name << " is missing";
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_EQ(firstDifference(written, expected), -1) << name << " differs from the stored bytes";
}

// One list: runs of ids with the hit positions of each id.
struct Entry {
    int32_t id;
    std::vector<int32_t> cites;
};
struct List {
    std::vector<std::vector<Entry>> runs;
    int32_t offset = 0;
};

// Every run width from 1 to 31, runs whose ids repeat across a run break,
// cite blocks of every width from tiny to several hundred positions (the
// reader seeks over long ones), and lists without any hits interleaved.
std::vector<List> makeLists() {
    std::mt19937 random(424242);
    std::vector<List> lists;
    for (int32_t width = 1; width <= 31; ++width) {
        for (int32_t variant = 0; variant < 3; ++variant) {
            List list;
            const int32_t runs = 1 + static_cast<int32_t>(random() % 3);
            int32_t lastId = 0;
            for (int32_t r = 0; r < runs; ++r) {
                const uint32_t top = width == 31 ? 0x7FFFFFFFu : (1u << width) - 1u;
                const uint32_t low = width == 1 ? 1u : (1u << (width - 1));
                uint32_t id = r > 0 && lastId != 0 && variant == 1 ? static_cast<uint32_t>(lastId)
                                                                   : low + random() % (top - low + 1u);
                std::vector<Entry> run;
                const int32_t length = 1 + static_cast<int32_t>(random() % 40);
                for (int32_t k = 0; k < length && id >= 1; ++k) {
                    Entry entry;
                    entry.id = static_cast<int32_t>(id);
                    if (variant != 2) {
                        const int32_t shape = static_cast<int32_t>(random() % 8);
                        int32_t n = shape == 0 ? 0 : shape < 6 ? 1 + static_cast<int32_t>(random() % 6)
                                                               : 60 + static_cast<int32_t>(random() % 600);
                        int32_t position = 1 + static_cast<int32_t>(random() % (shape == 7 ? 2000000000u : 70000u));
                        for (int32_t c = 0; c < n && position > 0; ++c) {
                            entry.cites.push_back(position);
                            position -= 1 + static_cast<int32_t>(random() % 300);
                        }
                    }
                    run.push_back(entry);
                    const uint32_t step = 1u + random() % (id / 4u + 1u);
                    if (step >= id) break;
                    id -= step;
                }
                lastId = run.back().id;
                list.runs.push_back(run);
            }
            lists.push_back(list);
        }
    }
    return lists;
}

std::vector<uint8_t> writeLists(std::vector<List> &lists) {
    MemoryBuffer buffer(512);
    RefWriter writer;
    writer.attach(&buffer);
    CiteTable table;
    // An empty list first: offset 0 is no link, so no list that others
    // continue into may start there.
    writer.open(0);
    writer.endList(0);
    // Every third list is continued by the next one through a link, which
    // is written in front of it: continuation offsets are known only later,
    // so the lists go to the file in order and each link points backwards.
    for (size_t l = 0; l < lists.size(); ++l) {
        List &list = lists[l];
        list.offset = buffer.getLength();
        writer.open(list.offset);
        for (size_t r = 0; r < list.runs.size(); ++r) {
            for (const Entry &entry : list.runs[r]) {
                writer.putId(entry.id);
                if (l % 3 == 2) continue;
                table.clear();
                for (const int32_t c : entry.cites) table.add(c);
                writer.writeCites(table);
            }
            if (r + 1 < list.runs.size()) writer.endRun();
        }
        writer.endList(l % 3 == 1 ? lists[l - 1].offset : 0);
    }
    return buffer.bytes();
}

TEST(OnDiskBytes, ListFileMatchesTheStoredBytes) {
    std::vector<List> lists = makeLists();
    const std::vector<uint8_t> bytes = writeLists(lists);
    compareWithFixture("reflists.bin", bytes);
}

TEST(OnDiskBytes, ListFileReadsBackWithAndWithoutHits) {
    std::vector<List> lists = makeLists();
    const std::vector<uint8_t> bytes = writeLists(lists);
    MemoryBuffer buffer(bytes, 512);
    for (const bool withHits : {true, false}) {
        RefReader reader;
        reader.attach(&buffer);
        CiteTable table;
        for (size_t l = 0; l < lists.size(); ++l) {
            // The ids the reader should see: the list's own, merged where an
            // id repeats across a run break, then its continuation's.
            std::vector<Entry> expected;
            std::vector<size_t> chain{l};
            if (l % 3 == 1) chain.push_back(l - 1);
            for (const size_t part : chain)
                for (const auto &run : lists[part].runs)
                    for (const Entry &entry : run) {
                        const bool hits = part % 3 != 2;
                        if (!expected.empty() && expected.back().id == entry.id && hits) {
                            expected.back().cites.insert(expected.back().cites.end(), entry.cites.begin(),
                                                         entry.cites.end());
                            continue;
                        }
                        expected.push_back(entry);
                        if (!hits) expected.back().cites.clear();
                    }
            reader.open(lists[l].offset);
            size_t seen = 0;
            for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
                ASSERT_LT(seen, expected.size()) << "list " << l;
                EXPECT_EQ(id, expected[seen].id) << "list " << l << " entry " << seen;
                if (l % 3 != 2) {
                    if (withHits) {
                        table.clear();
                        ASSERT_EQ(reader.readCites(table), 0) << "list " << l;
                        std::vector<int32_t> got;
                        for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward())
                            got.push_back(p);
                        EXPECT_EQ(got, expected[seen].cites) << "list " << l << " entry " << seen;
                    } else {
                        ASSERT_EQ(reader.skipCites(), 0) << "list " << l;
                    }
                }
                ++seen;
            }
            EXPECT_EQ(seen, expected.size()) << "list " << l;
            EXPECT_FALSE(reader.isDamaged()) << "list " << l;
        }
    }
}

TEST(OnDiskBytes, KeyFileMatchesTheStoredBytes) {
    IoTestDir dir;
    const std::string path = dir.file("GOLDEN.IX");
    {
        KeyFile keys;
        ASSERT_EQ(keys.create(path.c_str(), 64), 0);
        std::mt19937 random(777);
        // Enough words of varied lengths and shared prefixes to split leaves
        // and record pages several times.
        for (int32_t i = 0; i < 6000; ++i) {
            std::string word;
            const int32_t length = 1 + static_cast<int32_t>(random() % 14);
            for (int32_t c = 0; c < length; ++c) word.push_back(static_cast<char>('a' + random() % (c < 2 ? 4 : 26)));
            int32_t previous = 0;
            keys.insert(static_cast<int32_t>(random() % 3), word.c_str(), i + 1, previous);
        }
        ASSERT_EQ(keys.close(), 0);
    }
    compareWithFixture("keyfile.ix", readFile(path));
}

}  // namespace

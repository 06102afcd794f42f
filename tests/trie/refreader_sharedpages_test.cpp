// Readers of many lists at once over one reference file that keeps pages,
// as the readers of one search share it: every list gives the ids and hit
// positions a reader of its own over a plain file gives, however the pages
// the readers share come and go. The lists are those of a real index whose
// word lists are chains of pieces (licencelists.h).
#include "licencelists.h"

#include "io/file.h"
#include "io/iofile.h"
#include "trie/citetable.h"
#include "trie/refreader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Doc {
    int32_t id = 0;
    std::vector<int32_t> positions;
    bool operator==(const Doc &o) const { return id == o.id && positions == o.positions; }
};

std::vector<int32_t> stored(CiteTable &table)
{
    std::vector<int32_t> out;
    for (int32_t p = table.getFirstForward(); p != 0; p = table.getNextForward())
        out.push_back(p);
    return out;
}

// One list read on its own through a plain file.
std::vector<Doc> alone(File &file, int32_t offset, int32_t bufferSize)
{
    IOFile buffer(bufferSize);
    EXPECT_EQ(buffer.attach(&file, offset), 0);
    RefReader reader;
    reader.attach(&buffer);
    reader.open(offset);
    std::vector<Doc> out;
    for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
        CiteTable table;
        EXPECT_EQ(reader.readCites(table), 0);
        out.push_back({id, stored(table)});
    }
    EXPECT_FALSE(reader.isDamaged());
    buffer.detach();
    return out;
}

TEST_F(RealLists, ReadersSharingKeptPagesReadWhatPlainReadersRead)
{
    std::vector<std::pair<std::string, int32_t>> offsets;
    if (!build(offsets))
        GTEST_SKIP() << "no licence texts in /usr/share/common-licenses";
    ASSERT_GT(offsets.size(), 1000u);
    const std::string path = folder + "/INDEX_R.IX";

    File plainFile;
    ASSERT_EQ(plainFile.open(path.c_str(), kModeReadShared), 0);
    plainFile.addRef();

    // Neighbouring keys, as a prefix gathers them: runs of keys in key
    // order, each run read by readers that all go on at once.
    constexpr size_t kGroup = 200;
    struct Setting {
        int32_t slots;
        int32_t pageSize;
    };
    // Few slots make pages go while readers still need them.
    for (const Setting setting : {Setting{2, 4096}, Setting{8, 16384}, Setting{128, 16384}}) {
        SCOPED_TRACE("slots " + std::to_string(setting.slots) + " page " + std::to_string(setting.pageSize));
        File shared;
        ASSERT_EQ(shared.open(path.c_str(), kModeReadShared), 0);
        shared.addRef();
        shared.keepReads(setting.slots, setting.pageSize);
        size_t lists = 0;
        for (size_t from = 0; from < offsets.size(); from += kGroup) {
            const size_t to = std::min(offsets.size(), from + kGroup);
            struct Reader {
                std::unique_ptr<IOFile> buffer;
                RefReader reader;
                std::vector<Doc> docs;
                bool done = false;
            };
            std::vector<Reader> readers(to - from);
            for (size_t k = 0; k < readers.size(); ++k) {
                Reader &r = readers[k];
                // Large buffers for the first readers, small ones after.
                r.buffer = std::make_unique<IOFile>(k < 16 ? 4096 : 512);
                ASSERT_EQ(r.buffer->attach(&shared, offsets[from + k].second), 0);
                r.reader.attach(r.buffer.get());
                r.reader.open(offsets[from + k].second);
            }
            // Each reader a few ids at a time in turn.
            for (bool any = true; any;) {
                any = false;
                for (Reader &r : readers) {
                    for (int step = 0; step < 3 && !r.done; ++step) {
                        const int32_t id = r.reader.getId();
                        if (id == 0) {
                            r.done = true;
                            break;
                        }
                        CiteTable table;
                        EXPECT_EQ(r.reader.readCites(table), 0);
                        r.docs.push_back({id, stored(table)});
                    }
                    any = any || !r.done;
                }
            }
            for (size_t k = 0; k < readers.size(); ++k) {
                const auto &[word, offset] = offsets[from + k];
                EXPECT_FALSE(readers[k].reader.isDamaged()) << word;
                const std::vector<Doc> want = alone(plainFile, offset, k < 16 ? 4096 : 512);
                ASSERT_FALSE(want.empty()) << word;
                ASSERT_EQ(readers[k].docs.size(), want.size()) << word;
                EXPECT_TRUE(readers[k].docs == want) << word;
                readers[k].buffer->detach();
                ++lists;
            }
        }
        EXPECT_EQ(lists, offsets.size());
        shared.close();
    }
    plainFile.close();
}

}  // namespace

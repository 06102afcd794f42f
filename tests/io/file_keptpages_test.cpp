// File::keepReads with pages: every block comes out of a kept page with the
// bytes, the result and the position a plain read gives, wherever it lies
// (inside a page, at its end, across the end of the data or beyond it), and
// whether or not it was asked to be kept.
#include "io/file.h"

#include "io/filelog.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void quiet(const char *) {}

struct Read {
    std::vector<char> bytes;
    int32_t result = 0;
    int32_t position = 0;
    int status = 0;
};

Read readAt(File &file, int32_t position, int32_t count, bool keep)
{
    Read r;
    r.bytes.assign(static_cast<size_t>(count), 'x');
    r.status = file.readAt(position, r.bytes.data(), count, keep, r.result);
    r.position = file.position();
    return r;
}

TEST(FileKeptPagesTest, BlocksFromKeptPagesReadAsPlainReads)
{
    setFileLogSink(quiet);
    setFileErrorSink(quiet);
    IoTestDir dir;
    // Two full pages of 4 KiB and part of a third.
    std::string data;
    for (int i = 0; i < 2 * 4096 + 1000; ++i)
        data.push_back(static_cast<char>('a' + (i * 7 + i / 13) % 26));
    const std::string path = dir.write("pages", data);

    struct Case {
        int32_t position;
        int32_t count;
        bool keep;
    };
    const Case cases[] = {
        {0, 512, true},       // keeps page 0
        {512, 512, false},    // inside it, not asked to keep
        {3584, 512, false},   // the page's last block
        {100, 37, true},      // a piece not on a block's bounds
        {4096, 512, false},   // page 1 not kept yet: a plain read
        {4096 + 300, 4096 - 300, true},   // keeps page 1
        {4096, 4096, false},  // the whole of it
        {8192 + 512, 512, true},          // the third page, cut short by the end
        {8192 + 900, 512, false},         // across the end of the data
        {8192 + 1000, 512, false},        // at the end
        {8192 + 2000, 64, true},          // beyond it
        {4000, 512, true},    // across two pages: a plain read
        {0, 8192, true},      // larger than a page
        {0, 512, true},       // page 0 again, still kept
        {-1, 16, true},       // a bad position
    };
    for (const int32_t slots : {1, 2, 8}) {
        File plain;
        File paged;
        ASSERT_EQ(plain.open(path.c_str(), kModeRead), 0);
        ASSERT_EQ(paged.open(path.c_str(), kModeRead), 0);
        plain.addRef();
        paged.addRef();
        paged.keepReads(slots, 4096);
        for (int round = 0; round < 2; ++round) {
            for (const Case &c : cases) {
                SCOPED_TRACE("slots " + std::to_string(slots) + " round " + std::to_string(round) + " at " +
                             std::to_string(c.position) + " count " + std::to_string(c.count));
                const Read want = readAt(plain, c.position, c.count, false);
                const Read got = readAt(paged, c.position, c.count, c.keep);
                EXPECT_EQ(got.status, want.status);
                EXPECT_EQ(got.result, want.result);
                EXPECT_EQ(got.position, want.position);
                EXPECT_EQ(got.bytes, want.bytes);
            }
        }
        plain.close();
        paged.close();
    }
}

// A page is read whole when its first block is kept: another block of it,
// never read before, comes from memory (here it still shows what the file
// held then, as the file stays held), and one of a page not kept from the
// file; once the file is found changed after a park, the pages go.
TEST(FileKeptPagesTest, ThePageAroundAKeptBlockIsReadOnce)
{
    setFileLogSink(quiet);
    setFileErrorSink(quiet);
    IoTestDir dir;
    const std::string path = dir.write("once", std::string(3 * 4096, 'a'));
    File file;
    ASSERT_EQ(file.open(path.c_str(), kModeReadShared), 0);
    file.addRef();
    file.keepReads(4, 4096);
    EXPECT_EQ(readAt(file, 0, 512, true).bytes, std::vector<char>(512, 'a'));
    const auto overwrite = [&path](char with, int32_t size) {
        File writer;
        ASSERT_EQ(writer.open(path.c_str(), kModeReadWrite | kOpenShareRead | kOpenShareWrite), 0);
        ASSERT_EQ(writer.seek(0), 0);
        const std::string bytes(static_cast<size_t>(size), with);
        ASSERT_EQ(writer.write(bytes.data(), size), size);
        writer.close();
    };
    overwrite('b', 3 * 4096);
    EXPECT_EQ(readAt(file, 2048, 512, false).bytes, std::vector<char>(512, 'a'));
    EXPECT_EQ(readAt(file, 4096 + 2048, 512, false).bytes, std::vector<char>(512, 'b'));
    // Parked while the file changes (its length shows it): the pages go.
    ASSERT_EQ(file.park(), 0);
    overwrite('c', 3 * 4096 + 1);
    EXPECT_EQ(readAt(file, 2048, 512, false).bytes, std::vector<char>(512, 'c'));
    file.close();
}

}  // namespace

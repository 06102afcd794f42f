// Writes and block copies through IOFile land every byte where it belongs,
// whatever the sizes of the two buffers, where a write or a copy starts
// within a block and how far it runs: pieces that end inside a block, on
// its last byte and across several blocks, and copies from a reader whose
// block holds the bytes in part, whole, or not at all.
#include "io/iofile.h"

#include "io/iotestdir.h"
#include "io/openmode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string pattern(size_t n, uint32_t seed)
{
    std::string bytes(n, '\0');
    for (char &c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

struct Sizes {
    int32_t inBuffer;
    int32_t outBuffer;
};

class IOBufferCopy : public ::testing::TestWithParam<Sizes> {
protected:
    IoTestDir dir_;
};

TEST_P(IOBufferCopy, PiecesOfEveryLengthLandInOrder)
{
    const Sizes sizes = GetParam();
    const std::string source = pattern(20000, 7);
    {
        std::ofstream(dir_.file("in"), std::ios::binary) << source;
    }
    IOFile input(sizes.inBuffer);
    ASSERT_EQ(input.open(dir_.file("in").c_str(), kModeRead), 0);
    IOFile output(sizes.outBuffer);
    ASSERT_EQ(output.open(dir_.file("out").c_str(), kModeCreateTruncate), 0);

    // Alternately written from memory and copied from the input, with
    // lengths around the buffer sizes; a skipped piece is consumed only.
    const int32_t lengths[] = {1, 7, 511, 512, 513, 1, 4095, 4096, 4097, 2, 1000, 3, 0, 8191, 17};
    std::string expected;
    size_t from = 0;
    int32_t step = 0;
    for (const int32_t n : lengths) {
        if (from + static_cast<size_t>(n) > source.size())
            break;
        switch (step++ % 3) {
        case 0:
            ASSERT_EQ(output.write(source.data() + from, n), 0);
            ASSERT_EQ(input.seek(static_cast<int32_t>(from + n)), 0);
            expected += source.substr(from, static_cast<size_t>(n));
            break;
        case 1:
            ASSERT_EQ(output.copyBlock(input, n, false, "in"), 0);
            expected += source.substr(from, static_cast<size_t>(n));
            break;
        default:
            ASSERT_EQ(output.copyBlock(input, n, true, "in"), 0);
            break;
        }
        from += static_cast<size_t>(n);
        ASSERT_EQ(input.position(), static_cast<int32_t>(from));
        ASSERT_EQ(output.position(), static_cast<int32_t>(expected.size()));
    }
    // A write at an earlier position comes back to where writing stood.
    ASSERT_EQ(output.writeAt(3, "abc", 3), 0);
    expected.replace(3, 3, "abc");
    ASSERT_EQ(output.position(), static_cast<int32_t>(expected.size()));
    ASSERT_EQ(output.write("end", 3), 0);
    expected += "end";
    ASSERT_EQ(output.close(), 0);
    input.close();
    EXPECT_EQ(readFile(dir_.file("out")), expected);
}

INSTANTIATE_TEST_SUITE_P(Buffers, IOBufferCopy,
                         ::testing::Values(Sizes{512, 512}, Sizes{4096, 512}, Sizes{512, 4096}, Sizes{4096, 65536},
                                           Sizes{1000, 777}));

} // namespace

/*
 * Streams text through a std::ostream into a cbstreambuf and records what its callback receives.
 * The collect function turns each delivery into one string of a vector, so the tests can check
 * both the joined text and where it was split. Delivery happens on flush, on destruction and
 * during long output.
 */
#include "objects/strings/cbstreambuf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The string is built from the pointer and count, so the text needs no terminator.
int32_t collect(void *data, const char *text, int32_t count) {
    static_cast<std::vector<std::string> *>(data)->emplace_back(text, count);
    return 0;
}

TEST(cbstreambuf, ThreeCharactersAndAFlushGiveOneCall) {
    std::vector<std::string> chunks;
    cbstreambuf buffer(collect, &chunks);
    std::ostream out(&buffer);
    out << "abc";
    out.flush();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], "abc");
    out.flush();
    EXPECT_EQ(chunks.size(), 1u);   // nothing pending, nothing delivered
}

TEST(cbstreambuf, DestroyingDeliversPendingOutput) {
    // The vector is declared outside the inner block because the buffer's destructor still calls
    // collect on it.
    std::vector<std::string> chunks;
    {
        cbstreambuf buffer(textCallback{collect, &chunks});
        std::ostream out(&buffer);
        out << "pending " << 42;
    }
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], "pending 42");
}

TEST(cbstreambuf, LongOutputArrivesWholeAndInOrder) {
    std::vector<std::string> chunks;
    std::string expected;
    {
        cbstreambuf buffer(collect, &chunks);
        std::ostream out(&buffer);
        for (int i = 0; i < 1000; ++i) {
            out << i << ',';
            expected += std::to_string(i) + ',';
        }
    }
    std::string got;
    for (const std::string &c : chunks) {
        EXPECT_LE(c.size(), static_cast<size_t>(cbstreambuf::kBufferSize));
        got += c;
    }
    // The numbers and commas come to 3890 characters, delivered in several pieces.
    EXPECT_EQ(got, expected);
    EXPECT_GT(chunks.size(), 1u);
}

TEST(cbstreambuf, NoFunctionDropsTheText) {
    cbstreambuf buffer(nullptr, nullptr);
    std::ostream out(&buffer);
    out << "lost" << std::flush;
    EXPECT_TRUE(out.good());
}

}  // namespace

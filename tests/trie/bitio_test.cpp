#include "trie/bitio.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "memorybuffer.h"

namespace {

TEST(BitIO, ThreeBitsAndFiveBitsMakeOneByte) {
    MemoryBuffer buffer;
    BitIO bits(&buffer);
    bits.writeBits(5, 3);
    bits.writeBits(1, 5);
    bits.flush();
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{0xA1}));

    BitIO reader;
    reader.attach(static_cast<InputBuffer *>(&buffer));
    ASSERT_EQ(reader.seekForRead(0), 0);
    EXPECT_EQ(reader.readBits(3), 5u);
    EXPECT_EQ(reader.readBits(5), 1u);
}

TEST(BitIO, FlushAtABoundaryWritesNothingAndPartialBytesAreZeroFilled) {
    MemoryBuffer buffer;
    BitIO bits(&buffer);
    bits.flush();
    EXPECT_TRUE(buffer.bytes().empty());
    bits.writeBit(1);
    bits.flush();
    bits.flush();
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{0x80}));
}

TEST(BitIO, ReadingPastTheEndGivesZeroBitsAndSetsTheEndFlag) {
    MemoryBuffer buffer(std::vector<uint8_t>{0xFF});
    BitIO bits;
    bits.attach(static_cast<InputBuffer *>(&buffer));
    EXPECT_EQ(bits.readBits(4), 0xFu);
    EXPECT_EQ(bits.bitsLeft(), 4);
    EXPECT_FALSE(buffer.atEnd());
    EXPECT_EQ(bits.readBits(12), 0xF00u);
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(bits.bitsLeft(), 0);
}

TEST(BitIO, ThirtyTwoBitFieldsKeepTheirTopBit) {
    MemoryBuffer buffer;
    BitIO bits(&buffer);
    bits.writeBits(0x80000000u, 32);
    bits.writeBits(0xFFFFFFFFu, 32);
    bits.writeBits(0x12345678u, 29);   // only the low 29 bits go out
    bits.flush();
    ASSERT_EQ(bits.seekForRead(0), 0);
    EXPECT_EQ(bits.readBits(32), 0x80000000u);
    EXPECT_EQ(bits.readBits(32), 0xFFFFFFFFu);
    EXPECT_EQ(bits.readBits(29), 0x12345678u & 0x1FFFFFFFu);
    EXPECT_EQ(bits.readBits(0), 0u);
    EXPECT_EQ(bits.readBits(-3), 0u);
}

TEST(BitIO, RandomFieldsRoundTripAcrossBlocks) {
    std::mt19937 random(7);
    std::vector<std::pair<uint32_t, int32_t>> fields;
    MemoryBuffer buffer(16);
    BitIO bits(&buffer);
    for (int i = 0; i < 5000; ++i) {
        const int32_t width = 1 + static_cast<int32_t>(random() % 32);
        const uint32_t value =
            width == 32 ? static_cast<uint32_t>(random()) : static_cast<uint32_t>(random()) & ((1u << width) - 1);
        fields.emplace_back(value, width);
        bits.writeBits(value, width);
    }
    bits.flush();
    ASSERT_EQ(bits.seekForRead(0), 0);
    for (const auto &field : fields) ASSERT_EQ(bits.readBits(field.second), field.first);
}

TEST(BitIO, WritingAtAnOffsetKeepsTheBytesBefore) {
    MemoryBuffer buffer(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4);
    BitIO bits(&buffer);
    ASSERT_EQ(bits.seekForWrite(8), 0);   // a full block lies before
    bits.writeBits(0xAB, 8);
    bits.writeBits(0x3, 2);
    bits.flush();
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0xAB, 0xC0}));
    BitIO none;
    EXPECT_EQ(none.seekForWrite(0), -1);
    EXPECT_EQ(none.readBits(8), 0u);
}

}  // namespace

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

// The batch calls against field-at-a-time calls on the same stream: groups
// of every width and of lengths from 1 to beyond one read piece, started
// at every bit offset, over small blocks; the bytes and what follows each
// group must agree.
TEST(BitIO, FieldGroupsMatchSingleFields) {
    std::mt19937 random(11);
    struct Group {
        int32_t lead;    // single bits before the group, to vary the offset
        int32_t width;
        std::vector<int32_t> values;
    };
    std::vector<Group> groups;
    for (int32_t width = 1; width <= 31; ++width)
        for (const int32_t length : {1, 2, 7, 64, 700}) {
            Group group{static_cast<int32_t>(random() % 8), width, {}};
            for (int32_t i = 0; i < length; ++i)
                group.values.push_back(static_cast<int32_t>(random() & ((1u << width) - 1u)));
            groups.push_back(group);
        }
    MemoryBuffer single(16);
    MemoryBuffer grouped(16);
    BitIO one(&single);
    BitIO many(&grouped);
    for (const Group &group : groups) {
        one.writeBits(0x55u, group.lead);
        many.writeBits(0x55u, group.lead);
        for (const int32_t value : group.values) one.writeBits(static_cast<uint32_t>(value), group.width);
        many.writeFields(group.values.data(), static_cast<int32_t>(group.values.size()), group.width);
        one.writeBits(5, 3);
        many.writeBits(5, 3);
    }
    one.flush();
    many.flush();
    ASSERT_EQ(single.bytes(), grouped.bytes());

    for (const bool skipping : {false, true}) {
        ASSERT_EQ(many.seekForRead(0), 0);
        for (const Group &group : groups) {
            ASSERT_EQ(many.readBits(group.lead), 0x55u & ((1u << group.lead) - 1u));
            if (skipping) {
                ASSERT_EQ(many.skipBits(static_cast<int64_t>(group.values.size()) * group.width), 0);
            } else {
                std::vector<int32_t> read(group.values.size());
                many.readFields(group.width, static_cast<uint32_t>(read.size()), read.data());
                ASSERT_EQ(read, group.values) << "width " << group.width;
            }
            ASSERT_EQ(many.readBits(3), 5u) << "width " << group.width;
        }
        EXPECT_FALSE(many.input()->atEnd());
    }
}

// A bit at a time straight from the bytes: what every read must deliver,
// zero bits past the end.
class BitByBit {
public:
    explicit BitByBit(const std::vector<uint8_t> &bytes) : bytes_(bytes) {}
    uint32_t read(int32_t n) {
        uint32_t value = 0;
        for (int32_t i = 0; i < n; ++i) value = (value << 1) | bit(at_++);
        return value;
    }
    void skip(int64_t n) { at_ += n; }
    int64_t at() const { return at_; }

private:
    uint32_t bit(int64_t at) const {
        const size_t byte = static_cast<size_t>(at >> 3);
        return byte < bytes_.size() ? (bytes_[byte] >> (7 - (at & 7))) & 1u : 0u;
    }
    const std::vector<uint8_t> &bytes_;
    int64_t at_ = 0;
};

// Random bytes read by random mixes of fields, field groups and skips, over
// blocks of many sizes (so that loads meet block ends at every offset) and
// past the end: the values, the buffer's position (the byte after the last
// bit used) and the end flag agree with the reference.
TEST(BitIO, EveryReadMatchesABitByBitReading) {
    std::mt19937 random(4242);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes(random() % 600);
        for (uint8_t &b : bytes) b = static_cast<uint8_t>(random());
        const int32_t block = 1 + static_cast<int32_t>(random() % 80);
        MemoryBuffer buffer(bytes, block);
        BitIO bits;
        bits.attach(static_cast<InputBuffer *>(&buffer));
        ASSERT_EQ(bits.seekForRead(0), 0);
        BitByBit want(bytes);
        const int64_t total = 8 * static_cast<int64_t>(bytes.size());
        while (want.at() < total + 64) {
            const uint32_t kind = random() % 8;
            if (kind < 4) {
                const int32_t n = 1 + static_cast<int32_t>(random() % 32);
                ASSERT_EQ(bits.readBits(n), want.read(n)) << "round " << round << " at " << want.at();
            } else if (kind < 6) {
                const int32_t width = 1 + static_cast<int32_t>(random() % 31);
                const uint32_t count = random() % 3 == 0 ? random() % 200 : random() % 8;
                std::vector<int32_t> got(count + 1, -1);
                bits.readFields(width, count, got.data());
                for (uint32_t i = 0; i < count; ++i)
                    ASSERT_EQ(static_cast<uint32_t>(got[i]), want.read(width))
                        << "round " << round << " field " << i << " width " << width;
                ASSERT_EQ(got[count], -1);
            } else {
                const int64_t n = random() % 2 ? random() % 12 : random() % 900;
                // A skip past the end fails as a seek does; only the bits
                // inside the data are compared then.
                if (want.at() + n > total) break;
                ASSERT_EQ(bits.skipBits(n), 0);
                want.skip(n);
            }
            if (want.at() <= total) {
                ASSERT_EQ(buffer.position(), (want.at() + 7) / 8) << "round " << round;
                ASSERT_EQ(bits.bitsLeft(), total - want.at());
                ASSERT_FALSE(buffer.atEnd());
            } else {
                ASSERT_TRUE(buffer.atEnd()) << "round " << round;
            }
        }
    }
}

// Random mixes of fields, field groups, flushes and bit resets, over blocks
// of many sizes: the bytes are those of a writer that appends one bit at a
// time.
TEST(BitIO, WrittenBytesMatchABitByBitWriter) {
    std::mt19937 random(2718);
    for (int round = 0; round < 200; ++round) {
        MemoryBuffer buffer(1 + static_cast<int32_t>(random() % 100));
        BitIO bits(&buffer);
        std::vector<uint8_t> want;
        int64_t at = 0;   // bits the reference holds
        auto put = [&](uint32_t value, int32_t n) {
            for (int32_t i = n - 1; i >= 0; --i, ++at) {
                if ((at & 7) == 0) want.push_back(0);
                if ((value >> i) & 1u) want.back() = static_cast<uint8_t>(want.back() | (0x80u >> (at & 7)));
            }
        };
        const int steps = static_cast<int>(random() % 400);
        for (int step = 0; step < steps; ++step) {
            const uint32_t kind = random() % 10;
            if (kind < 6) {
                const int32_t n = 1 + static_cast<int32_t>(random() % 32);
                const uint32_t value = static_cast<uint32_t>(random());
                bits.writeBits(value, n);
                put(n == 32 ? value : value & ((1u << n) - 1u), n);
            } else if (kind < 9) {
                const int32_t width = 1 + static_cast<int32_t>(random() % 32);
                std::vector<int32_t> values(random() % 40);
                for (int32_t &v : values) v = static_cast<int32_t>(random());
                bits.writeFields(values.data(), static_cast<int32_t>(values.size()), width);
                for (const int32_t v : values)
                    put(width == 32 ? static_cast<uint32_t>(v) : static_cast<uint32_t>(v) & ((1u << width) - 1u), width);
            } else if (random() % 2 == 0) {
                bits.flush();
                at = (at + 7) & ~int64_t{7};
            } else {
                // Whole bytes stay, the bits of a partial one are dropped.
                bits.resetBits();
                if ((at & 7) != 0) want.pop_back();
                at &= ~int64_t{7};
            }
        }
        bits.flush();
        ASSERT_EQ(buffer.bytes(), want) << "round " << round;
    }
}

TEST(BitIO, WrittenBytesReachTheBufferAtFlushAndAnUnflushedStreamLeavesItAlone) {
    MemoryBuffer buffer(16);
    {
        BitIO bits(&buffer);
        bits.writeBits(0xABCD, 16);
        bits.writeBits(1, 1);
        EXPECT_FALSE(bits.atByteBoundary());
        bits.flush();
        EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{0xAB, 0xCD, 0x80}));
        bits.writeBits(0xEF, 8);
    }
    // The owner may have freed the buffer before the stream ends: the byte
    // never flushed is not written.
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{0xAB, 0xCD, 0x80}));
    MemoryBuffer other(16);
    BitIO bits(&buffer);
    bits.writeBits(0x12, 8);
    bits.attach(&other);
    bits.writeBits(0x34, 8);
    bits.flush();
    EXPECT_EQ(buffer.bytes(), (std::vector<uint8_t>{0xAB, 0xCD, 0x80}));
    EXPECT_EQ(other.bytes(), (std::vector<uint8_t>{0x34}));
}

}  // namespace

// The sequential buffers: reads across blocks, zero-filled reads past the
// end, line reads, seeking (also backward on a source that cannot rewind),
// and the in-memory readers.
#include "io/inputbuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A source over bytes in memory, refilled in blocks of the buffer's size.
// It can go back to its start only when told so.
class MemorySource : public InputBuffer {
public:
    // length_ is taken from bytes_, as the parameter has already been moved from.
    MemorySource(std::string bytes, int32_t blockSize, bool canRewind)
        : InputBuffer(blockSize), bytes_(std::move(bytes)), canRewind_(canRewind)
    {
        restart();
        length_ = static_cast<int32_t>(bytes_.size());
    }
    int32_t refill() override
    {
        // The next block begins where reading stands: blockStart_ 512 and readPos_ 512 give 1024.
        // A negative blockStart_ counts as 0, so readPos_ alone decides.
        const int32_t start = (blockStart_ < 0 ? 0 : blockStart_) + readPos_;
        const int32_t left = static_cast<int32_t>(bytes_.size()) - start;
        // The last block is short: 1300 bytes in blocks of 512 give 512, 512 and 276. At the end n
        // is 0, which tells the reader that nothing follows.
        const int32_t n = left < bufferSize_ ? (left < 0 ? 0 : left) : bufferSize_;
        std::memcpy(buffer_, bytes_.data() + start, static_cast<std::size_t>(n));
        // start was worked out from the old values, so they change only now. Their sum stays the
        // same, and a refill therefore does not move the position.
        blockStart_ = start;
        readPos_ = 0;
        count_ = n;
        ++refills;
        return n;
    }
    int rewind() override
    {
        // The base class decides the result when going back is not allowed. Otherwise its rewind
        // still runs and only the result is replaced by 0.
        if (!canRewind_)
            return InputBuffer::rewind();
        InputBuffer::rewind();
        return 0;
    }
    int open(const char *, int32_t) override { return 0; }
    void getDateTime(DateTime &out) override { out.clear(); }
    const char *getName() override { return "memory"; }
    int close() override { return 0; }

    int refills = 0;

private:
    std::string bytes_;
    bool canRewind_;
};

std::string numbered(int n)
{
    // As 7 is odd, the values repeat only after 256 bytes, so a read that is off by less than that
    // gives a wrong byte.
    std::string bytes(static_cast<std::size_t>(n), '\0');
    for (int i = 0; i < n; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 3);
    return bytes;
}

TEST(InputBufferTest, ReadsAcrossBlocksAndPastTheEnd)
{
    const std::string bytes = numbered(1300);
    MemorySource source(bytes, 512, false);
    std::vector<char> out(1000, 'x');
    EXPECT_EQ(source.read(out.data(), 1000), 1000);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data(), 1000), 0);
    EXPECT_EQ(source.position(), 1000);
    std::fill(out.begin(), out.end(), 'x');
    // 300 of the 1300 bytes are left. The result counts real bytes only, and the 'x' filled in
    // before proves that read itself wrote the 100 zeros behind them.
    EXPECT_EQ(source.read(out.data(), 400), 300);
    EXPECT_EQ(std::memcmp(out.data(), bytes.data() + 1000, 300), 0);
    EXPECT_EQ(std::count(out.begin() + 300, out.begin() + 400, 0), 100);
    EXPECT_TRUE(source.atEnd());
    std::fill(out.begin(), out.end(), 'x');
    EXPECT_EQ(source.read(out.data(), 10), 0);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 10, 0), 10);
    EXPECT_EQ(source.getc(), 0);
    // A request for no bytes is refused with -1, which differs from the 0 given at the end of the
    // data.
    EXPECT_EQ(source.read(out.data(), 0), -1);
}

TEST(InputBufferTest, IntegersAreLittleEndianAndZeroPastTheEnd)
{
    // With blocks of 4 the long starts at byte 2 and takes two bytes from either block. The last
    // short finds only 0xAB, and its missing high byte counts as 0.
    MemorySource source(std::string("\x34\x12\x78\x56\x34\x12\xAB", 7), 4, false);
    EXPECT_EQ(source.readShort(), 0x1234);
    EXPECT_EQ(source.readLong(), 0x12345678);
    EXPECT_FALSE(source.atEnd());
    EXPECT_EQ(source.readShort(), 0x00AB);
    EXPECT_TRUE(source.atEnd());
}

TEST(InputBufferTest, ReadLine)
{
    // Blocks of 3 split the text into "abc", "\r\nd" and "ef", so the line end is met only after a
    // refill. The results count the line end: 3 + 2 = 5, then 3 for a last line without one, then
    // -1.
    MemorySource source("abc\r\ndef", 3, false);
    XString line;
    EXPECT_EQ(source.readLine(line), 5);
    EXPECT_STREQ(line.c_str(), "abc");
    EXPECT_EQ(source.readLine(line), 3);
    EXPECT_STREQ(line.c_str(), "def");
    EXPECT_EQ(source.readLine(line), -1);

    MemorySource longLine(std::string(40, 'a') + "\nnext\n", 16, false);
    char small[8];
    // Seven characters and the closing NUL fill the array. The 33 characters dropped are not in
    // the result.
    EXPECT_EQ(longLine.readLine(small, sizeof small), 7);  // the rest is consumed
    EXPECT_STREQ(small, "aaaaaaa");
    EXPECT_EQ(longLine.readLine(small, sizeof small), 5);
    EXPECT_STREQ(small, "next");
}

TEST(InputBufferTest, ForwardSeeksAndTheEnd)
{
    const std::string bytes = numbered(2000);
    MemorySource source(bytes, 512, false);
    ASSERT_EQ(source.seek(3 * 512 + 17), 0);
    EXPECT_EQ(source.getc(), static_cast<unsigned char>(bytes[3 * 512 + 17]));
    // getc left the position at 1554, so this goes to 1544, which is 3 * 512 + 8. A source that
    // cannot rewind can do this only while the byte is still in its buffer.
    ASSERT_EQ(source.seekRelative(-10), 0);  // inside the block
    EXPECT_EQ(source.getc(), static_cast<unsigned char>(bytes[3 * 512 + 8]));
    // One past the length of 2000. The seek fails but leaves the reader at the end, unlike the
    // failed backward seek in the next test.
    EXPECT_EQ(source.seek(2001), -1);
    EXPECT_TRUE(source.atEnd());
}

TEST(InputBufferTest, BackwardSeekWithoutRewindFailsAndKeepsThePlace)
{
    const std::string bytes = numbered(2000);
    MemorySource source(bytes, 512, false);
    ASSERT_EQ(source.seek(1500), 0);
    // Position 100 lies 1400 bytes back, more than a block, so the buffer cannot hold it. The
    // refusal has to come before any state changes, or the byte at 1500 would be lost.
    EXPECT_EQ(source.seek(100), -1);
    EXPECT_EQ(source.position(), 1500);
    EXPECT_EQ(source.getc(), static_cast<unsigned char>(bytes[1500]));

    MemorySource rewinding(bytes, 512, true);
    ASSERT_EQ(rewinding.seek(1500), 0);
    ASSERT_EQ(rewinding.seek(100), 0);
    EXPECT_EQ(rewinding.getc(), static_cast<unsigned char>(bytes[100]));
}

TEST(InputBufferTest, GetPrevAndSkippingWithANullBuffer)
{
    const std::string bytes = numbered(100);
    MemorySource source(bytes, 16, false);
    EXPECT_EQ(source.getPrev(), 0);
    // A null buffer skips the bytes: the position moves by 40, yet the result is 0 as nothing was
    // delivered.
    ASSERT_EQ(source.read(nullptr, 40), 0);
    EXPECT_EQ(source.position(), 40);
    // Looks back at byte 39 without moving; the position stays at 40.
    EXPECT_EQ(source.getPrev(), static_cast<unsigned char>(bytes[39]));
    EXPECT_EQ(source.position(), 40);
}

TEST(InputBufferTest, RandomBytesNeverReadOutsideTheData)
{
    // A fixed seed makes a failing round come back in the next run.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 700, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        MemorySource source(bytes, 1 + static_cast<int32_t>(random() % 64), false);
        XString line;
        int32_t guard = 0;
        // There are at most 699 bytes, so 1000 passes are reached only when reading stops making
        // progress.
        while (source.readLine(line) >= 0 && guard++ < 1000) {
            source.readShort();
            source.readLong();
        }
        EXPECT_LT(guard, 1000);
        // The numbers read above may run past the end and be filled up with zeros; such bytes must
        // not count in the position.
        EXPECT_LE(source.position(), static_cast<int32_t>(bytes.size()));
    }
}

TEST(InputBufferTest, TheBlockViewGivesTheBytesGetcWould)
{
    std::mt19937 random(777);
    for (int round = 0; round < 100; ++round) {
        const std::string bytes = numbered(static_cast<int>(random() % 900));
        MemorySource source(bytes, 1 + static_cast<int32_t>(random() % 70), false);
        std::string seen;
        for (int guard = 0; guard < 10000; ++guard) {
            const int32_t here = source.position();
            if (random() % 3 == 0) {
                // Negative at the end, where getc gives 0, which could also be a data byte.
                const int byte = source.nextByte();
                if (byte < 0)
                    break;
                seen.push_back(static_cast<char>(byte));
                continue;
            }
            const int32_t count = source.fillBlock();
            ASSERT_EQ(count, source.unreadCount());
            ASSERT_EQ(source.position(), here);  // bringing a block moves nothing
            if (count == 0)
                break;
            ASSERT_LE(here + count, static_cast<int32_t>(bytes.size()));
            // The + 1 lets n reach count, so a block is sometimes used up whole and sometimes left
            // in part or untouched. With n at 0 nothing moves, which is why the loop has a guard.
            const int32_t n = static_cast<int32_t>(random() % static_cast<uint32_t>(count + 1));
            seen.append(reinterpret_cast<const char *>(source.unreadBytes()), static_cast<std::size_t>(n));
            source.consumeUnread(n);
            ASSERT_EQ(source.position(), here + n);
        }
        EXPECT_EQ(seen, bytes) << "round " << round;
        EXPECT_EQ(source.fillBlock(), 0);
        EXPECT_TRUE(source.atEnd());
        EXPECT_EQ(source.unreadCount(), 0);
    }

    // After a seek the view starts at the new position; an empty source and
    // one without a buffer show nothing.
    const std::string bytes = numbered(300);
    MemorySource source(bytes, 64, false);
    ASSERT_EQ(source.seek(130), 0);
    ASSERT_GT(source.fillBlock(), 0);
    EXPECT_EQ(source.unreadBytes()[0], static_cast<unsigned char>(bytes[130]));
    MemorySource empty("", 64, false);
    EXPECT_EQ(empty.fillBlock(), 0);
    EXPECT_TRUE(empty.atEnd());
}

TEST(CharReadBufferTest, LinesWordsAndTokens)
{
    // A lone CR ends a line, so two of them enclose an empty one, while CR LF below counts as a
    // single end.
    CharReadBuffer crcr("a\r\rb", 4);
    XString line;
    crcr.readLine(line);
    EXPECT_STREQ(line.c_str(), "a");
    crcr.readLine(line);
    EXPECT_STREQ(line.c_str(), "");
    crcr.readLine(line);
    EXPECT_STREQ(line.c_str(), "b");
    EXPECT_TRUE(crcr.atEnd());

    CharReadBuffer crlf("a\r\nb", 4);
    crlf.readLine(line);
    EXPECT_STREQ(line.c_str(), "a");
    crlf.readLine(line);
    EXPECT_STREQ(line.c_str(), "b");

    CharReadBuffer words("  alpha beta", 12);
    XString word;
    EXPECT_EQ(words.readWord(word), 5);
    EXPECT_STREQ(word.c_str(), "alpha");
    // readWord skips the blanks before a word but leaves the one behind it unread.
    EXPECT_EQ(words.getc(), ' ');
    EXPECT_EQ(words.readWord(word), 4);
    EXPECT_STREQ(word.c_str(), "beta");

    CharReadBuffer tokens("a,,b;c", 6);
    XString token;
    tokens.readToken(token, ",;", false, true);
    EXPECT_STREQ(token.c_str(), "a");
    // Both commas are gone before "b" is read, so no empty token comes between. With false as the
    // last argument the ';' stays for getc.
    tokens.readToken(token, ",;", false, false);
    EXPECT_STREQ(token.c_str(), "b");
    EXPECT_EQ(tokens.getc(), ';');
    // The result is the number of bytes unread again: ";c" is 2, then "b;c" is 3.
    EXPECT_EQ(tokens.ungetc(), 2);
    EXPECT_EQ(tokens.ungetc(), 3);
}

TEST(CharReadBufferTest, IntegersAndSkipping)
{
    CharReadBuffer buffer("\x01\x02\x03\x04\x05\x06\x07", 7);
    EXPECT_EQ(buffer.readShort(), 0x0201);
    buffer.skip(1);
    EXPECT_EQ(buffer.readLong(), 0x07060504);
    // All 7 bytes are used: 2 for the short, 1 skipped, 4 for the long. Further reads give zeros.
    EXPECT_EQ(buffer.readShort(), 0);
    EXPECT_EQ(buffer.getc(), 0);
}

TEST(RwBufferTest, KeepsAtMostCapacityLessOne)
{
    RwBuffer buffer(8);
    // Ten bytes meet room for seven; the rest is dropped, as is the single byte put afterwards.
    buffer.write("0123456789", 10);
    EXPECT_EQ(buffer.writePosition(), 7);
    EXPECT_EQ(std::memcmp(buffer.data(), "0123456", 7), 0);
    buffer.putByte('x');
    EXPECT_EQ(buffer.writePosition(), 7);
    buffer.clear();
    buffer.putShort(0x0102);
    buffer.putLong(0x03040506);
    EXPECT_EQ(buffer.writePosition(), 6);
    // Makes the 6 bytes just written the readable content, so the numbers come back in the order
    // they were put.
    buffer.setData(buffer.data(), buffer.writePosition());
    EXPECT_EQ(buffer.readShort(), 0x0102);
    EXPECT_EQ(buffer.readLong(), 0x03040506);
}

}  // namespace

#include "import/text/binaryfilter.h"

#include "objects/text/alphabet.h"
#include "objects/strings/xstring.h"
#include "trie/memorybuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Everything the filter delivers up to its end.
std::string filtered(const std::vector<uint8_t> &bytes, int32_t blockSize = 64)
{
    MemoryBuffer source(bytes, blockSize);
    BinaryFilter filter;
    filter.setSource(&source);
    std::string out;
    for (char c; (c = filter.getChar()) != 0;) {
        out += c;
        if (out.size() > bytes.size() * 2 + 8)
            break;   // never more than the input could give
    }
    return out;
}

class BinaryFilterTest : public ::testing::Test {
protected:
    void TearDown() override { BinaryFilter::setTextCharacters(nullptr); }
};

TEST_F(BinaryFilterTest, DeliversRunsOfText)
{
    // One blank before the text although the first 0x00 and the new run
    // would each give one: a run that follows a blank needs no other.
    std::string input("\x00\x01Hello world\x00\x00\x02", 16);
    EXPECT_EQ(filtered(bytesOf(input)), " Hello world ");

    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        // The blank after "ab" comes when two bytes are collected already.
        {std::string("\x01\x01" "ab cdefg", 10), " cdefg"},
        // Five word characters start a run; four do not.
        {std::string("\x01\x01" "abcd\x01", 7), " "},
        {std::string("\x01\x01" "abcde\x01", 8), " abcde "},
        // Punctuation may start a run while at most two bytes are held.
        {std::string("\x01\x01" "(aword) x", 11), " (aword) x"},
        // Line ends of every kind inside a run become one line feed.
        {"line one\r\nline two\n\rthree\rfour\nfive", "line one\nline two\nthree\nfour\nfive"},
        // A later run is set off by one blank from text before it.
        {std::string("alpha\x01\x01\x01omega", 13), "alpha omega"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filtered(bytesOf(c.input)), c.expected) << c.input;
}

TEST_F(BinaryFilterTest, TellCountsPendingBytesAndSeekRestarts)
{
    MemoryBuffer source(bytesOf(std::string("\x01\x01" "abcdefgh", 10)));
    BinaryFilter filter;
    filter.setSource(&source);
    EXPECT_EQ(filter.getChar(), ' ');
    // "abcde" was read ahead to find the run; four of it are pending.
    EXPECT_EQ(filter.getChar(), 'a');
    EXPECT_EQ(filter.tell(), 3);
    std::string rest;
    for (char c; (c = filter.getChar()) != 0;)
        rest += c;
    EXPECT_EQ(rest, "bcdefgh");
    EXPECT_TRUE(filter.atEnd());
    EXPECT_EQ(filter.seek(2), 0);
    EXPECT_EQ(filter.getChar(), 'a');
}

TEST_F(BinaryFilterTest, TextCharacterListReplacesTheTable)
{
    XString listed;
    BinaryFilter::getTextCharacters(listed);
    const Alphabet &alphabet = Alphabet::global();
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool expected = b < 0x80 && (alphabet.isLetter(c) || std::ispunct(b) || std::isspace(b));
        EXPECT_EQ(listed.find(c) >= 0, expected) << b;
    }

    BinaryFilter::setTextCharacters("abcdefghi");   // 9: the default stays
    EXPECT_EQ(BinaryFilter::classOf('z'), BinaryFilter::kWordChar);
    BinaryFilter::setTextCharacters("abcdefghi.");  // 10: replaces it
    EXPECT_EQ(BinaryFilter::classOf('z'), BinaryFilter::kOther);
    EXPECT_EQ(BinaryFilter::classOf('a'), BinaryFilter::kWordChar);
    EXPECT_EQ(BinaryFilter::classOf('.'), BinaryFilter::kTextChar);
    EXPECT_EQ(BinaryFilter::classOf(' '), BinaryFilter::kTextChar);
    EXPECT_EQ(filtered(bytesOf("zzzzz abcde.fgh zz")), "  abcde.fgh  ");
    BinaryFilter::getTextCharacters(listed);
    EXPECT_EQ(std::string(listed.c_str()), std::string("\t\n\v\f\r .abcdefghi"));
    BinaryFilter::setTextCharacters(nullptr);
    EXPECT_EQ(BinaryFilter::classOf('z'), BinaryFilter::kWordChar);
}

TEST_F(BinaryFilterTest, RandomAndTruncatedBytesEnd)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> bytes(static_cast<size_t>(random() % 3000));
        for (uint8_t &b : bytes)
            b = static_cast<uint8_t>(round % 2 ? random() % 128 : random());
        const std::string out = filtered(bytes, 1 + static_cast<int32_t>(random() % 300));
        EXPECT_LE(out.size(), bytes.size() + bytes.size() / 2 + 1);
        for (char c : out)
            EXPECT_NE(BinaryFilter::classOf(static_cast<uint8_t>(c)), BinaryFilter::kOther);
    }
}

} // namespace

// The local path form of catalogued documents in both directions.
#include "filter/docpath.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatDocPath, WritesFolderAndIdInFiveHexDigitsAtLeast)
{
    EXPECT_EQ(FormatDocPath(291), "nbx00001/nbx00123");
    EXPECT_EQ(FormatDocPath(0), "nbx00000/nbx00000");
    EXPECT_EQ(FormatDocPath(255), "nbx00000/nbx000ff");
    EXPECT_EQ(FormatDocPath(0xFFFFF), "nbx00fff/nbxfffff");
    EXPECT_EQ(FormatDocPath(0x12345678), "nbx123456/nbx12345678");
}

struct IdCase {
    const char *url;
    int32_t id;
};

TEST(ParseDocId, ReadsTheLastTwoSegments)
{
    const IdCase cases[] = {
        {"http://local.nubix/nbx00001/nbx00123.htm", 291},
        {"http://local.nubix/NBX00001/Nbx00123.gif?x", 291},
        {"http://local.nubix/nbx00001/nbx00123.gif#top", 291},
        {"/a/nbx00001/nbx00123;type=a", 291},
        {"/a/nbx00001/nbx00123", 291},
        {"http://local.nubix/nbx00001/nbx00123", -1},     // the host's dot: no valid name length
        {"c:\\content\\docs\\nbx00001\\nbx00123.htm", 291},
        {"/nbx00001/nbx00123.htm", 291},
        {"xnbx00001/nbx00123.htm", -1},           // the folder is not a whole segment
        {"x/nbx00fff/nbxfffff.htm", 0xFFFFF},
        {"x/nbx00000/nbx000ff.htm", 255},
        {"x/nbx00000/nbx00000.htm", 0},
        {"x/nbx00000/nbx 0x1f.htm", 31},          // read as the C library reads hexadecimal
        {"http://local.nubix/nbx00002/nbx00123.htm", -1},  // folder is not id / 256
        {"nbx00001/nbx00123.htm", -1},            // nothing before the folder
        {"nbx00123.htm", -1},                     // no separator at all
        {"http://local.nubix/nbx00001/nbx0012.htm", -1},   // seven characters
        {"http://local.nubix/nbx00001/nbx001234.htm", -1}, // nine characters
        {"http://local.nubix/nbx00001/abc00123.htm", -1},
        {"http://local.nubix/nbx00001/nbx0012g.htm", -1},
        {"http://local.nubix/nbx0000g/nbx00123.htm", -1},
        {"http://local.nubix/xyz00001/nbx00123.htm", -1},
        {"http://local.nubix/nbx00001/nbx-0001.htm", -1},  // negative ids are no ids
        {"http://local.nubix/nbx.0001/nbx00123", -1},      // a dot in an earlier segment
        {"http://local.nubix/nbx00001/nbx00123.htm/", -1},
        {"/a/nbx00001/nbx00123?/x.htm", 291},
        {"/nbx00123.htm", -1},
        {"12345678/nbx00123.htm", -1},
        {"", -1},
    };
    for (const IdCase &c : cases)
        EXPECT_EQ(ParseDocId(c.url), c.id) << c.url;
}

TEST(ParseDocId, ReadsBackWhatFormatDocPathWrites)
{
    for (int32_t id = 0; id <= 0xFFFFF; id += 977)
        EXPECT_EQ(ParseDocId("http://local.nubix/" + FormatDocPath(id) + ".htm"), id);
}

// Nine characters before the segment are needed; shorter URLs are refused
// without looking before their start (the sanitizers see any such read).
TEST(ParseDocId, NeverLooksBeforeTheUrl)
{
    const std::string tail = "/nbx00123.htm";
    for (size_t keep = 0; keep <= 8; ++keep) {
        const std::string url = std::string("nbx00001").substr(8 - keep) + tail;
        EXPECT_EQ(ParseDocId(url), -1) << url;
    }
    uint32_t seed = 7;
    for (int round = 0; round < 20000; ++round) {
        std::string text(static_cast<size_t>(round % 30), '\0');
        for (char &c : text) {
            seed = seed * 1103515245u + 12345u;
            c = "nbx0123/\\.?#; -xX"[(seed >> 16) % 17];
        }
        const int32_t id = ParseDocId(text);
        EXPECT_GE(id, -1);
    }
}

}  // namespace

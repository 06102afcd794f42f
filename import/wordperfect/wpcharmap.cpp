/*
 * Translates a character set and number into one byte by indexing a 16 by 256 table. The static
 * lists hold only the exceptions that setDefaults lays over the ASCII identity, whereas a map file
 * replaces the whole table at once. Set-up writes to the shared instance through processMap; other
 * code gets it as const from wpCharMap. The table has no lock, so set-up must finish before
 * lookups begin on other threads.
 */
#include "import/wordperfect/wpcharmap.h"

#include "io/iofile.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/workfilename.h"
#include "platform/byteorder.h"

#include <cstring>

// The text has 35 characters, so the array also takes in the closing 0, and read compares that
// byte too. Changing the length means changing kHeaderSize, which moves the code page and the
// table within the file.
const char WPCharMap::kHeader[WPCharMap::kHeaderSize] = "Textrova WordPerfect Character Map\n";

namespace {

// Numbers stop at 255, so a byte holds them. Two numbers may share a result, as 27 and 28 of set 4
// both give 0x27, so the mapping cannot be reversed.
struct Entry {
    uint8_t number;
    uint8_t byte;
};

// The built-in map beyond set 0's identity: the accented Latin letters of
// set 1, the typographic symbols of set 4, the mathematical signs of set 6
// and the micro sign of set 8.
constexpr Entry kSet1[] = {
    {2, 0x98},   {3, 0x88},   {6, 0xB4},   {7, 0xA8},   {8, 0xAF},   {14, 0xB0},  {17, 0xB8},  {21, 0xAF},
    {23, 0xDF},  {26, 0xC1},  {27, 0xE1},  {28, 0xC2},  {29, 0xE2},  {30, 0xC4},  {31, 0xE4},  {32, 0xC0},
    {33, 0xE0},  {34, 0xC5},  {35, 0xE5},  {36, 0xC6},  {37, 0xE6},  {38, 0xC7},  {39, 0xE7},  {40, 0xC9},
    {41, 0xE9},  {42, 0xCA},  {43, 0xEA},  {44, 0xCB},  {45, 0xEB},  {46, 0xC8},  {47, 0xE8},  {48, 0xCD},
    {49, 0xED},  {50, 0xCE},  {51, 0xEE},  {52, 0xCF},  {53, 0xEF},  {54, 0xCC},  {55, 0xEC},  {56, 0xD1},
    {57, 0xF1},  {58, 0xD3},  {59, 0xF3},  {60, 0xD4},  {61, 0xF4},  {62, 0xD6},  {63, 0xF6},  {64, 0xD2},
    {65, 0xF2},  {66, 0xDA},  {67, 0xFA},  {68, 0xDB},  {69, 0xFB},  {70, 0xDC},  {71, 0xFC},  {72, 0xD9},
    {73, 0xF9},  {74, 0x9F},  {75, 0xFF},  {76, 0xC3},  {77, 0xE3},  {80, 0xD8},  {81, 0xF8},  {82, 0xD5},
    {83, 0xF5},  {84, 0xDD},  {85, 0xFD},  {86, 0xD0},  {87, 0xF0},  {88, 0xDE},  {89, 0xFE},  {166, 0x8C},
    {167, 0x9C}, {176, 0x8A}, {177, 0x9A}, {234, 0x45}, {235, 0x65}, {236, 0x49}, {237, 0x69}, {238, 0x49},
    {240, 0x4F}, {241, 0x6F},
};
constexpr Entry kSet4[] = {
    {3, 0x95},  {5, 0xB6},  {6, 0xA7},  {7, 0xA1},  {8, 0xBF},  {9, 0xAB},  {10, 0xBB}, {11, 0xA3},
    {12, 0xA5}, {14, 0x83}, {15, 0xAA}, {16, 0xBA}, {17, 0xBD}, {18, 0xBC}, {19, 0xA2}, {20, 0xB2},
    {22, 0xAE}, {23, 0xA9}, {24, 0xA4}, {25, 0xBE}, {26, 0xB3}, {27, 0x27}, {28, 0x27}, {29, 0x91},
    {31, 0x22}, {32, 0x22}, {33, 0x96}, {34, 0x97}, {35, 0x8B}, {36, 0x9B}, {39, 0x86}, {40, 0x87},
    {41, 0x99}, {56, 0x85}, {62, 0x82}, {63, 0x84}, {75, 0x89}, {77, 0xAD}, {78, 0xB9},
};
constexpr Entry kSet6[] = {{1, 0xB1}, {8, 0xF7}, {20, 0xAC}, {32, 0xB7}, {39, 0xD7}, {77, 0xAB}, {78, 0xBB}};
constexpr Entry kSet8[] = {{25, 0xB5}};

template <size_t N>
void lay(WPCharMap &map, int32_t set, const Entry (&entries)[N])
{
    for (const Entry &e : entries)
        map.set(set, e.number, e.byte);
}

WPCharMap &processMap()
{
    static WPCharMap map = [] {
        WPCharMap m;
        m.setDefaults();
        return m;
    }();
    return map;
}

} // namespace

WPCharMap::WPCharMap() { reset(); }

void WPCharMap::reset()
{
    // Clearing first drops whatever an earlier file or default map left behind.
    std::memset(table_, 0, sizeof table_);
    for (int32_t c = 0; c < 128; ++c)
        table_[0][c] = static_cast<uint8_t>(c);
}

// Set 0 keeps reset's identity for 0..127, the control range included: the
// defaults add to it and take nothing away.
void WPCharMap::setDefaults()
{
    reset();
    lay(*this, 1, kSet1);
    lay(*this, 4, kSet4);
    lay(*this, 6, kSet6);
    lay(*this, 8, kSet8);
}

uint8_t WPCharMap::get(int32_t set, int32_t number) const
{
    // The caller cannot tell an out-of-range pair from an unmapped one, and number 0 of set 0 also
    // gives 0.
    if (set < 0 || set >= kSets || number < 0 || number >= kNumbers)
        return 0;
    return table_[set][number];
}

void WPCharMap::set(int32_t set, int32_t number, uint8_t byte)
{
    if (set < 0 || set >= kSets || number < 0 || number >= kNumbers)
        return;
    table_[set][number] = byte;
}

int WPCharMap::read(const char *path)
{
    debugLog("Reading WPCharMap from ", path);
    if (path == nullptr || *path == '\0')
        return -1;
    IOFile file;
    if (file.open(path, kModeRead) != 0)
        return -1;
    // The whole form is read before anything is taken: a short or foreign
    // file leaves the map as it was.
    uint8_t bytes[kFileSize];
    // Only the first 4134 bytes are requested, so a longer file is accepted and its tail ignored.
    const int32_t got = file.read(bytes, kFileSize);
    file.close();
    if (got != kFileSize || std::memcmp(bytes, kHeader, kHeaderSize) != 0)
        return -1;
    codePage_ = getU16(bytes + kHeaderSize, bytes + kFileSize);
    // Rows follow one another without gaps: set s, number n comes from file offset 38 + 256 * s +
    // n, so set 4, number 3 is at 1065. Zeros are copied too, and no default shows through them.
    std::memcpy(table_, bytes + kHeaderSize + 2, sizeof table_);
    return 0;
}

const WPCharMap &wpCharMap() { return processMap(); }

int setupWPCharMap()
{
    WPCharMap &map = processMap();
    const WorkFilename work(kFileWPChars);
    if (!work.isEmpty() && map.read(work.c_str()) == 0)
        return 0;
    const HomeFilename home(kFileWPChars);
    if (!home.isEmpty() && map.read(home.c_str()) == 0)
        return 0;
    // After a repeated set-up the map could still hold an earlier file's table, since a failed
    // read changes nothing; this puts the defaults back.
    map.setDefaults();
    return -1;
}

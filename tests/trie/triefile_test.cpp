/*
 * Runs the key file through its public interface on real files in a scratch folder, from the exact
 * bytes of a new file to files damaged on purpose. Most larger tests insert keys while keeping the
 * same pairs in a KeyMap, then compare lookups and a whole walk with that map, often after closing
 * and reopening so that the answers come from disk. The damage tests edit raw bytes instead and
 * ask only for an orderly end. The split percentage is shared by the whole class TrieFile, so the
 * fixtures put it back to 50 after each test.
 */
#include "trie/triefile.h"

#include "io/openmode.h"
#include "objects/strings/xstring.h"
#include "platform/byteorder.h"
#include "trie/triecache.h"
#include "triefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using triefixture::ErrorCapture;
using triefixture::KeyMap;

namespace {

// The hand-made dump: "offset bytes... # comment" lines, all else zero.
std::vector<uint8_t> goldenNewFile()
{
    std::vector<uint8_t> bytes(4 * 4096, 0);
    std::ifstream in(std::string(TRV_TEST_DATA_DIR) + "/trie/new_keyfile.hex");
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the entire line. Lines left empty by the
        // cut are skipped below.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word))
            continue;
        size_t offset = std::stoul(word, nullptr, 16);
        // Each further word is one hex byte at the next offset; at() throws if a dump line runs
        // past the 16384 bytes of the four pages.
        while (fields >> word)
            bytes.at(offset++) = static_cast<uint8_t>(std::stoul(word, nullptr, 16));
    }
    return bytes;
}

std::string currentKey(TrieFile &file)
{
    char key[600];
    return file.getKey(key, sizeof key) == 0 ? std::string(key) : std::string("<none>");
}

class TrieFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        // Set before as well as after each test, since the value is static and would otherwise
        // carry over from one test to the next.
        TrieFile::setSplitPercent(50);
    }
    void TearDown() override { TrieFile::setSplitPercent(50); }
    IoTestDir folder;
    std::string path() const { return folder.file("KEYS.IX"); }
};

} // namespace

TEST_F(TrieFileTest, NewFileMatchesTheHandMadeDump)
{
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    ASSERT_EQ(file.close(), 0);
    const std::vector<uint8_t> actual = triefixture::readFile(path());
    const std::vector<uint8_t> expected = goldenNewFile();
    // Sizes must agree first, because the loop indexes both vectors with the same i.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "byte 0x" << std::hex << i;
}

TEST_F(TrieFileTest, NewFileWalksItsTwoSentinels)
{
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 512), 0);
    EXPECT_EQ(file.maxKeyLength(), 512);
    // first() returns -1 on a file without user keys, yet it does take a position: the low
    // sentinel can be read straight afterwards. The walk below therefore goes on from there in
    // spite of the result.
    EXPECT_EQ(file.first(), -1);
    EXPECT_EQ(currentKey(file), "\x01");
    EXPECT_EQ(file.getValue(), 1);
    EXPECT_EQ(file.next(), 0);
    EXPECT_EQ(currentKey(file), "\xFF");
    EXPECT_EQ(file.getValue(), -1);
    // Running off either end returns -1 and leaves the position on the last sentinel reached, so
    // the walk can turn round.
    EXPECT_EQ(file.next(), -1);
    EXPECT_EQ(currentKey(file), "\xFF");
    EXPECT_EQ(file.prev(), 0);
    EXPECT_EQ(currentKey(file), "\x01");
    EXPECT_EQ(file.prev(), -1);
    EXPECT_EQ(file.close(), 0);
}

TEST_F(TrieFileTest, InsertFindAndReplace)
{
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    // A marker value: the single-value insert leaves it alone for a new key, whereas the
    // three-value insert further down overwrites its old values with zeros.
    int32_t previous = 77;
    ASSERT_EQ(file.insert("apple", 10, &previous), 0);
    EXPECT_EQ(file.existed(), 0);
    EXPECT_EQ(previous, 77);  // untouched for a new key
    ASSERT_EQ(file.insert("apple", 11, &previous), 0);
    EXPECT_EQ(file.existed(), 1);
    EXPECT_EQ(previous, 10);
    // Two inserts of one key count once, and the two sentinels are not counted.
    EXPECT_EQ(file.keyCount(), 1);

    const int32_t area[3] = {5, 6, 7};
    int32_t old[3] = {9, 9, 9};
    ASSERT_EQ(file.insert("pear", area, old), 0);
    EXPECT_EQ(old[0], 0);
    EXPECT_EQ(old[2], 0);
    // find returns the first of the three values and sets the position that getValues reads from.
    EXPECT_EQ(file.find("pear"), 5);
    int32_t values[3];
    ASSERT_EQ(file.getValues(values), 0);
    EXPECT_EQ(values[1], 6);
    EXPECT_EQ(values[2], 7);
    EXPECT_EQ(file.find("apple"), 11);
    EXPECT_EQ(file.find("banana"), -1);

    // A key above 0x80 goes right at the root and is found in the first
    // leaf by the one step back.
    ASSERT_EQ(file.insert("\xE9t\xE9", 3, nullptr), 0);
    EXPECT_EQ(file.find("\xE9t\xE9"), 3);
    EXPECT_EQ(file.keyCount(), 3);

    ErrorCapture errors;
    // The empty key sorts below the low sentinel "\x01" and the run of 0xFF bytes above the high
    // one "\xFF". Neither fits between them, so both are refused and the count stays at 3.
    EXPECT_EQ(file.insert("", 1, nullptr), -1);
    EXPECT_EQ(file.insert("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                          "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
                          1, nullptr),
              -1);
    EXPECT_TRUE(errors.saw("findLTELeaf Error searching for"));
    EXPECT_EQ(file.keyCount(), 3);
    EXPECT_EQ(file.getError(), kTrieErrorNone);  // a bad key is no damage
    EXPECT_EQ(file.close(), 0);
}

TEST_F(TrieFileTest, FindLTEStandsOnTheGreatestKeyBelow)
{
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    file.insert("a", 1, nullptr);
    file.insert("c", 3, nullptr);
    // The return value is the stored value only on an exact hit. For "b" it is -1, although the
    // position moved to "a", so a caller wanting the neighbour must read it from the position.
    EXPECT_EQ(file.findLTE("b"), -1);
    EXPECT_EQ(currentKey(file), "a");
    EXPECT_EQ(file.findLTE("c"), 3);
    EXPECT_EQ(currentKey(file), "c");
    EXPECT_EQ(file.findLTE("\x02"), -1);
    EXPECT_EQ(currentKey(file), "\x01");  // slot 0 of the leaf
    EXPECT_EQ(file.find("bb"), -1);
    EXPECT_EQ(file.next(), 0);  // the position stays in the leaf that would hold it
    EXPECT_EQ(file.close(), 0);
}

TEST_F(TrieFileTest, KeysAreCutTo511Bytes)
{
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    const std::string longKey(700, 'z');
    ASSERT_EQ(file.insert(longKey.c_str(), 8, nullptr), 0);
    // Both sides are cut the same way: the 700-byte key was stored as its first 511 bytes, so
    // those alone find it.
    EXPECT_EQ(file.find(longKey.substr(0, 511).c_str()), 8);
    XString text(1024);
    ASSERT_EQ(file.getKey(text), 0);
    EXPECT_EQ(text.length(), 511);
    // A short buffer is no error: three characters and the terminator fit, and getKey still
    // returns 0.
    char small[4];
    ASSERT_EQ(file.getKey(small, sizeof small), 0);
    EXPECT_STREQ(small, "zzz");
    EXPECT_EQ(file.close(), 0);
}

// A value change must reach the file although nothing else marks its page.
TEST_F(TrieFileTest, ValueChangesAreWrittenBack)
{
    {
        TrieFile file;
        ASSERT_EQ(file.create(path().c_str(), 511), 0);
        for (int i = 0; i < 3000; ++i)
            file.insert(("word" + std::to_string(i)).c_str(), i, nullptr);
        ASSERT_EQ(file.close(), 0);
    }
    {
        TrieFile file;
        ASSERT_EQ(file.open(path().c_str(), kModeReadWrite), 0);
        // setValues and setValue act on the current position, so each needs its own find just
        // before it.
        ASSERT_EQ(file.find("word1234"), 1234);
        const int32_t values[3] = {-5, 6, 7};
        ASSERT_EQ(file.setValues(values), 0);
        ASSERT_EQ(file.find("word17"), 17);
        ASSERT_EQ(file.setValue(1700), 0);
        ASSERT_EQ(file.close(), 0);
    }
    // A new object has no cached pages from the writer, so the values below can only come from the
    // file.
    TrieFile file;
    ASSERT_EQ(file.open(path().c_str(), kModeRead), 0);
    EXPECT_EQ(file.find("word1234"), -5);
    int32_t values[3];
    ASSERT_EQ(file.getValues(values), 0);
    EXPECT_EQ(values[2], 7);
    EXPECT_EQ(file.find("word17"), 1700);
    EXPECT_EQ(file.close(), 0);
}

TEST_F(TrieFileTest, ReadOnlyFilesRefuseChanges)
{
    {
        TrieFile file;
        ASSERT_EQ(file.create(path().c_str(), 511), 0);
        file.insert("kept", 1, nullptr);
        ASSERT_EQ(file.close(), 0);
    }
    const std::vector<uint8_t> before = triefixture::readFile(path());
    TrieFile file;
    ASSERT_EQ(file.open(path().c_str(), kModeRead), 0);
    ErrorCapture errors;
    EXPECT_EQ(file.insert("other", 2, nullptr), -1);
    // A refused insert leaves existed() at 1 even though "other" was not stored. Check insert's
    // return value before trusting existed().
    EXPECT_EQ(file.existed(), 1);
    ASSERT_EQ(file.find("kept"), 1);
    EXPECT_EQ(file.setValue(5), -1);
    EXPECT_EQ(file.getError(), kTrieErrorReadOnly);
    // The refusal is remembered, so close reports -1 although reading worked and the file is
    // unchanged byte for byte.
    EXPECT_EQ(file.close(), -1);
    EXPECT_EQ(triefixture::readFile(path()), before);
}

TEST_F(TrieFileTest, ReopenKeepsNameAndMode)
{
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    file.insert("alpha", 1, nullptr);
    // No close came before this, so finding "alpha" afterwards shows that reopen kept the pending
    // insert.
    ASSERT_EQ(file.reopen(), 0);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.find("alpha"), 1);
    file.insert("beta", 2, nullptr);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.reopen(), -1);  // closed: nothing to reopen
}

TEST_F(TrieFileTest, BadHeadersAreRefused)
{
    {
        TrieFile file;
        ASSERT_EQ(file.create(path().c_str(), 511), 0);
        ASSERT_EQ(file.close(), 0);
    }
    const std::vector<uint8_t> good = triefixture::readFile(path());
    // Each entry overwrites one header field: width bytes at offset, lowest byte first. A new file
    // has four pages with ids 4096 to 4099, so root 4100 is the first id beyond them and a count
    // of 5 is one page too many.
    struct Damage {
        const char *what;
        size_t offset;
        uint32_t value;
        int width;
    } damages[] = {
        {"magic", 1, 'q', 1},
        {"version", 8, 3, 2},
        {"root beyond the pages", 26, 4100, 4},
        {"root is the header", 26, 4096, 4},
        {"first leaf beyond the pages", 34, 9999, 4},
        {"more pages than the file holds", 30, 5, 4},
        {"more pages than the format reaches", 30, 600000, 4},
    };
    for (const Damage &d : damages) {
        // Every round starts from the intact bytes, so exactly one field is wrong. Root 4100 =
        // 0x1004, for example, is written as 04 10 00 00 at bytes 26 to 29.
        std::vector<uint8_t> bad = good;
        for (int i = 0; i < d.width; ++i)
            bad[d.offset + i] = static_cast<uint8_t>(d.value >> (8 * i));
        triefixture::writeFile(path(), bad);
        TrieFile file;
        // Opened for writing on purpose: a refusal that still touched the file would show in the
        // byte comparison below.
        EXPECT_EQ(file.open(path().c_str(), kModeReadWrite), -1) << d.what;
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(triefixture::readFile(path()), bad) << d.what;  // nothing changed
    }
    TrieFile file;
    EXPECT_EQ(file.open(folder.file("missing.ix").c_str(), kModeRead), -1);
}

TEST_F(TrieFileTest, PageOffsetsAreSixtyFourBitAndBounded)
{
    // Ids start at 4096 for the header, so 4098 lies at (4098 - 4096) * 4096 = 8192. The header's
    // own id and anything lower have no offset.
    EXPECT_EQ(triePageOffset(4098), 8192);
    EXPECT_EQ(triePageOffset(4096), -1);
    EXPECT_EQ(triePageOffset(0), -1);
    // The last page that ends below 2 GiB, and the first beyond reach.
    EXPECT_EQ(triePageOffset(4096 + 524286), int64_t{524286} * 4096);
    // This page would end exactly at 2 GiB, which is already out of reach. The id below it is so
    // large that its offset would wrap in 32 bits.
    EXPECT_EQ(triePageOffset(4096 + 524287), -1);
    EXPECT_EQ(triePageOffset(0xFFFFFFFFu), -1);
}

// A file at the edge of what the file layer reaches: the last page below
// 2 GiB is still made and written, the next one is refused as a full file.
TEST_F(TrieFileTest, AFileAtTwoGigabytesGrowsNoFurther)
{
    {
        TrieFile file;
        ASSERT_EQ(file.create(path().c_str(), 511), 0);
        ASSERT_EQ(file.close(), 0);
    }
    std::vector<uint8_t> bytes = triefixture::readFile(path());
    // Leaves room for exactly one more page. The count in the header and the file length must be
    // raised together, since open refuses a header that claims more pages than the file holds.
    const uint32_t pages = kTrieMaxPageCount - 1;
    putU32(&bytes[30], &bytes[0] + bytes.size(), pages);
    triefixture::writeFile(path(), bytes);
    // Sparse: the pages between are never read.
    if (truncate(path().c_str(), static_cast<off_t>(pages) * 4096) != 0)
        GTEST_SKIP() << "no sparse file of 2 GiB here";
    TrieFile file;
    ASSERT_EQ(file.open(path().c_str(), kModeReadWrite), 0);
    ErrorCapture errors;
    KeyMap expected;
    int i = 0;
    // The first split takes the last free page and a later one finds none, which ends the loop.
    // The limit of 2000 only stops a file that never reports being full.
    for (; i < 2000 && file.getError() == kTrieErrorNone; ++i) {
        const std::string key = "edge" + std::to_string(1000 + i);
        // Only accepted keys enter the map; the insert that met the full file must not be found or
        // counted later.
        if (file.insert(key.c_str(), i, nullptr) == 0)
            expected[key] = i;
    }
    EXPECT_EQ(file.getError(), kTrieErrorFull);
    EXPECT_EQ(file.pageCount(), static_cast<int32_t>(kTrieMaxPageCount));
    // close returns -1 because the error is kept, not because data was lost: the size and the
    // lookups below show that the accepted keys reached the disk.
    EXPECT_EQ(file.close(), -1);
    struct stat info {};
    ASSERT_EQ(stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_size, static_cast<off_t>(kTrieMaxPageCount) * 4096);
    // What was stored before the file filled up is all there.
    ASSERT_EQ(file.open(path().c_str(), kModeRead), 0);
    for (const auto &entry : expected)
        ASSERT_EQ(file.find(entry.first.c_str()), entry.second) << entry.first;
    EXPECT_EQ(file.keyCount(), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(file.close(), 0);
}

// A cycle in the leaf chain must end a walk with an error, not loop.
TEST_F(TrieFileTest, ACycleOfLeavesEndsTheWalk)
{
    {
        TrieFile file;
        ASSERT_EQ(file.create(path().c_str(), 511), 0);
        ASSERT_EQ(file.close(), 0);
    }
    std::vector<uint8_t> bytes = triefixture::readFile(path());
    // 4099 -> 4098 and back: each leaf's links agree with the other's.
    putU32(&bytes[0x3000 + 15], &bytes[0] + bytes.size(), 4098);
    // Byte 15 of a leaf holds the link forward and byte 19 the link back. Leaf 4098 already leads
    // to 4099, so with both edits the walk would go 4098, 4099, 4098 and so on. A check that
    // neighbours name each other finds nothing wrong here.
    putU32(&bytes[0x2000 + 19], &bytes[0] + bytes.size(), 4099);
    triefixture::writeFile(path(), bytes);
    TrieFile file;
    ASSERT_EQ(file.open(path().c_str(), kModeRead), 0);
    ErrorCapture errors;
    file.first();
    int steps = 0;
    while (file.next() == 0 && steps < 1000)
        ++steps;
    // The file holds only the two sentinels, so the limit is far above any honest walk. Staying
    // below it shows that next() itself stopped.
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(file.getError(), kTrieErrorDamaged);
    EXPECT_EQ(file.close(), -1);
}

// At a high percentage the left half is nearly full; a long key that
// belongs there must still be stored, never reported as present.
TEST_F(TrieFileTest, NoKeyIsDroppedAfterASplitAtNinetyPercent)
{
    TrieFile::setSplitPercent(90);
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    KeyMap expected;
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i) {
        // Short keys in order fill leaves at 90 percent...
        const std::string shortKey = "m" + std::to_string(100000 + i);
        ASSERT_EQ(file.insert(shortKey.c_str(), i, nullptr), 0);
        expected[shortKey] = i;
        // ...and now and then a long one lands in a nearly full left half.
        if (i % 37 == 36) {
            // Sorts right behind a short key stored 20 steps earlier. At i = 36 it is "m100016"
            // and 480 times 'k', which falls between "m100016" and "m100017". With 487 bytes it
            // stays under the 511-byte cut.
            const std::string longKey = "m" + std::to_string(100000 + i - 20) + std::string(480, 'a' + i % 26);
            ASSERT_EQ(file.insert(longKey.c_str(), -i, nullptr), 0);
            // A return of 0 is not enough: a key wrongly taken for present would also look like a
            // success, so existed() must be 0 as well.
            ASSERT_EQ(file.existed(), 0) << i;
            expected[longKey] = -i;
        }
    }
    for (const auto &entry : expected)
        ASSERT_EQ(file.find(entry.first.c_str()), entry.second) << entry.first.substr(0, 20);
    triefixture::expectWholeFile(file, expected);
    EXPECT_EQ(file.close(), 0);
}

TEST_F(TrieFileTest, SplitAtOneHundredPercentHalvesTheLeaf)
{
    TrieFile::setSplitPercent(100);
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    ErrorCapture errors;
    KeyMap expected;
    for (int i = 0; i < 1000; ++i) {
        const std::string key = "k" + std::to_string(5000 + i);
        file.insert(key.c_str(), i, nullptr);
        expected[key] = i;
    }
    // The split logs the unusable percentage and the inserts carry on. Their results are not
    // checked one by one; the comparison with the map shows that no key was lost.
    EXPECT_TRUE(errors.saw("ERROR TrieLeaf::split -- bad split point"));
    triefixture::expectWholeFile(file, expected);
    EXPECT_EQ(file.close(), 0);
}

// Separators with long common prefixes fill record pages: they split, and
// the root moves when the root page splits.
TEST_F(TrieFileTest, RecordPagesSplitAndTheRootMoves)
{
    TrieFile file;
    ASSERT_EQ(file.create(path().c_str(), 511), 0);
    const uint32_t firstRoot = file.rootId();
    KeyMap expected;
    std::mt19937 random(11);
    const std::string prefix(440, 'p');
    std::vector<std::string> keys;
    // The index behind the slash keeps keys distinct even if a random number repeats. At most 440
    // + 10 + 1 + 4 = 455 bytes, they are never cut, so that distinct ending survives.
    for (int i = 0; i < 3000; ++i)
        keys.push_back(prefix + std::to_string(random()) + "/" + std::to_string(i));
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(file.insert(keys[i].c_str(), static_cast<int32_t>(i), nullptr), 0);
        expected[keys[i]] = static_cast<int32_t>(i);
    }
    EXPECT_NE(file.rootId(), firstRoot);
    EXPECT_GT(file.interiorCount(), 10);
    ASSERT_EQ(file.close(), 0);
    // After reopening, the lookups must start from the moved root as the file records it.
    ASSERT_EQ(file.open(path().c_str(), kModeRead), 0);
    for (const auto &entry : expected)
        ASSERT_EQ(file.find(entry.first.c_str()), entry.second);
    triefixture::expectWholeFile(file, expected);
    EXPECT_GT(file.storedPeakLocked(), 0);
    EXPECT_EQ(file.close(), 0);
}

// A file that cannot grow: page writes fail, the failure is kept and close
// reports it. Runs in a child process with a small file-size limit.
TEST_F(TrieFileTest, FailedPageWritesAreReportedByClose)
{
    const std::string name = path();
    // The size limit holds for a whole process and, once its hard value is lowered, an ordinary
    // process cannot raise it again. A child keeps it away from the other tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process at the first write past the limit. Ignored, it
        // lets the write fail with an error that the key file can report.
        signal(SIGXFSZ, SIG_IGN);
        // 64 KiB is 16 pages, enough for create to succeed and far too little for 20000 words.
        struct rlimit limit = {64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        // One bit for each failed check, so the exit status names them: 6 means that close did not
        // return -1 and the error was gone afterwards. The 10 for a failed create lies outside the
        // range 0 to 7.
        int code = 0;
        {
            // The inner block destroys the object before _exit, which runs no destructors.
            TrieFile file;
            if (file.create(name.c_str(), 511) != 0)
                _exit(10);
            for (int i = 0; i < 20000; ++i)
                file.insert(("word" + std::to_string(i)).c_str(), i, nullptr);
            if (file.getError() != kTrieErrorWrite)
                code |= 1;
            if (file.close() != -1)
                code |= 2;
            if (file.getError() != kTrieErrorWrite)
                code |= 4;
        }
        // _exit rather than a return: the child must not go on into the test runner or flush
        // output buffers copied from the parent.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this must hold before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ------------------------------------------------------------------ words ---

namespace {

enum class Order { Sorted, Reverse, Random };

struct WordLoad {
    Order order;
    int32_t percent;
};

// Builds names such as "Sorted50". GoogleTest wants parameter names that are unique and made of
// letters, digits and underscores.
std::string describe(const ::testing::TestParamInfo<WordLoad> &info)
{
    const char *order = info.param.order == Order::Sorted ? "Sorted" : info.param.order == Order::Reverse ? "Reverse" : "Random";
    return std::string(order) + std::to_string(info.param.percent);
}

class TrieFileWords : public ::testing::TestWithParam<WordLoad> {
protected:
    void TearDown() override { TrieFile::setSplitPercent(50); }
    IoTestDir folder;
};

} // namespace

// The Debian word list and the same words with a number behind them, in
// three orders and at two split percentages: every key is found with its
// value after a reopen, and a walk gives exactly the unsigned byte order.
TEST_P(TrieFileWords, EveryWordIsFoundInOrderAfterReopen)
{
    const std::vector<std::string> words = triefixture::dictionaryWords();
    // With 50000 words, the numbered copies added below bring the total to the 100000 keys
    // asserted there.
    if (words.size() < 50000)
        GTEST_SKIP() << "the word list /usr/share/dict/words (package wamerican) is missing";
    std::vector<std::string> keys = words;
    for (size_t i = 0; i < words.size(); ++i)
        keys.push_back(words[i] + std::to_string(i));
    ASSERT_GE(keys.size(), 100000u);
    // Passing through the map drops duplicates and sorts. A repeated key would fail the existed()
    // check for new inserts below.
    KeyMap sorted;
    for (const std::string &key : keys)
        sorted[key] = 0;
    keys.clear();
    for (const auto &entry : sorted)
        keys.push_back(entry.first);
    if (GetParam().order == Order::Reverse)
        std::reverse(keys.begin(), keys.end());
    if (GetParam().order == Order::Random)
        std::shuffle(keys.begin(), keys.end(), std::mt19937(1234));

    TrieFile::setSplitPercent(GetParam().percent);
    const std::string name = folder.file("INDEX_K.IX");
    KeyMap expected;
    {
        TrieFile file;
        ASSERT_EQ(file.create(name.c_str(), 512), 0);
        for (size_t i = 0; i < keys.size(); ++i) {
            // Gives 2, 5, 8 and so on, never negative, so a stored value cannot be mistaken for
            // the -1 of a failed find.
            const int32_t value = static_cast<int32_t>(i) * 3 + 2;
            ASSERT_EQ(file.insert(keys[i].c_str(), value, nullptr), 0) << keys[i];
            ASSERT_EQ(file.existed(), 0) << keys[i];
            expected[keys[i]] = value;
        }
        // Replacing a few values on the way must not disturb anything.
        for (size_t i = 0; i < keys.size(); i += 997) {
            // 0 is not a value stored above, so a match proves that insert filled in the old one.
            int32_t previous = 0;
            ASSERT_EQ(file.insert(keys[i].c_str(), -7, &previous), 0);
            ASSERT_EQ(file.existed(), 1);
            ASSERT_EQ(previous, expected[keys[i]]);
            expected[keys[i]] = -7;
        }
        // Replacements must leave the count alone.
        EXPECT_EQ(file.keyCount(), static_cast<int32_t>(expected.size()));
        ASSERT_EQ(file.close(), 0);
    }
    TrieFile file;
    ASSERT_EQ(file.open(name.c_str(), kModeRead), 0);
    for (const auto &entry : expected)
        ASSERT_EQ(file.find(entry.first.c_str()), entry.second) << entry.first;
    EXPECT_EQ(file.find("zzzzzz-not-a-word"), -1);
    triefixture::expectWholeFile(file, expected);
    EXPECT_EQ(file.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Loads, TrieFileWords,
                         ::testing::Values(WordLoad{Order::Sorted, 50}, WordLoad{Order::Reverse, 50},
                                           WordLoad{Order::Random, 50}, WordLoad{Order::Sorted, 90},
                                           WordLoad{Order::Reverse, 90}, WordLoad{Order::Random, 90}),
                         describe);

// ----------------------------------------------------------------- damage ---

namespace {

// A real key file with several record pages, built once.
class TrieFileDamage : public ::testing::Test {
protected:
    // Built once because it is slow and the tests only copy good_. Keys are every seventh
    // dictionary word, topped up with made-up ones to 10000, so the suite also works without a
    // word list. The 1200 long keys take i * 7919 % 10007 as their ending (0, 7919, 5831, ...),
    // which gives no repeats and no sorted order.
    static void SetUpTestSuite()
    {
        folder_ = new IoTestDir();
        const std::vector<std::string> words = triefixture::dictionaryWords();
        for (size_t i = 0; i < words.size() && keys_.size() < 10000; i += 7)
            keys_.push_back(words[i]);
        for (int i = 0; keys_.size() < 10000; ++i)
            keys_.push_back("word" + std::to_string(i));
        // Long keys with a shared beginning make long separators, which
        // fill record pages and split them.
        for (int i = 0; i < 1200; ++i)
            keys_.push_back(std::string(300, 'q') + std::to_string(i * 7919 % 10007));
        TrieFile file;
        const std::string name = folder_->file("good.ix");
        ASSERT_EQ(file.create(name.c_str(), 512), 0);
        for (size_t i = 0; i < keys_.size(); ++i)
            file.insert(keys_[i].c_str(), static_cast<int32_t>(i), nullptr);
        // The damage tests are meant to reach inner pages too, so a file without several of them
        // would be a poor sample.
        ASSERT_GT(file.interiorCount(), 2);
        ASSERT_EQ(file.close(), 0);
        good_ = triefixture::readFile(name);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    // Open, look up, walk both ways and insert: each must end, with a
    // result or an error. Returns whether the file opened.
    static bool exercise(const std::vector<uint8_t> &bytes)
    {
        const std::string name = folder_->file("damaged.ix");
        triefixture::writeFile(name, bytes);
        TrieFile file;
        if (file.open(name.c_str(), kModeReadWrite) != 0)
            return false;
        // Results are ignored here and in the inserts below: with damaged pages any answer will
        // do, as long as the call returns. The added "~" makes a key that sorts just behind a real
        // one and is usually absent.
        for (size_t i = 0; i < keys_.size(); i += 97) {
            file.find(keys_[i].c_str());
            file.findLTE((keys_[i] + "~").c_str());
        }
        // With 11200 keys this is 45800 steps, about four times an honest walk, so reaching it
        // means the walk is going in circles.
        const int32_t cap = 4 * static_cast<int32_t>(keys_.size()) + 1000;
        int32_t steps = 0;
        char key[600];
        file.first();
        // The body runs once before any next(), so key and value are read even if first() failed.
        // steps counts only successful moves and equals cap when the limit ended the loop.
        do {
            file.getKey(key, sizeof key);
            file.getValue();
        } while (file.next() == 0 && ++steps < cap);
        EXPECT_LT(steps, cap) << "the walk did not end";
        steps = 0;
        while (file.prev() == 0 && ++steps < cap) {
        }
        EXPECT_LT(steps, cap) << "the walk back did not end";
        // Inserts come after the walks, since they change pages and could alter what a walk meets.
        // Only the scratch copy is written, and the next call replaces it.
        for (int i = 0; i < 40; ++i)
            file.insert(("new" + std::to_string(i * 31)).c_str(), i, nullptr);
        file.find(keys_[0].c_str());
        file.setValue(5);
        file.close();
        return true;
    }

    static IoTestDir *folder_;
    static std::vector<std::string> keys_;
    static std::vector<uint8_t> good_;
};

IoTestDir *TrieFileDamage::folder_ = nullptr;
std::vector<std::string> TrieFileDamage::keys_;
std::vector<uint8_t> TrieFileDamage::good_;

} // namespace

TEST_F(TrieFileDamage, TheIntactFileIsWhole)
{
    ErrorCapture errors;
    ASSERT_TRUE(exercise(good_));
    // An intact file must pass the same routine without a single message, so the messages in the
    // tests below come from the damage.
    for (const std::string &text : errors.texts)
        ADD_FAILURE() << text;
}

TEST_F(TrieFileDamage, TruncatedCopiesEndWithAResultOrAnError)
{
    ErrorCapture errors;
    // Lengths around the start of the header and around page borders, then samples across the
    // pages. Each is shorter than the real file while the header still claims every page, so open
    // must refuse them all.
    std::vector<size_t> lengths = {0, 1, 7, 8, 39, 40, 4095, 4096, 4097, 8191, 8192, 12288};
    const size_t pages = good_.size() / 4096;
    for (size_t page = 4; page < pages; page += pages / 9 + 1) {
        lengths.push_back(page * 4096);
        lengths.push_back(page * 4096 + 100);
    }
    lengths.push_back(good_.size() - 1);
    std::mt19937 random(99);
    // The remainder is always below the full size, so even a random cut removes at least one byte.
    for (int i = 0; i < 10; ++i)
        lengths.push_back(random() % good_.size());
    for (const size_t length : lengths) {
        const std::vector<uint8_t> cut(good_.begin(), good_.begin() + static_cast<long>(length));
        EXPECT_FALSE(exercise(cut)) << "a file cut to " << length << " bytes opened";
    }
}

TEST_F(TrieFileDamage, BitFlippedCopiesEndWithAResultOrAnError)
{
    ErrorCapture errors;
    std::mt19937 random(2024);
    const size_t pages = good_.size() / 4096;
    int opened = 0;
    for (int round = 0; round < 240; ++round) {
        std::vector<uint8_t> bytes = good_;
        const int flips = 1 + static_cast<int>(random() % 6);
        for (int f = 0; f < flips; ++f) {
            size_t at;
            // The first 23 bytes of a page end with the two leaf links at 15 and 19. These rounds
            // are a third of the 240; another 13 (rounds 1, 4, ... 37) hit the file header, and
            // the rest fall anywhere.
            if (round % 3 == 0)  // the fields of a page header
                at = (random() % pages) * 4096 + random() % 23;
            else if (round % 3 == 1 && round < 40)  // the file header
                at = random() % 42;
            else
                at = random() % bytes.size();
            // Flips one bit. Two flips may hit the same bit and cancel out, so a copy can end up
            // intact.
            bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        opened += exercise(bytes) ? 1 : 0;
    }
    // Most flips leave the header alone, so most copies open and are used.
    EXPECT_GT(opened, 100);
}

TEST_F(TrieFileDamage, PagesOfRandomBytesAreRefusedWhereTheyAreMet)
{
    ErrorCapture errors;
    std::mt19937 random(5);
    const size_t pages = good_.size() / 4096;
    // Starts at 1 to leave the header page whole, which is why every copy must open. The step
    // gives at most twelve pages spread over the file.
    for (size_t page = 1; page < pages; page += pages / 12 + 1) {
        std::vector<uint8_t> bytes = good_;
        for (size_t i = 0; i < 4096; ++i)
            bytes[page * 4096 + i] = static_cast<uint8_t>(random());
        // A plausible type and id keep the page from being refused at once.
        bytes[page * 4096] = page % 2 == 0 ? 'L' : 0;
        // The id must match the page's place, 4098 for page 2 for example. The rest of the page
        // stays random, so the damage has to be noticed there.
        putU32(&bytes[page * 4096 + 1], &bytes[0] + bytes.size(), static_cast<uint32_t>(4096 + page));
        ASSERT_TRUE(exercise(bytes));
    }
}

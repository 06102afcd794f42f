// The two word indexes of WordNet: the text index's binary search over
// WordNet's sorted index files (3.0 and the older layout without the
// tagged-sense count), the fast index "txwdnet.ix" with its chunk keys,
// both beside an independent reading of Debian's files by Python, and
// hostile index files.
#include "search/wordnet/wnfile.h"
#include "search/wordnet/wnindexentry.h"
#include "search/wordnet/wntextindex.h"
#include "search/wordnet/wntrieindex.h"
#include "search/wordnet/wordnet.h"
#include "wordnettesthelp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <sstream>

namespace {

using Expected = std::vector<std::pair<std::string, std::vector<int32_t>>>;   // lemma, offsets

// Each lemma of an index file with its offsets, read by Python: after the
// pointer symbols come the synset count, in WordNet 3.0 the tagged-sense
// count, then the offsets.
Expected pythonEntries(const std::string &indexFile, bool taggedCount)
{
    // Fields are counted from 0, with p pointer symbols starting at field 4. For "alpha n 2 0 2 0
    // 00000010 00000020", p is 0, t[4] gives two synsets, t[5] is the tagged-sense count and the
    // offsets are t[6:8]; without that count they would start at t[5]. Lines that begin with a
    // space are the licence text and carry no lemma.
    const std::string script =
        "import sys\n"
        "tagged = sys.argv[2] == '1'\n"
        "for line in open(sys.argv[1], 'rb'):\n"
        "    if line.startswith(b' '):\n"
        "        continue\n"
        "    t = line.split()\n"
        "    p = int(t[3])\n"
        "    n = int(t[4 + p])\n"
        "    first = 6 + p if tagged else 5 + p\n"
        "    offs = t[first:first + n]\n"
        "    sys.stdout.buffer.write(b' '.join([t[0]] + offs) + b'\\n')\n";
    // With "-c" Python puts "-c" itself in argv[0], so the script finds the file in argv[1] and
    // the layout in argv[2].
    const std::string out = wntest::run({"python3", "-c", script, indexFile, taggedCount ? "1" : "0"});
    Expected result;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string lemma;
        words >> lemma;
        std::vector<int32_t> offsets;
        // The stream reads decimal whatever the leading zeros, so "02958343" becomes 2958343, and
        // the loop ends when the line has no more numbers.
        for (int32_t o; words >> o;)
            offsets.push_back(o);
        result.emplace_back(lemma, offsets);
    }
    return result;
}

// Keeps the order of the locations, so comparing two results also checks that both indexes list
// them in the same sequence.
std::vector<std::pair<char, int32_t>> asPairs(const wnLocations &locations)
{
    std::vector<std::pair<char, int32_t>> out;
    for (int32_t i = 0; i < locations.count(); ++i)
        out.emplace_back(static_cast<char>(locations[i].partOfSpeech), static_cast<int32_t>(locations[i].offset));
    return out;
}

// The order must match the file numbers of wnTextIndex: entry i is opened below with
// wnTextIndex::letterOf(i).
const char *const kIndexFiles[] = {"index.noun", "index.verb", "index.adj", "index.adv"};

// The tool beside this test program, else the builder it runs.
int buildFastIndex(const std::string &folder)
{
    // readlink writes no terminating NUL, so one byte of the buffer is held back for it.
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        std::string tool(self);
        tool = tool.substr(0, tool.rfind('/')) + "/wordnet";
        if (wntest::exists(tool)) {
            const std::string out = wntest::run({tool, "--build", folder});
            // run hands back the tool's output and no exit code, so success is read from the
            // closing message.
            return out.find("Done building index\n") != std::string::npos ? 0 : -1;
        }
    }
    // With no tool beside the test program, the same index is built in this process through the
    // library.
    WordNet wn;
    if (wn.open(folder.c_str()) != 0)
        return -1;
    std::ostringstream out;
    return wn.buildFastIndex(out);
}

}  // namespace

// The part of speech takes the top four bits and the offset the low 28. For 'n' and 2958343 that
// is 1 << 28 with the offset in the bits below it.
TEST(wnDataLocation, PacksIntoOneValue)
{
    // 's' shares number 4 with 'a' and so comes back as 'a'. An unknown letter gets number 0,
    // which leaves the offset alone: 'x' with 9 packs to 9. An offset of 1 << 28 or -1 does not
    // fit 28 bits, and the whole value becomes 0.
    const struct {
        char letter;
        int32_t offset;
        uint32_t packed;
        char back;
    } cases[] = {
        {'n', 2958343, 0x10000000u | 2958343u, 'n'}, {'v', 1, 0x20000001u, 'v'},
        {'r', 11093, 0x30000000u | 11093u, 'r'},     {'a', 5, 0x40000005u, 'a'},
        {'s', 7, 0x40000007u, 'a'},                  {'x', 9, 9u, ' '},
        {'n', 1 << 28, 0u, ' '},                     {'n', -1, 0u, ' '},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(wnDataLocation(c.letter, c.offset).pack(), c.packed) << c.letter << c.offset;
        // A packed 0 has lost its offset, so there is nothing to compare after unpacking.
        if (c.packed != 0) {
            const wnDataLocation back = wnDataLocation::unpack(c.packed);
            EXPECT_EQ(static_cast<char>(back.partOfSpeech), c.back);
            EXPECT_EQ(static_cast<int32_t>(back.offset), c.offset);
        }
    }
}

// parse is not told the layout, so it has to settle from the line itself whether a tagged-sense
// count stands before the offsets. A count in the line is only an upper bound: the tokens that are
// really there decide how many offsets come out.
TEST(wnIndexEntry, ReadsBothLayoutsAndTrustsNoCount)
{
    // The first two lines differ only in the tagged-sense count 2 and must give the same five
    // offsets. A synset count of 9999 over two tokens yields two offsets, a pointer count of 9999
    // uses up the rest of the line and yields none, and -3 yields none.
    const struct {
        const char *line;
        const char *word;
        std::vector<int32_t> offsets;
    } cases[] = {
        {"car n 5 6 @ ~ #m #p %p - 5 2 02958343 02959942 02960501 02960352 02934451  ", "car",
         {2958343, 2959942, 2960501, 2960352, 2934451}},
        {"car n 5 6 @ ~ #m #p %p - 5 02958343 02959942 02960501 02960352 02934451", "car",
         {2958343, 2959942, 2960501, 2960352, 2934451}},
        {"lone n 1 0 9999 00000001 00000002", "lone", {1, 2}},
        {"lone n 1 9999 @ ~", "lone", {}},
        {"lone n 1 0 2 00000001", "lone", {1}},
        {"lone n 1 0 -3 00000001", "lone", {}},
        {"lone n 1 0 99999999999 00000001 7", "lone", {1, 7}},   // held at 2^31 - 1
        {"lone", "lone", {}},
    };
    // One entry serves all the lines, so parse must drop what the line before left: the fourth
    // case expects no offsets right after the third gave two.
    wnIndexEntry entry;
    for (const auto &c : cases) {
        ASSERT_EQ(entry.parse(c.line, static_cast<int32_t>(std::strlen(c.line))), 0) << c.line;
        EXPECT_STREQ(entry.word.c_str(), c.word);
        EXPECT_EQ(std::vector<int32_t>(entry.offsets.elements(), entry.offsets.elements() + entry.offsets.count()),
                  c.offsets)
            << c.line;
    }
    // The loop ended on the bare "lone", so the full line is parsed again before its other fields
    // are checked.
    ASSERT_EQ(entry.parse(cases[0].line, static_cast<int32_t>(std::strlen(cases[0].line))), 0);
    EXPECT_EQ(entry.partOfSpeech, 'n');
    EXPECT_EQ(entry.polysemyCount, 5);
    // The symbols are @ ~ #m #p %p and -, so index 2 is #m and index 5 is the lone dash.
    ASSERT_EQ(entry.pointerSymbols.count(), 6);
    EXPECT_STREQ(entry.pointerSymbols[2]->name, "Member meronym");
    EXPECT_STREQ(entry.pointerSymbols[5]->name, "None");
    // A line of blanks has no word and fails, while a word with nothing after it is still an
    // entry.
    EXPECT_EQ(entry.parse("   ", 3), -1);
}

// A database written by the test: seven noun senses of one word, an
// adverb-only word, fifty senses of another (chunk 16 and beyond).
class SmallIndexes : public ::testing::Test {
protected:
    // The lemmas stand in byte order because the text index finds them by binary search; a new
    // word has to go in at its sorted place. No verb or adjective file is written, which the build
    // must accept.
    void SetUp() override
    {
        folder_ = wntest::makeFolder("wnidx");
        std::string noun = "  1 licence line\nalpha n 2 0 2 0 00000010 00000020  \n";
        // The offsets run from 1001 to 1050, so location i of "many" is 1001 + i, and a chunk out
        // of order shows up at once.
        noun += "many n 50 0 50 0";
        for (int i = 1; i <= 50; ++i)
            noun += " " + std::to_string(1000 + i);
        noun += "  \nseven n 7 0 7 0 00000001 00000002 00000003 00000004 00000005 00000006 00000007  \n";
        wntest::writeFile(folder_ + "/noun.idx", noun);
        // "alpha" is in both files, so its locations span two parts of speech; "quickly" is found
        // only past the noun file.
        wntest::writeFile(folder_ + "/adv.idx", "  1 licence\nalpha r 1 0 1 0 00000077  \nquickly r 1 0 1 0 00000099  \n");
        // The data file has no synsets, so the locations in the index lead to nothing that lookup
        // could return.
        wntest::writeFile(folder_ + "/noun.dat", "  1 licence\n");
    }
    void TearDown() override { wntest::removeTree(folder_); }

    std::string folder_;
};

TEST_F(SmallIndexes, ChunksComeBackInOrderFromEitherIndex)
{
    wnTextIndex text;
    ASSERT_EQ(text.open(folder_.c_str(), wnFileNames::kDos), 0);
    WordNet wn;
    ASSERT_EQ(wn.open(folder_.c_str()), 0);
    std::ostringstream progress;
    // The build writes the fast index into the folder, so it has to come before fast.open.
    ASSERT_EQ(wn.buildFastIndex(progress), 0);
    EXPECT_NE(progress.str().find("Indexing nouns...\n"), std::string::npos);
    EXPECT_NE(progress.str().find("Indexing verbs...\nNo data\n"), std::string::npos);
    wnTrieIndex fast;
    ASSERT_EQ(fast.open(folder_.c_str(), wnFileNames::kDos), 0);

    wnLocations a, b;
    for (const char *word : {"alpha", "many", "seven", "quickly"}) {
        ASSERT_EQ(text.find(word, a, nullptr), 0) << word;
        ASSERT_EQ(fast.find(word, b, nullptr), 0) << word;
        EXPECT_EQ(asPairs(a), asPairs(b)) << word;
    }
    ASSERT_EQ(fast.find("many", b, nullptr), 0);
    ASSERT_EQ(b.count(), 50);
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(static_cast<int32_t>(b[i].offset), 1001 + i);
    // A part of speech after a partly filled chunk takes the next chunk.
    ASSERT_EQ(fast.find("alpha", b, nullptr), 0);
    EXPECT_EQ(asPairs(b), (std::vector<std::pair<char, int32_t>>{{'n', 10}, {'n', 20}, {'r', 77}}));
    // A chunk holds three locations. The two nouns leave the first chunk of "alpha" partly filled
    // and the adverb opens a second; the seven nouns of "seven" fill chunks of 3, 3 and 1.
    EXPECT_EQ(fast.chunkCount("alpha"), 2);
    ASSERT_EQ(fast.find("seven", b, nullptr), 0);
    EXPECT_EQ(b.count(), 7);
    EXPECT_EQ(fast.chunkCount("seven"), 3);
    EXPECT_EQ(asPairs(b).back(), std::make_pair('n', 7));
    ASSERT_EQ(fast.find("quickly", b, nullptr), 0);
    EXPECT_EQ(asPairs(b), (std::vector<std::pair<char, int32_t>>{{'r', 99}}));

    // A pattern goes to the key search; a word's chunks still come in
    // numeric order (chunk 16 is "10", before "2" in key order).
    ASSERT_EQ(fast.find("ma*", b, nullptr), 0);
    ASSERT_EQ(b.count(), 50);
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(static_cast<int32_t>(b[i].offset), 1001 + i) << i;
    ASSERT_EQ(fast.find("*", b, nullptr), 0);
    // The pattern reaches every word: alpha has 3 locations, many 50, seven 7 and quickly 1.
    EXPECT_EQ(b.count(), 3 + 50 + 7 + 1);
    // Marks are stripped for the text index, which then finds the bare
    // word, and a wildcard finds nothing there.
    EXPECT_EQ(text.find("seven&", a, nullptr), 0);
    EXPECT_EQ(a.count(), 7);
    EXPECT_EQ(text.find("sev*", a, nullptr), -1);
    // These fall before the first key, between keys and after the last, and "sevens" and "seve"
    // differ from a real word only by length, so a match on a prefix would be caught.
    for (const char *absent : {"aardvark", "zebra", "sevens", "seve", "", "!", "\xff\xff"}) {
        EXPECT_EQ(text.find(absent, a, nullptr), -1) << absent;
        EXPECT_EQ(fast.find(absent, b, nullptr), -1) << absent;
    }
    // The key file keeps the chunk keys under the field separator.
    XString key;
    // Chunk numbers are written in hexadecimal, so 16 becomes "10". The expected text is split in
    // two literals because a \x escape would otherwise take the digits after it as its own.
    wnTrieIndex::chunkKey(key, "many", 16);
    EXPECT_STREQ(key.c_str(), "many\x04" "10");
}

// Each damaged noun file goes through opening, lookup, building and searching. Where the outcome
// depends on the damage, the test asks only that the call comes back.
TEST_F(SmallIndexes, HostileIndexFilesEndInAResultOrAFailure)
{
    const std::string good = wntest::readFile(folder_ + "/noun.idx");
    const struct {
        const char *what;
        std::string bytes;
    } damaged[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"bit-flipped", [&] {
             // Flips one bit in every seventh byte, and the bit moves with the position: bit 3 at
             // byte 3, bit 2 at byte 10. Digits, spaces and line ends are thus all open to change.
             std::string d = good;
             for (size_t i = 3; i < d.size(); i += 7)
                 d[i] = static_cast<char>(d[i] ^ (1 << (i % 8)));
             return d;
         }()},
        {"9999 over two tokens", "  1 licence\nalpha n 1 0 9999 00000010 00000020\nseven n 1 9999 @ ~\n"},
        {"offsets past the end", "  1 licence\nalpha n 1 0 2 0 99999999 2147483647999\n"},
        {"a 1 MB line", "  1 licence\nalpha n 1 0 1 0 00000010 " + std::string(1 << 20, '7') +
                            "\nseven n 1 0 1 0 00000001\n"},
        {"no line end", "alpha n 1 0 1 0 00000010"},
        {"empty", ""},
    };
    for (const auto &d : damaged) {
        wntest::writeFile(folder_ + "/noun.idx", d.bytes);
        WordNet wn;
        // Refusing to open is a valid answer to a damaged file.
        if (wn.open(folder_.c_str()) != 0)
            continue;
        for (const char *word : {"alpha", "many", "seven", "zzz", "a"}) {
            SynsetList synsets;
            // Whatever offsets the damaged index gives, no data file has a synset for them, so the
            // lookup has to fail.
            EXPECT_EQ(wn.lookup(word, synsets, nullptr), -1) << d.what << ' ' << word;
        }
        std::ostringstream progress;
        // The build must finish even so, and the index it writes must open.
        EXPECT_EQ(wn.buildFastIndex(progress), 0) << d.what;
        wnTrieIndex fast;
        ASSERT_EQ(fast.open(folder_.c_str(), wnFileNames::kDos), 0) << d.what;
        wnLocations b;
        for (const char *word : {"alpha", "many", "seven", "a*"})
            fast.find(word, b, nullptr);
    }
    // The 1 MB line is skipped whole; the line after it is found.
    wntest::writeFile(folder_ + "/noun.idx", damaged[4].bytes);
    wnTextIndex text;
    ASSERT_EQ(text.open(folder_.c_str(), wnFileNames::kDos), 0);
    wnLocations a;
    wnIndexEntry entry;
    // File 0 is the noun index. The case is picked by its place in the table above, so a row added
    // before it shifts the number.
    EXPECT_EQ(text.file(0).findIndexEntry("alpha", entry), -1);
    EXPECT_EQ(text.file(0).findIndexEntry("seven", entry), 0);
    // A damaged fast index does not open, or answers.
    const std::string ix = folder_ + "/txwdnet.ix";
    std::string bytes = wntest::readFile(ix);
    // Starts at byte 0, so the beginning of the file is damaged as well as the parts after it.
    for (size_t i = 0; i < bytes.size(); i += 97)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    wntest::writeFile(ix, bytes);
    wnTrieIndex fast;
    if (fast.open(folder_.c_str(), wnFileNames::kDos) == 0)
        for (const char *word : {"alpha", "seven", "s*"})
            fast.find(word, a, nullptr);
}

// ---- Debian's WordNet 3.0 --------------------------------------------------

class DebianIndexes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wntest::haveDatabase())
            GTEST_SKIP() << "Debian's wordnet-base is not installed";
    }
};

// Layout 0 reads the installed files and layout 1 a converted copy, each against Python's reading
// of the same file.
TEST_F(DebianIndexes, TextIndexFindsEveryLemmaInBothLayouts)
{
    const std::string older = wntest::makeFolder("wnold");
    for (int32_t layout = 0; layout < 2; ++layout) {
        for (int32_t i = 0; i < wnTextIndex::kFiles; ++i) {
            std::string path = std::string(wntest::kDebianFolder) + "/" + kIndexFiles[i];
            if (layout == 1) {
                // The older layout: awk drops the tagged-sense count.
                const std::string copy = older + "/" + kIndexFiles[i];
                // awk counts fields from 1, so field 6 + p here is t[5 + p] in the Python script.
                // In "alpha n 2 0 2 0 00000010 00000020" it is the sixth field, the second 0 after
                // the sense count's group.
                const std::string awk = "/^ /{print;next}{p=$4;s=\"\";for(i=1;i<=NF;i++)if(i!=6+p)s=s $i \" \";print s \" \"}";
                wntest::writeFile(copy, wntest::run({"awk", awk, path}));
                path = copy;
            }
            const Expected expected = pythonEntries(path, layout == 0);
            // Without a floor, a script that printed nothing would leave the loop below with
            // nothing to check, and the test would pass.
            ASSERT_GT(expected.size(), 4000u) << path;
            wnFile file;
            const std::string folder = path.substr(0, path.rfind('/'));
            ASSERT_EQ(file.open(folder.c_str(), wnTextIndex::letterOf(i), ".idx", wnFileNames::kUnix), 0);
            wnIndexEntry entry;
            int32_t failures = 0;
            for (const auto &[lemma, offsets] : expected) {
                if (file.findIndexEntry(lemma.c_str(), entry) != 0) {
                    EXPECT_LT(++failures, 5) << path << ": " << lemma << " not found";
                    continue;
                }
                const std::vector<int32_t> got(entry.offsets.elements(),
                                               entry.offsets.elements() + entry.offsets.count());
                if (got != offsets) {
                    EXPECT_LT(++failures, 5) << path << ": " << lemma;
                }
            }
            // The checks in the loop let a count under five pass, so this is the one that fails on
            // a single wrong lemma.
            EXPECT_EQ(failures, 0) << path;
            // Before the first lemma and after the last.
            for (const char *outside : {"!", "\x01", "\xff", "zzzzzzzzzz"}) {
                EXPECT_EQ(file.findIndexEntry(outside, entry), -1) << path;
                // A search that runs off either end must still leave the file position inside the
                // file.
                EXPECT_LE(file.position(), file.size());
            }
            // The first and last lemmas are the edges of the binary search, and they are asked for
            // after the failed searches on the same open file.
            EXPECT_EQ(file.findIndexEntry(expected.front().first.c_str(), entry), 0);
            EXPECT_EQ(file.findIndexEntry(expected.back().first.c_str(), entry), 0);
        }
    }
    wntest::removeTree(older);
}

TEST_F(DebianIndexes, FastIndexBuiltByTheToolAgreesForEveryLemma)
{
    // The fast index is built in a folder of the test's own, while the text index reads the
    // installed one.
    const std::string folder = wntest::linkDebian("wnfast");
    ASSERT_EQ(buildFastIndex(folder), 0);
    wnTextIndex text;
    ASSERT_EQ(text.open(wntest::kDebianFolder, wnFileNames::kUnix), 0);
    wnTrieIndex fast;
    ASSERT_EQ(fast.open(folder.c_str(), wnFileNames::kUnix), 0);
    wnLocations a, b;
    int32_t lemmas = 0, failures = 0;
    for (const char *name : kIndexFiles)
        for (const std::string &lemma : wntest::lemmas(std::string(wntest::kDebianFolder) + "/" + name)) {
            // A lemma found in several of the files is looked up and counted once for each.
            ++lemmas;
            const int inText = text.find(lemma.c_str(), a, nullptr);
            fast.find(lemma.c_str(), b, nullptr);
            if (inText != 0 || asPairs(a) != asPairs(b)) {
                EXPECT_LT(++failures, 5) << lemma;
            }
        }
    EXPECT_GT(lemmas, 150000);
    EXPECT_EQ(failures, 0);
    // "break": 75 locations, past chunk 16, in the text index's order.
    ASSERT_EQ(fast.find("break", b, nullptr), 0);
    text.find("break", a, nullptr);
    // At three locations a chunk, 75 need at least 25 chunks, enough for hexadecimal key order to
    // differ from numeric order.
    EXPECT_EQ(b.count(), 75);
    EXPECT_EQ(asPairs(a), asPairs(b));
    ASSERT_EQ(fast.find("break*", b, nullptr), 0);
    ASSERT_GT(b.count(), 75);
    // "break" sorts before every longer key it begins, so its 75 locations lead the pattern's
    // result. They are compared with a, which still holds the text index's answer for "break".
    auto first = asPairs(b);
    first.resize(75);
    EXPECT_EQ(asPairs(a), first);

    // WordNet takes the fast index when the folder has one.
    WordNet wn;
    ASSERT_EQ(wn.open(folder.c_str()), 0);
    EXPECT_TRUE(wn.usesFastIndex());
    SynsetList synsets;
    // WordNet's files write the lemma with an underscore, so this also checks that a space in the
    // term is accepted.
    ASSERT_EQ(wn.lookup("ice cream", synsets, nullptr), 0);
    EXPECT_EQ(synsets[0].offset, 7614500);
    wntest::removeTree(folder);
}

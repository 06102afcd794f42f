/*
 * Writes merge tracks, through the word sorter or straight into a merge file, merges them into a
 * scratch key file and reference file, and checks the bytes and lists that result. The path is the
 * same throughout: words go in by track, the merge joins equal words into one key, and the index
 * is read back through its key. The fixture points the process-wide work folder at the scratch
 * index, so logs and merge files can be read there. Later tests damage the bytes of a finished
 * merge file or make writes fail, then check that earlier keys keep their lists.
 */
#include "index/mergefile.h"

#include "index/xwordsorter.h"
#include "mergefixture.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace mergefixture;

namespace {

const std::string kDataDir = TRV_TEST_DATA_DIR;

std::string readFile(const std::string &path)
{
    // A file that cannot be opened yields an empty string, so a missing file shows up as a failed
    // comparison or search in the calling test.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::string &bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before a merge file adopts them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The hex fixture: bytes, "repeat BB N", comments after '#'.
std::string readHexFixture(const std::string &path)
{
    std::ifstream in(path);
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            // "repeat 00 16" becomes sixteen zero bytes; any other word is read as one byte in
            // base 16.
            if (word == "repeat") {
                std::string byte;
                int count = 0;
                words >> byte >> count;
                out.append(static_cast<size_t>(count), static_cast<char>(std::stoi(byte, nullptr, 16)));
            } else {
                out += static_cast<char>(std::stoi(word, nullptr, 16));
            }
        }
    }
    return out;
}

// One track written through the merge file: words with their documents
// (highest first) and positions (highest first).
struct TrackWord {
    std::string word;
    List docs;
};

// Goes through the calls in the order the merge file expects: start, then each word with its
// documents and their positions, then end. Callers pass words in ascending order, since a word
// below its predecessor makes the merge fail. A failed ASSERT leaves this helper but not the test
// that called it.
void writeTrack(MergeFile &m, const std::vector<TrackWord> &words)
{
    ASSERT_EQ(m.startTrack(), 0);
    for (const TrackWord &w : words) {
        ASSERT_EQ(m.putWord(w.word.c_str(), static_cast<int16_t>(w.word.size())), 0);
        for (const Doc &d : w.docs) {
            ASSERT_EQ(m.putDoc(d.first), 0);
            for (int32_t p : d.second)
                ASSERT_EQ(m.putPosition(p), 0);
        }
    }
    ASSERT_EQ(m.endTrack(), 0);
}

class MergeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are global to the process, so both are kept and put back in TearDown;
        // otherwise the next test would write into a scratch folder that is gone.
        savedHome_ = homeFolder();
        savedWork_ = workFolder();
        setFolders(savedHome_.c_str(), index.dir.path().c_str());
    }
    void TearDown() override { setFolders(savedHome_.c_str(), savedWork_.c_str()); }

    // Order matters: target is built from the key and reference files inside index, so index must
    // be constructed first and destroyed last.
    TestIndex index;
    OpenIndexFiles target{index.keys, index.refs};
    RecordingJob job;

private:
    std::string savedHome_, savedWork_;
};

TEST_F(MergeFileTest, RunOfDocumentsFiveNineTwelveHasTheHandDerivedBytes)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    EXPECT_EQ(std::string(sorter.mergeFile()->fileName()), index.path("MERGE.TMP"));
    // Words arrive in reading order, document ids rising and "ant" after "cat"; the sorter has to
    // deliver them by word, with the highest document and position first.
    ASSERT_EQ(sorter.addWord("cat", 3, 5, 2), 0);
    ASSERT_EQ(sorter.addWord("cat", 3, 9, 1), 0);
    ASSERT_EQ(sorter.addWord("ant", 3, 9, 5), 0);
    ASSERT_EQ(sorter.addWord("cat", 3, 9, 6), 0);
    ASSERT_EQ(sorter.addWord("cat", 3, 12, 3), 0);
    ASSERT_EQ(sorter.merge(), 0);

    // The merge leaves the finished file in place, so the whole of it can be compared, end marks
    // included.
    EXPECT_EQ(readFile(index.path("MERGE.TMP")), readHexFixture(kDataDir + "/index/merge_5_9_12.hex"));

    Entry cat;
    ASSERT_TRUE(index.entry("cat", cat));
    // One position in document 5, two in 9 and one in 12 make 4 cites over 3 documents.
    EXPECT_EQ(cat.cites, 4);
    EXPECT_EQ(cat.docs, 3);
    EXPECT_EQ(cat.list, (List{{12, {3}}, {9, {6, 1}}, {5, {2}}}));
    // The reference data: the track's references, then the list end (link
    // 0) and "*".
    const std::string refs = readFile(index.path("INDEX_R.IX"));
    // The substring runs to the end of the file, so this also proves that "cat" was written last,
    // after "ant". The length 9 is given because the literal holds zero bytes.
    EXPECT_EQ(refs.substr(static_cast<size_t>(cat.offset)), std::string("\x26\x09\xE4\x6B\x15\x13\x00\x00*", 9));
    EXPECT_EQ(target.fragmentCount(), 1);
}

TEST_F(MergeFileTest, WordInThreeTracksGetsOneKeyNewestTrackFirst)
{
    MergeFile m(target, &job);
    // A merge file used without a sorter needs its name and its buffer before the first track
    // starts.
    ASSERT_EQ(m.setName(index.path("MERGE.TMP").c_str()), 0);
    ASSERT_EQ(m.openFileBuffer(), 0);
    // Document ids rise from track to track. That is why putting the newest track first keeps the
    // joined list in descending order.
    writeTrack(m, {{"alpha", {{2, {7, 3}}, {1, {4}}}}, {"omega", {{1, {9}}}}});
    writeTrack(m, {{"alpha", {{4, {1}}}}});
    writeTrack(m, {{"alpha", {{6, {2}}, {5, {8, 5}}}}, {"beta", {{6, {1}}}}});
    EXPECT_EQ(m.trackCount(), 3);
    ASSERT_EQ(m.merge(nullptr), 0);
    EXPECT_EQ(m.trackCount(), 0);

    Entry alpha;
    ASSERT_TRUE(index.entry("alpha", alpha));
    // The counts are sums over the tracks: 3 + 1 + 3 cites and 2 + 1 + 2 documents.
    EXPECT_EQ(alpha.cites, 7);
    EXPECT_EQ(alpha.docs, 5);
    EXPECT_EQ(alpha.list, (List{{6, {2}}, {5, {8, 5}}, {4, {1}}, {2, {7, 3}}, {1, {4}}}));
    const auto all = index.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at("beta").list, (List{{6, {1}}}));
    EXPECT_EQ(all.at("omega").list, (List{{1, {9}}}));
    // The merge reported its start and end.
    EXPECT_EQ(job.reports, (std::vector<int32_t>{kReportMergeProgress, kReportMergeProgress}));
    EXPECT_EQ(job.steps.front(), kStepMerging);
    EXPECT_EQ(job.percents.back(), 100);
    EXPECT_EQ(job.progress().wordsInIndex, index.keys.getCount(0));
}

TEST_F(MergeFileTest, SecondMergeLinksToTheFirstAndNewWordsLinkNothing)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    sorter.addWord("river", 5, 1, 3);
    sorter.addWord("stone", 5, 2, 1);
    ASSERT_EQ(sorter.merge(), 0);
    // Kept from before the second merge, because the link checked below must hold this older
    // offset.
    Entry first;
    ASSERT_TRUE(index.entry("river", first));

    sorter.addWord("river", 5, 3, 2);
    sorter.addWord("river", 5, 3, 8);
    sorter.addWord("tree", 4, 4, 1);
    ASSERT_EQ(sorter.merge(), 0);

    Entry river, stone, tree;
    ASSERT_TRUE(index.entry("river", river));
    ASSERT_TRUE(index.entry("stone", stone));
    ASSERT_TRUE(index.entry("tree", tree));
    // The key moves to the new piece, while its counts cover both: 1 + 2 cites and 1 + 1
    // documents.
    EXPECT_NE(river.offset, first.offset);
    EXPECT_EQ(river.cites, 3);
    EXPECT_EQ(river.docs, 2);
    EXPECT_EQ(river.list, (List{{3, {8, 2}}, {1, {3}}}));
    EXPECT_EQ(stone.list, (List{{2, {1}}}));
    EXPECT_EQ(tree.list, (List{{4, {1}}}));
    // The new piece of "river" ends with a link to the first piece; "tree"
    // ends with an empty link.
    const std::string refs = readFile(index.path("INDEX_R.IX"));
    // The search stops at the first '*' byte after the offset, so it relies on packed references
    // that hold no such byte. Other documents or positions could break that.
    const size_t riverEnd = refs.find('*', static_cast<size_t>(river.offset));
    ASSERT_NE(riverEnd, std::string::npos);
    // The five bytes before the '*' are 0x04 and then the old offset, compared in the byte order
    // it has in memory.
    const std::string link = refs.substr(riverEnd - 5, 5);
    EXPECT_EQ(static_cast<uint8_t>(link[0]), 0x04);
    EXPECT_EQ(link.substr(1), std::string(reinterpret_cast<const char *>(&first.offset), 4));
    EXPECT_EQ(refs.substr(refs.find('*', static_cast<size_t>(tree.offset)) - 1, 2), std::string("\0*", 2));
    EXPECT_EQ(target.fragmentCount(), 2);
}

TEST_F(MergeFileTest, FullAfterNinetySevenTracks)
{
    MergeFile m(target, &job);
    ASSERT_EQ(m.setName(index.path("MERGE.TMP").c_str()), 0);
    ASSERT_EQ(m.openFileBuffer(), 0);
    for (int32_t t = 1; t <= 97; ++t) {
        EXPECT_FALSE(m.isFull()) << t;
        // Each track gets a word of its own plus the shared "zz". Starting from 1001 keeps the
        // numbers at four digits, and "w" sorts before "zz", so every track is in order.
        const std::string word = "w" + std::to_string(1000 + t);
        writeTrack(m, {{word, {{t, {1}}}}, {"zz", {{t, {t}}}}});
    }
    EXPECT_TRUE(m.isFull());
    ASSERT_EQ(m.merge(nullptr), 0);
    // Merging empties the track list, which makes room for new tracks.
    EXPECT_FALSE(m.isFull());
    Entry zz;
    ASSERT_TRUE(index.entry("zz", zz));
    ASSERT_EQ(zz.list.size(), 97u);
    EXPECT_EQ(zz.list.front(), (Doc{97, {97}}));
    EXPECT_EQ(zz.list.back(), (Doc{1, {1}}));
    // 97 words found in a single track each, plus the one key for "zz".
    EXPECT_EQ(index.keys.getCount(0), 98);
}

TEST_F(MergeFileTest, PaddingIsSixteenZeroBytesAtAMultipleOfSixteen)
{
    MergeFile m(target, &job);
    ASSERT_EQ(m.setName(index.path("MERGE.TMP").c_str()), 0);
    ASSERT_EQ(m.openFileBuffer(), 0);
    // 2 + 16 + 12 + 2 = 32 bytes: a 16-letter word, one document with
    // position 1 in a two-byte list (00001 1 00001 1 1 0, 14 bits).
    writeTrack(m, {{"abcdefghijklmnop", {{1, {1}}}}});
    ASSERT_EQ(m.merge(nullptr), 0);
    const std::string bytes = readFile(index.path("MERGE.TMP"));
    ASSERT_GE(bytes.size(), 16u + 16u + 17u);
    // The reference length follows the two length bytes and the 16 letters, at offset 18. Its low
    // byte is enough for so short a list.
    const int32_t refLen = static_cast<uint8_t>(bytes[18]);
    // The references begin at 30, after the length (2), the word (16) and three four-byte numbers
    // (12). With two bytes of references the record ends at 32.
    const size_t end = 30 + static_cast<size_t>(refLen);
    ASSERT_EQ(end % 16, 0u) << "the record should end at a multiple of 16 for this case";
    EXPECT_EQ(bytes.substr(end, 16), std::string(16, '\0'));
    // After the padding come four zero bytes and the 13 bytes of the end mark with its closing
    // zero, 17 in all.
    EXPECT_EQ(bytes.substr(end + 16, 17), std::string("\0\0\0\0* EndTrack *\0", 17));
}

TEST_F(MergeFileTest, SmallMergeFileAllowanceAsksForAMerge)
{
    // The limit lies 100 bytes above twice the pool. The first run takes 49 of those bytes and no
    // merge is asked for; after the longer second run one is.
    job.maxMergeSize = XWordSorter::kMaxPool * 2 + 100;
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    EXPECT_EQ(sorter.mergeFile()->maxLen(), job.maxMergeSize);
    EXPECT_EQ(job.sortFigures().mergeFileLimit, job.maxMergeSize);
    EXPECT_EQ(job.sortFigures().sortBufferSize, XWordSorter::kMaxPool);
    sorter.addWord("few", 3, 1, 1);
    sorter.flushRun();
    EXPECT_FALSE(sorter.mergeNeeded()) << "a run of 49 bytes leaves room";
    for (int32_t i = 1; i <= 20; ++i)
        sorter.addWord("more", 4, 2, i);
    sorter.flushRun();
    EXPECT_TRUE(sorter.mergeNeeded());
    EXPECT_EQ(job.sortFigures().mergeTrackCount, 2);
    EXPECT_EQ(job.sortFigures().mergeSpaceLeft, sorter.mergeFile()->getSpaceLeft());
    // Each flush reports twice, once at its start and once when the run is written.
    EXPECT_EQ(job.reports, (std::vector<int32_t>{kReportRunStarts, kReportRunWritten, kReportRunStarts,
                                                 kReportRunWritten}));
    EXPECT_EQ(job.steps.front(), kStepStoringWords);
    ASSERT_EQ(sorter.merge(), 0);
    EXPECT_FALSE(sorter.mergeNeeded());
    // Once merged, the tracks no longer count against the allowance, so the whole of it is free
    // again.
    EXPECT_EQ(sorter.mergeFile()->getSpaceLeft(), job.maxMergeSize) << "counted from the write position";
}

TEST_F(MergeFileTest, DiskShortageLeavesTheRunUnwritten)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    sorter.addWord("kept", 4, 1, 1);
    job.diskShort = true;
    // The job's disk check sets the cancel flag and returns 1. As no report is recorded, the check
    // must come before the report that a run starts.
    sorter.flushRun();
    EXPECT_EQ(sorter.mergeFile()->trackCount(), 0);
    EXPECT_TRUE(job.reports.empty());
    EXPECT_EQ(job.cancel, kCancelImmediate);
}

TEST_F(MergeFileTest, CancelDuringTheMergeStopsBetweenWords)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    // 1,200 words reach past the first progress report at 501, so the cancel falls while words are
    // still waiting.
    for (int32_t i = 0; i < 1200; ++i) {
        const std::string word = "k" + std::to_string(10000 + i);
        sorter.addWord(word.c_str(), static_cast<int16_t>(word.size()), 1, 1);
    }
    // Report 1 and 2 are the run's, 3 the merge's start, 4 the first
    // progress after 501 words.
    job.cancelAtReport = 4;
    EXPECT_EQ(sorter.merge(), -1);
    // Words merged before the cancel stay in the key file, and the tracks are dropped although the
    // merge did not finish.
    const int32_t words = index.keys.getCount(0);
    EXPECT_GT(words, 0);
    EXPECT_LT(words, 1200);
    EXPECT_EQ(sorter.mergeFile()->trackCount(), 0);
}

TEST_F(MergeFileTest, ARecordWithFewerPositionsThanDocumentsIsReportedAndNotMerged)
{
    MergeFile m(target, &job);
    ASSERT_EQ(m.setName(index.path("MERGE.TMP").c_str()), 0);
    ASSERT_EQ(m.openFileBuffer(), 0);
    ASSERT_EQ(m.startTrack(), 0);
    ASSERT_EQ(m.putWord("odd", 3), 0);
    ASSERT_EQ(m.putDoc(2), 0);   // no position
    ASSERT_EQ(m.putDoc(1), 0);
    ASSERT_EQ(m.putPosition(1), 0);
    // The record now counts two documents but one position. endTrack still returns 0; the trouble
    // shows in the log and later in the result of merge.
    ASSERT_EQ(m.endTrack(), 0);
    EXPECT_FALSE(debugLogIsOn());
    // Read before merge runs, so the text can come only from writing the track. It is there
    // although the debug log is off.
    const std::string report = readFile(index.path("textrova.log"));
    EXPECT_NE(report.find("Error writing merge track -- docIdCount < citeCount"), std::string::npos);
    EXPECT_NE(report.find("   word = odd"), std::string::npos);
    EXPECT_EQ(m.merge(nullptr), -1);
    Entry e;
    EXPECT_FALSE(index.entry("odd", e));
}

// ---- damaged merge files -----------------------------------------------------

class DamagedMergeFileTest : public MergeFileTest {
protected:
    // A first update merged normally, then a file of two tracks written
    // and kept aside for damaging.
    void SetUp() override
    {
        // The base must go first, since it sets the work folder that the sorter and the reports
        // use.
        MergeFileTest::SetUp();
        {
            // The block ends the sorter, and with it its merge file, before the index is read and
            // other merge files are opened on it.
            XWordSorter sorter(target, &job);
            ASSERT_TRUE(sorter.isGood());
            sorter.addWord("early", 5, 1, 1);
            sorter.addWord("middle", 6, 1, 2);
            ASSERT_EQ(sorter.merge(), 0);
        }
        // The state every damaged merge is measured against.
        before = index.all();
        ASSERT_EQ(before.size(), 2u);
        // Sound bytes of two tracks: written and merged into a scratch
        // index; the merge appends the end of file, which is cut off again.
        TestIndex scratch;
        OpenIndexFiles scratchTarget(scratch.keys, scratch.refs);
        MergeFile m(scratchTarget, nullptr);
        ASSERT_EQ(m.setName(scratch.path("SOUND.TMP").c_str()), 0);
        ASSERT_EQ(m.openFileBuffer(), 0);
        // "middle" is also in the first update, so merging these bytes must link to an older
        // piece. "zebra" ends the first track, behind the record that gets damaged.
        writeTrack(m, {{"able", {{3, {4, 2}}}}, {"middle", {{3, {5}}}}, {"zebra", {{2, {1}}}}});
        writeTrack(m, {{"bravo", {{4, {1}}}}, {"charlie", {{4, {2}}}}});
        // Taken before the merge, because merging resets the tracks.
        starts = {m.trackStart(0), m.trackStart(1)};
        ASSERT_EQ(m.merge(nullptr), 0);
        const std::string full = readFile(scratch.path("SOUND.TMP"));
        ASSERT_GT(full.size(), 42u + 1024u);
        // The size check above keeps this unsigned subtraction from wrapping around.
        sound = full.substr(0, full.size() - 42 - 1024);
    }

    // Merges bytes as the merge file of tracks at `starts`.
    int mergeBytes(const std::string &bytes)
    {
        // The starts are those of the sound file even when the bytes were changed or cut. A
        // refused file gives -2, which keeps it apart from the 0 and -1 of the merge itself.
        writeFile(index.path("DAMAGED.TMP"), bytes);
        MergeFile m(target, &job);
        if (m.adoptFile(index.path("DAMAGED.TMP").c_str(), starts.data(), static_cast<int32_t>(starts.size())) != 0)
            return -2;
        return m.merge(nullptr);
    }

    void expectEarlierKeysIntact()
    {
        for (const auto &[word, e] : before) {
            Entry now;
            ASSERT_TRUE(index.entry(word, now)) << word;
            // A word merged again links to its old piece; its old documents
            // come after the new ones.
            ASSERT_GE(now.list.size(), e.list.size()) << word;
            // Compares the tail of the list. If "middle" now reads 3, 1 and used to read 1, the
            // last entry must equal the old one. Tests that merge repeatedly into one index depend
            // on this, as new documents pile up in front.
            EXPECT_TRUE(std::equal(e.list.begin(), e.list.end(), now.list.end() - static_cast<long>(e.list.size())))
                << word;
        }
    }

    std::map<std::string, Entry> before;
    std::vector<int32_t> starts;
    std::string sound;
};

TEST_F(DamagedMergeFileTest, SoundBytesMergeAndEveryListReadsBack)
{
    ASSERT_EQ(mergeBytes(sound), 0);
    const auto after = index.all();
    // "early" and "middle" from the first update, and four new words; "middle" occurs in both but
    // keeps one key.
    EXPECT_EQ(after.size(), 6u);
    EXPECT_EQ(after.at("middle").list, (List{{3, {5}}, {1, {2}}}));
    EXPECT_EQ(after.at("charlie").list, (List{{4, {2}}}));
}

TEST_F(DamagedMergeFileTest, DamagedFieldsEndTheMergeBeforeTheDamagedWord)
{
    // Offsets in the first track: "able" record at 0 (2 + 4 + 12 + refs).
    const uint8_t ableRefLen = static_cast<uint8_t>(sound[6]);
    const size_t middle = 2 + 4 + 12 + ableRefLen;   // the second record
    // The replacement is a string with an explicit length, because many of the patterns contain
    // zero bytes.
    struct Case {
        const char *name;
        size_t offset;
        std::string bytes;
    };
    // Numbers are stored low byte first: 600 is 0x0258, hence 58 02, and 4,000,000 is 0x3D0900,
    // hence 00 09 3D 00. Within the "middle" record the reference length sits at 2 + 6, the cite
    // count 4 bytes further on and the document count 8. "aaaaaa" sorts below "able", and the zero
    // byte replaces the first "d" of "middle".
    const std::vector<Case> cases = {
        {"length 600", middle, std::string("\x58\x02", 2)},
        {"negative length", middle, std::string("\xFF\xFF", 2)},
        {"refLen 0", middle + 2 + 6, std::string("\0\0\0\0", 4)},
        {"refLen 4,000,000", middle + 2 + 6, std::string("\x00\x09\x3D\x00", 4)},
        {"refLen past the data", middle + 2 + 6, std::string("\x00\x00\x01\x00", 4)},
        {"citeCount 0", middle + 2 + 6 + 4, std::string("\0\0\0\0", 4)},
        {"docIdCount 0", middle + 2 + 6 + 8, std::string("\0\0\0\0", 4)},
        {"docIdCount above citeCount", middle + 2 + 6 + 8, std::string("\x05\0\0\0", 4)},
        {"word below the previous one", middle + 2, std::string("aaaaaa", 6)},
        {"zero byte inside the word", middle + 4, std::string("\0", 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the sound bytes, but the index is shared and keeps what earlier
        // cases merged.
        std::string bytes = sound;
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        EXPECT_EQ(mergeBytes(bytes), -1);
        expectEarlierKeysIntact();
        Entry e;
        EXPECT_FALSE(index.entry("zebra", e)) << "no word after the damage is recorded";
        EXPECT_FALSE(debugLogIsOn()) << "the log's state is restored";
    }
    // The report went to "mergeerr.log" in the work folder.
    const std::string report = readFile(index.path("mergeerr.log"));
    EXPECT_NE(report.find("Problem detected in merge file -- Merge track information:"), std::string::npos);
    // 600 in decimal and 258 in hexadecimal come from the first case alone. Finding them after all
    // the cases shows that later reports do not overwrite earlier ones.
    EXPECT_NE(report.find("   MergeWord.len =        600 (258)"), std::string::npos);
    EXPECT_NE(report.find("Hex dump of track data starting at: "), std::string::npos);
}

TEST_F(DamagedMergeFileTest, TruncatedAndRandomTracksEndInFailure)
{
    // Cut anywhere inside the second track: the first track still merges
    // as far as the merge goes, the result is -1.
    for (size_t cut = static_cast<size_t>(starts[1]) + 1; cut < sound.size(); cut += 3) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(mergeBytes(sound.substr(0, cut)), -1);
        expectEarlierKeysIntact();
    }
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(4125);
    for (int round = 0; round < 40; ++round) {
        std::string bytes(sound.size(), '\0');
        for (char &b : bytes)
            b = static_cast<char>(random());
        EXPECT_EQ(mergeBytes(bytes), -1);
        expectEarlierKeysIntact();
    }
    // Single bit flips anywhere: never a crash, earlier keys stay.
    for (size_t bit = 0; bit < sound.size() * 8; bit += 5) {
        std::string bytes = sound;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        const int r = mergeBytes(bytes);
        // Some flips leave a record that still reads as valid, such as another letter in a word,
        // so both results are accepted; -2 is not.
        EXPECT_TRUE(r == 0 || r == -1);
        expectEarlierKeysIntact();
    }
}

// ---- failed writes -----------------------------------------------------------

// Files of this process may not grow past a limit while it lives, as on a
// full disk (writes beyond it fail with EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default this signal ends the process. Ignoring it lets the oversized write return an
        // error that the code under test can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        // Just the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    bool ok_ = false;
};

TEST_F(MergeFileTest, AFailedWriteOfTheMergeFileFailsTheRunAndTheMerge)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    {
        // Applies to every file the process writes, so the block around it ends the limit before
        // the index is examined.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        int failures = 0;
        // 60,000 distinct words of ten letters are 600,000 bytes of text alone, far beyond the 64
        // KB allowed, so runs must hit the limit while words are still being added.
        for (int32_t i = 0; i < 60000; ++i) {
            const std::string word = "lost" + std::to_string(100000 + i);
            if (sorter.addWord(word.c_str(), static_cast<int16_t>(word.size()), 1 + i / 100, 1) != 0)
                ++failures;
        }
        EXPECT_GT(failures, 0);
        EXPECT_FALSE(sorter.isGood());
        EXPECT_EQ(sorter.merge(), -1);
    }
    Entry e;
    EXPECT_FALSE(index.entry("lost100000", e));
    // No word reaches the key file, not even from records written before the limit was met.
    EXPECT_EQ(index.keys.getCount(0), 0);
}

TEST_F(MergeFileTest, AFailedWriteOfTheReferenceFileFailsTheMergeAndTheSorter)
{
    // The reference file opened for reading only: its blocks cannot be
    // written back, as on a full disk.
    index.refs.close();
    IOFile readOnly;
    ASSERT_EQ(readOnly.open(index.path("INDEX_R.IX").c_str(), kModeReadShared), 0);
    // Takes the place of the fixture's target, whose reference file was closed above; the key file
    // is still the writable one.
    OpenIndexFiles stuck(index.keys, readOnly);
    XWordSorter sorter(stuck, &job);
    ASSERT_TRUE(sorter.isGood());
    // One position in each of 3,000 documents makes a list long enough that the merge has to write
    // references back.
    for (int32_t i = 1; i <= 3000; ++i)
        sorter.addWord("many", 4, i, 1);
    EXPECT_EQ(sorter.merge(), -1);
    EXPECT_FALSE(sorter.isGood());
    // The failure sticks: a sorter whose merge could not be written refuses further words.
    EXPECT_EQ(sorter.addWord("after", 5, 3001, 1), -1);
    readOnly.close();
}

} // namespace

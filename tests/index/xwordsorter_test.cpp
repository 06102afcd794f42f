/*
 * Exercises the word sorter through real index files: words go in by addWord, full or flushed
 * pools become sorted tracks in MERGE.TMP, and merge() folds those tracks into the key and
 * reference files. Results are read back from the index itself, and in places from the raw bytes
 * of the merge file. Where a test needs track positions it calls flushRun, notes the track starts
 * and only then merges, since a merge sets the track count back to 0. The largest test checks the
 * whole path against the system's sort and a Python script that share no code with the sorter.
 */
#include "index/xwordsorter.h"

#include "commandoutput.h"

#include "index/indexoptions.h"
#include "index/mergefile.h"
#include "index/rbtsorter.h"
#include "mergefixture.h"
#include "trie/triefixture.h"
#include "index/tuningvalues.h"
#include "objects/messages/debuglog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace mergefixture;

namespace {

const std::string kSourceDir = TRV_SOURCE_DIR;

// Reads in binary so that word and length bytes arrive unchanged. A file that does not open gives
// an empty string, which trackWords turns into an empty word list for each start.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string run(const std::string &command)
{
    return commandOutput(command);
}

// The words of each track of a merge file's bytes, read with the layout
// alone (lengths and counts, skipping the references).
std::vector<std::vector<std::string>> trackWords(const std::string &bytes, const std::vector<int32_t> &starts)
{
    // A record is a two-byte length, the word, then 12 bytes of fixed fields whose first four give
    // the size of the references that follow. A three-letter word with 5 bytes of references
    // therefore takes 2 + 3 + 12 + 5 = 22 bytes. A length of 0 ends the track, which is why an
    // empty word could not be stored in one.
    std::vector<std::vector<std::string>> tracks;
    for (int32_t start : starts) {
        std::vector<std::string> words;
        size_t at = static_cast<size_t>(start);
        while (at + 2 <= bytes.size()) {
            // Low byte first. The casts matter where char is signed: a byte such as 0x80 would
            // otherwise widen to a negative number and spoil the sum.
            const int len = static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
            if (len == 0)
                break;
            words.push_back(bytes.substr(at + 2, static_cast<size_t>(len)));
            at += 2 + static_cast<size_t>(len);
            // The top byte is widened to uint32_t before its shift, because shifting it by 24 as
            // an int could reach the sign bit.
            const uint32_t refLen = static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
                                    (static_cast<uint8_t>(bytes[at + 2]) << 16) |
                                    (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
            at += 12 + refLen;
        }
        tracks.push_back(words);
    }
    return tracks;
}

// Members are built in the order declared, so index has to stand before target, which is made from
// its open key and reference files. Each test gets a fixture of its own and so starts with an
// empty index.
class XWordSorterTest : public ::testing::Test {
protected:
    TestIndex index;
    OpenIndexFiles target{index.keys, index.refs};
    RecordingJob job;
};

TEST_F(XWordSorterTest, BuildsItsPoolTreeAndMergeFile)
{
    {
        XWordSorter sorter(target, &job, XWordSorter::kIndexerReserve);
        ASSERT_TRUE(sorter.isGood());
        EXPECT_EQ(sorter.bufferSize(), 524288);
        EXPECT_EQ(sorter.mergeFile()->maxTracks(), 98);
        EXPECT_EQ(sorter.mergeFile()->maxLen(), MergeFile::kDefaultMaxLen);
        EXPECT_TRUE(sorter.sorter()->isGood());
        // The merge file is held while the sorter lives: a second sorter
        // on the same index is not good.
        triefixture::ErrorCapture errors;
        XWordSorter second(target, &job);
        EXPECT_FALSE(second.isGood());
        EXPECT_TRUE(errors.saw("ERROR Unable to open temp file " + index.path("MERGE.TMP")));
    }
    // The first sorter has left its scope, so the merge file is free again. The third argument is
    // what is kept back from 1,048,576 bytes: holding back 1,048,576 - 200,000 leaves a pool of
    // 200,000.
    XWordSorter small(target, &job, 1048576 - 200000);
    EXPECT_TRUE(small.isGood());
    EXPECT_EQ(small.bufferSize(), 200000);
}

TEST_F(XWordSorterTest, RecordsEachOccurrenceOnceAndDropsOnesBelowTheNewest)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    // The arguments are word, length, document and position. Of the positions 5, 5, 2 and 9 only 5
    // and 9 are kept, so the word ends with 2 citations and not 4.
    sorter.addWord("echo", 4, 3, 5);
    sorter.addWord("echo", 4, 3, 5);   // the same position again
    sorter.addWord("echo", 4, 3, 2);   // below the newest position
    sorter.addWord("echo", 4, 3, 9);
    sorter.addWord("", 0, 3, 10);      // recorded, never written
    EXPECT_EQ(sorter.sorter()->wordCount(), 2);
    // Unlike a repeated position, which is dropped quietly, these calls are checked for -1:
    // document 2 after document 3, document 0, and position 0. None of them leaves a trace in the
    // list read back below.
    EXPECT_EQ(sorter.addWord("echo", 4, 2, 1), -1) << "documents come in rising order";
    EXPECT_EQ(sorter.addWord("echo", 4, 0, 1), -1);
    EXPECT_EQ(sorter.addWord("echo", 4, 4, 0), -1);
    EXPECT_EQ(sorter.addWord("ab\0cd", 5, 4, 1), 0) << "a word ends at its first zero byte";
    ASSERT_EQ(sorter.merge(), 0);
    const auto all = index.all();
    ASSERT_EQ(all.size(), 2u);
    // Positions are stored newest first, hence 9 before 5.
    EXPECT_EQ(all.at("echo").list, (List{{3, {9, 5}}}));
    EXPECT_EQ(all.at("echo").cites, 2);
    EXPECT_EQ(all.at("ab").list, (List{{4, {1}}}));
}

TEST_F(XWordSorterTest, RunWithoutWordsWritesNoTrack)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    // Nothing has been added, so this flush must not leave an empty track behind. The next one has
    // the empty word in its tree, and that is enough to make a track although the track holds no
    // word.
    sorter.flushRun();
    EXPECT_EQ(sorter.mergeFile()->trackCount(), 0);
    sorter.addWord("", 0, 1, 1);
    sorter.flushRun();
    EXPECT_EQ(sorter.mergeFile()->trackCount(), 1);
    EXPECT_EQ(sorter.mergeFile()->wordsToMerge(), 0) << "the empty word is not written";
}

TEST_F(XWordSorterTest, WordsSortByUnsignedBytes)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    // The bytes on both sides of 0x80 show the sign handling: the right order is A, a, cafe,
    // caf\x7f, caf\x80, caf\xe9, \xff, whereas a signed comparison would put the last three ahead
    // of their plain neighbours.
    const std::vector<std::string> words = {"caf\xe9", "cafe", "caf\x7f", "caf\x80", "\xff", "A", "a"};
    for (size_t i = 0; i < words.size(); ++i)
        sorter.addWord(words[i].c_str(), static_cast<int16_t>(words[i].size()), 1, static_cast<int32_t>(i + 1));
    sorter.flushRun();
    // Taken before the merge, which forgets the tracks; the bytes of the file can still be read
    // afterwards while the sorter lives.
    const std::vector<int32_t> starts = {sorter.mergeFile()->trackStart(0)};
    ASSERT_EQ(sorter.merge(), 0);
    std::vector<std::string> expected = words;
    std::sort(expected.begin(), expected.end());   // std::string compares as unsigned bytes
    EXPECT_EQ(trackWords(readFile(index.path("MERGE.TMP")), starts).at(0), expected);
}

TEST_F(XWordSorterTest, AcceptsWordsAgainAfterAMerge)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    sorter.addWord("one", 3, 1, 1);
    ASSERT_EQ(sorter.merge(), 0);
    // A merge leaves the tree and the track list empty but the sorter usable. The second merge
    // adds to the index made by the first, so both words are counted at the end.
    EXPECT_EQ(sorter.sorter()->wordCount(), 0);
    EXPECT_EQ(sorter.mergeFile()->trackCount(), 0);
    EXPECT_TRUE(sorter.isGood());
    EXPECT_EQ(sorter.addWord("two", 3, 2, 1), 0);
    ASSERT_EQ(sorter.merge(), 0);
    EXPECT_EQ(index.keys.getCount(0), 2);
}

TEST_F(XWordSorterTest, AFullPoolWritesRunsAndLosesNothing)
{
    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    // Distinct words fill the tree (7,111 nodes); repeats fill the pool.
    for (int32_t doc = 1; doc <= 40; ++doc)
        for (int32_t i = 0; i < 2000; ++i) {
            // 7919 shares no factor with 20000, so the 2,000 values of i give 2,000 different
            // words, in scattered rather than ascending order: i = 3 gives 23757 % 20000, the word
            // w3757. Each document repeats the same set.
            const std::string word = "w" + std::to_string(i * 7919 % 20000);
            ASSERT_EQ(sorter.addWord(word.c_str(), static_cast<int16_t>(word.size()), doc, i + 1), 0);
        }
    // The test never calls flushRun, so these tracks were written by addWord itself when it ran
    // out of room.
    EXPECT_GT(sorter.mergeFile()->trackCount(), 2);
    ASSERT_EQ(sorter.merge(), 0);
    const auto all = index.all();
    EXPECT_EQ(all.size(), 2000u);
    for (const auto &[word, e] : all) {
        ASSERT_EQ(e.docs, 40) << word;
        ASSERT_EQ(e.list.size(), 40u) << word;
        // Documents are listed newest first, so a list joined from several runs must still go from
        // 40 down to 1.
        EXPECT_EQ(e.list.front().first, 40);
        EXPECT_EQ(e.list.back().first, 1);
    }
}

// Every word of the Debian licence texts, sorted and merged, against what
// an independent script finds in the same files.
TEST_F(XWordSorterTest, LicenceTextsMergeAsAnIndependentCountFinds)
{
    const std::string folder = "/usr/share/common-licenses";
    std::vector<std::string> files;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *entry = readdir(d)) {
            const std::string path = folder + "/" + entry->d_name;
            struct stat st;
            // lstat does not follow links, so a licence reachable under a second name through a
            // symbolic link is indexed once only.
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.push_back(path);
        }
        closedir(d);
    }
    ASSERT_GT(files.size(), 5u) << "the Debian licence texts (base-files) are missing";
    // readdir promises no order. The place in this list gives the document number, and the script
    // is handed the same list, so both sides number the texts alike.
    std::sort(files.begin(), files.end());

    XWordSorter sorter(target, &job);
    ASSERT_TRUE(sorter.isGood());
    std::vector<std::vector<std::string>> tracks;
    std::string allWords;
    // Flushing first turns the words still in the pool into a track, so that its start is noted
    // with the others. The file is read straight after the merge, before later words can write new
    // runs over it.
    auto mergeNow = [&] {
        sorter.flushRun();
        std::vector<int32_t> starts;
        for (int32_t t = 0; t < sorter.mergeFile()->trackCount(); ++t)
            starts.push_back(sorter.mergeFile()->trackStart(t));
        ASSERT_EQ(sorter.merge(), 0);
        for (auto &words : trackWords(readFile(index.path("MERGE.TMP")), starts))
            tracks.push_back(words);
    };
    size_t occurrences = 0;
    for (size_t doc = 0; doc < files.size(); ++doc) {
        const std::string text = readFile(files[doc]);
        int32_t position = 0;
        for (size_t i = 0; i < text.size();) {
            // A word is an unbroken run of ASCII letters and digits with its case kept, so "don't"
            // gives "don" and "t" at successive positions. The script must split the texts by the
            // same rule for the lists to agree.
            if (!std::isalnum(static_cast<unsigned char>(text[i])) || static_cast<unsigned char>(text[i]) > 127) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < text.size() && static_cast<unsigned char>(text[j]) < 128 &&
                   std::isalnum(static_cast<unsigned char>(text[j])))
                ++j;
            const std::string word = text.substr(i, j - i);
            allWords += word + "\n";
            ASSERT_EQ(sorter.addWord(word.c_str(), static_cast<int16_t>(word.size()), static_cast<int32_t>(doc + 1),
                                     ++position),
                      0);
            ++occurrences;
            // Asked after each word, so a merge may fall inside a document; the rest of that
            // document then has to join the entries already in the index.
            if (sorter.mergeNeeded())
                mergeNow();
            i = j;
        }
        // A merge in the middle of the set, as the end of a batch.
        if (doc == files.size() / 2)
            mergeNow();
    }
    mergeNow();
    EXPECT_GT(occurrences, 20000u);
    EXPECT_GE(tracks.size(), 2u) << "the texts should fill more than one run";

    // Each track in ascending unique order; all tracks together hold what
    // LC_ALL=C sort -u makes of the words.
    std::set<std::string> seen;
    // With greater_equal, adjacent_find stops at the first pair that does not strictly rise, so it
    // catches a repeated word as well as a wrong order.
    for (const auto &words : tracks) {
        EXPECT_TRUE(std::adjacent_find(words.begin(), words.end(), std::greater_equal<std::string>()) == words.end());
        seen.insert(words.begin(), words.end());
    }
    {
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before sort reads it.
        std::ofstream(index.path("words.txt"), std::ios::binary) << allWords;
    }
    const std::string sorted = run("LC_ALL=C sort -u '" + index.path("words.txt") + "'");
    std::string fromTracks;
    // The set iterates in byte order, the order LC_ALL=C gives sort, so the two texts can be
    // compared whole.
    for (const std::string &w : seen)
        fromTracks += w + "\n";
    EXPECT_EQ(fromTracks, sorted);

    std::string command = "python3 '" + kSourceDir + "/tests/index/licence_words.py'";
    for (const std::string &f : files)
        command += " '" + f + "'";
    std::istringstream expected(run(command));
    const auto all = index.all();
    size_t lines = 0;
    std::string line;
    auto it = all.begin();
    // Fields are split by tabs: word, citations, documents, then one doc:positions field for each
    // document. A line with 3, 2, 4:9,2 and 1:7 after its word means 3 citations in 2 documents,
    // and becomes the list {4, {9, 2}}, {1, {7}}. The comparison is ordered, so newest first is
    // checked too.
    while (std::getline(expected, line)) {
        ++lines;
        std::istringstream fields(line);
        std::string word, cites, docs, doc;
        std::getline(fields, word, '\t');
        std::getline(fields, cites, '\t');
        std::getline(fields, docs, '\t');
        List list;
        while (std::getline(fields, doc, '\t')) {
            const size_t colon = doc.find(':');
            std::vector<int32_t> positions;
            std::istringstream ps(doc.substr(colon + 1));
            std::string p;
            while (std::getline(ps, p, ','))
                positions.push_back(std::stoi(p));
            list.emplace_back(std::stoi(doc.substr(0, colon)), positions);
        }
        // The index is walked in step with the script's lines, and the first missing, extra or
        // misplaced key stops the test there instead of making each later line fail.
        ASSERT_NE(it, all.end()) << word;
        ASSERT_EQ(it->first, word) << "keys in the same order";
        EXPECT_EQ(it->second.cites, std::stoi(cites)) << word;
        EXPECT_EQ(it->second.docs, std::stoi(docs)) << word;
        EXPECT_EQ(it->second.list, list) << word;
        ++it;
    }
    // Catches keys left in the index after the script's last line, which the loop cannot see.
    EXPECT_EQ(lines, all.size());
    EXPECT_GT(lines, 2000u);
}

// With the debug log on the merge switches would be read: they are held at
// 0, so the index is complete, and the log names them.
TEST_F(XWordSorterTest, IgnoredMergeSwitchesLeaveTheIndexComplete)
{
    // These options are global. They are read back before being cleared below, and cleared so that
    // the text does not reach later tests.
    defaultIndexOptions().setTuningText("MergeNW=1 MergeNR=1 MergeBW=1 mem5 cibs=2");
    const std::string log = index.path("debug.log");
    ASSERT_EQ(debugLogOpen(log.c_str(), 0), 0);
    {
        XWordSorter sorter(target, &job);
        ASSERT_TRUE(sorter.isGood());
        sorter.addWord("kept", 4, 1, 1);
        sorter.addWord("also", 4, 2, 3);
        EXPECT_EQ(sorter.merge(), 0);
    }
    debugLogStop();
    const TuningValues v = readTuningValues();
    defaultIndexOptions().setTuningText("");
    EXPECT_EQ(v.mergeNoWords, 0);
    EXPECT_EQ(v.mergeNoReferences, 0);
    EXPECT_EQ(v.mergeNoWrites, 0);
    EXPECT_EQ(v.memCheck, 1);
    EXPECT_EQ(v.citeTableBytes, 400);
    const auto all = index.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("kept").list, (List{{1, {1}}}));
    EXPECT_EQ(all.at("also").list, (List{{2, {3}}}));
    const std::string text = readFile(log);
    EXPECT_NE(text.find("MergeNW= ignored"), std::string::npos);
    EXPECT_NE(text.find("MergeNR= ignored"), std::string::npos);
    EXPECT_NE(text.find("MergeBW= ignored"), std::string::npos);
    EXPECT_NE(text.find("Merge... Done"), std::string::npos);
    // With the log on the merge file stays in the index folder.
    struct stat st;
    EXPECT_EQ(stat(index.path("MERGE.TMP").c_str(), &st), 0);
}

TEST_F(XWordSorterTest, MergeFileIsRemovedWhenTheSorterGoes)
{
    {
        XWordSorter sorter(target, &job);
        ASSERT_TRUE(sorter.isGood());
        struct stat st;
        EXPECT_EQ(stat(index.path("MERGE.TMP").c_str(), &st), 0);
    }
    struct stat st;
    // The debug log is off here, unlike in the test above, so the sorter's destructor takes the
    // merge file away.
    EXPECT_NE(stat(index.path("MERGE.TMP").c_str(), &st), 0);
}

} // namespace

// The bytes the word sorter and its merges write stay what they were before
// the sorter's speed work. The words of the licence texts in sample/, read
// through the plain-text importers and the word reader as the indexer reads
// them (cut to its 32 bytes), go to the sorter in several passes (each pass
// new documents), with merges when the sorter asks, at the end of a pass
// and once in the middle of a document, and the key file and the reference
// file it leaves are compared with the sizes and 64-bit FNV-1a checksums the
// earlier code wrote for the same load. The key file's bytes depend on the
// order and the moments of its inserts (its page cache writes pages back in
// its replacement order), so the checksums also hold the moments at which
// runs are written and merged; the counts of runs and merges say which of
// them moved when a checksum differs. The merge file's own bytes, read after
// each merge, are held as well.
#include "index/xwordsorter.h"

#include "import/importfile.h"
#include "import/text/plaintextviewers.h"
#include "import/textformat.h"
#include "import/wordreader.h"
#include "index/mergefile.h"
#include "mergefixture.h"
#include "objects/text/alphabet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace mergefixture;

namespace {

const std::string kSourceDir = TRV_SOURCE_DIR;

struct Written {
    uint64_t size = 0;
    uint64_t checksum = 0;
};

uint64_t fnv(uint64_t hash, const std::vector<uint8_t> &bytes)
{
    for (const uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;

std::vector<uint8_t> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Written checksumOf(const std::string &path)
{
    const std::vector<uint8_t> bytes = readBytes(path);
    return Written{bytes.size(), fnv(kFnvStart, bytes)};
}

struct Word {
    std::string text;
    int32_t position;
};

// The words of each licence text of sample/, in file name order.
std::vector<std::vector<Word>> sampleWords()
{
    Alphabet::global().setStripAccents(true);
    Alphabet::global().setFoldUpper(true);
    TextFormat::setupAlphabet();
    registerAnsiViewer();
    registerAsciiViewer();
    registerBinaryFilteredViewer();
    registerBinarySkippedViewer();
    registerAnsiFallbackViewer();

    const std::string folder = kSourceDir + "/sample";
    std::vector<std::string> paths;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *entry = readdir(d)) {
            const std::string path = folder + "/" + entry->d_name;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                paths.push_back(path);
        }
        closedir(d);
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<Word>> files;
    for (const std::string &path : paths) {
        ImportFile document;
        if (document.openFile(path.c_str()) != 0 || document.isBinary())
            continue;
        WordReader reader(&document, nullptr, Alphabet::global());
        reader.rewind();
        std::vector<Word> words;
        while (WordBuffer *buffer = reader.readWords()) {
            for (int32_t i = 0; i < buffer->getCount(); ++i) {
                const InputWord &w = buffer->at(i);
                words.push_back(Word{std::string(w.text, static_cast<size_t>(std::min(w.length, 32))), w.position});
            }
        }
        files.push_back(words);
    }
    return files;
}

struct Load {
    const char *name;
    int32_t reserve;        // what the sorter keeps free of its default size: sets the pool
    int32_t maxMergeSize;   // the job's merge file allowance
    int32_t passes;
    int32_t batch;          // passes between two ends of a batch
    // What the earlier code wrote.
    int32_t runs;
    int32_t merges;
    int32_t keys;
    Written keyFile;
    Written referenceFile;
    uint64_t mergeFiles;    // the merge file after each merge, one checksum over all
};

void PrintTo(const Load &load, std::ostream *out) { *out << load.name; }

class XWordSorterBytes : public ::testing::TestWithParam<Load> {};

TEST_P(XWordSorterBytes, IndexFilesKeepTheirBytes)
{
    const Load &load = GetParam();
    static const std::vector<std::vector<Word>> files = sampleWords();
    ASSERT_EQ(files.size(), 8u) << "the licence texts of sample/";

    TestIndex index;
    OpenIndexFiles target{index.keys, index.refs};
    RecordingJob job;
    job.maxMergeSize = load.maxMergeSize;
    int32_t runs = 0;
    int32_t merges = 0;
    uint64_t mergeFiles = kFnvStart;
    {
        XWordSorter sorter(target, &job, load.reserve);
        ASSERT_TRUE(sorter.isGood());
        auto mergeNow = [&] {
            sorter.flushRun();
            runs += sorter.mergeFile()->trackCount();
            ASSERT_EQ(sorter.merge(), 0);
            ++merges;
            mergeFiles = fnv(mergeFiles, readBytes(index.path("MERGE.TMP")));
        };
        int32_t doc = 0;
        for (int32_t pass = 0; pass < load.passes; ++pass) {
            for (size_t f = 0; f < files.size(); ++f) {
                ++doc;
                const std::vector<Word> &words = files[f];
                for (size_t i = 0; i < words.size(); ++i) {
                    const Word &w = words[i];
                    ASSERT_EQ(sorter.addWord(w.text.c_str(), static_cast<int16_t>(w.text.size()), doc, w.position), 0);
                    if (sorter.mergeNeeded())
                        mergeNow();
                    // A merge in the middle of a document, as the end of a
                    // batch can make.
                    if (pass == 1 && f == 3 && i == words.size() / 2)
                        mergeNow();
                }
            }
            if ((pass + 1) % load.batch == 0 || pass + 1 == load.passes)
                mergeNow();
        }
    }
    const int32_t keys = index.keys.getCount(0);
    ASSERT_EQ(index.keys.close(), 0);
    ASSERT_EQ(index.refs.close(), 0);
    const Written keyFile = checksumOf(index.path("INDEX_K.IX"));
    const Written referenceFile = checksumOf(index.path("INDEX_R.IX"));

    EXPECT_EQ(runs, load.runs);
    EXPECT_EQ(merges, load.merges);
    EXPECT_EQ(keys, load.keys);
    EXPECT_EQ(keyFile.size, load.keyFile.size);
    EXPECT_EQ(keyFile.checksum, load.keyFile.checksum) << std::hex << keyFile.checksum;
    EXPECT_EQ(referenceFile.size, load.referenceFile.size);
    EXPECT_EQ(referenceFile.checksum, load.referenceFile.checksum) << std::hex << referenceFile.checksum;
    EXPECT_EQ(mergeFiles, load.mergeFiles) << std::hex << mergeFiles;
}

// The indexer's pool of 512 KB with a merge file allowance that asks for
// merges on its own; a pool of 128 KB whose tree fills before the pool does.
INSTANTIATE_TEST_SUITE_P(Loads, XWordSorterBytes,
                         ::testing::Values(Load{"IndexerPool", XWordSorter::kIndexerReserve, 1200000, 8, 4, 6, 4, 1802,
                                                {98304, 0x76f0e7f641e7eec3ull}, {332853, 0x087f78019f6117e6ull},
                                                0x3c132b7f08c7425cull},
                                           Load{"SmallPool", 1048576 - 131072, 0, 3, 1, 10, 4, 1802,
                                                {98304, 0x6e959e34fd8f226eull}, {149912, 0x1b76a34cc5da5785ull},
                                                0x99e56b24700c77a6ull}),
                         [](const ::testing::TestParamInfo<Load> &info) { return std::string(info.param.name); });

} // namespace

// The word sorter and the merge of its runs over a folder of text files:
// every file's words are read through the engine's word reading (the
// plain-text importers, the word reader, the index alphabet; words cut to
// the indexer's 32 bytes), then every occurrence is given to the sorter
// (document = file, position = word number) and the runs are merged into a
// new key file and reference file whenever the sorter asks and at the end.
// Only the sorting and merging are timed.
//
// Prints occurrences per second, MB/s of text, the peak sizes of MERGE.TMP
// and INDEX_R.IX, the peak RSS and the engine allocator's peak live bytes
// while sorting and merging. Exits 1 when sorter and merge hold more than
// the pool, the tree's key table, the track readers' buffers and the merge
// file's fixed records (the 100 read-back word records, the writer's
// buffer, one cite block).
//
// Run: cmake --workflow --preset bench &&
//      build/bench/bench_wordsort_bench CORPUS_FOLDER
// (the folder ../shared/bench-peers/make-corpus.sh builds, or for a
// quick run /usr/share/common-licenses). The index goes into TMPDIR (else
// /tmp) and is deleted at the end.
#include "bench/corpusfiles.h"
#include "bench/plaintextreading.h"
#include "import/importfile.h"
#include "import/text/plaintextviewers.h"
#include "import/textformat.h"
#include "import/wordreader.h"
#include "index/mergefile.h"
#include "index/mergeword.h"
#include "index/rbtsorter.h"
#include "index/sortjob.h"
#include "index/trackwriter.h"
#include "index/xwordsorter.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/containers/rbtree.h"
#include "objects/memory/safenew.h"
#include "objects/text/alphabet.h"
#include "trie/citetable.h"
#include "trie/keyfile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kMaxWordLength = 32;

struct Occurrence {
    uint32_t text;      // offset in the text arena
    int16_t length;
    int32_t doc;
    int32_t position;
};

struct Corpus {
    std::vector<char> text;
    std::vector<Occurrence> words;
    int64_t bytes = 0;
    int32_t files = 0;
};

void readCorpus(const std::string &folder, Corpus &corpus)
{
    const std::vector<std::string> paths = corpusFiles(folder);
    for (const std::string &path : paths) {
        ImportFile document;
        if (document.openFile(path.c_str()) != 0 || document.isBinary())
            continue;
        ++corpus.files;
        std::error_code error;
        corpus.bytes += static_cast<int64_t>(std::filesystem::file_size(path, error));
        WordReader reader(&document, nullptr, Alphabet::global());
        reader.rewind();
        while (WordBuffer *words = reader.readWords()) {
            for (int32_t i = 0; i < words->getCount(); ++i) {
                const InputWord &w = words->at(i);
                const int32_t length = std::min(w.length, kMaxWordLength);
                Occurrence o{static_cast<uint32_t>(corpus.text.size()), static_cast<int16_t>(length), corpus.files,
                             w.position};
                corpus.text.insert(corpus.text.end(), w.text, w.text + length);
                corpus.text.push_back('\0');
                corpus.words.push_back(o);
            }
        }
    }
}

int64_t liveBytes() { return SafeNew::counts().liveBytes; }

int64_t fileSize(const std::string &path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/common-licenses";
    setUpPlainTextReading();

    Corpus corpus;
    readCorpus(folder, corpus);
    if (corpus.words.empty()) {
        std::fprintf(stderr, "wordsort_bench: no words in %s\n", folder.c_str());
        return 2;
    }

    const char *tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wordsort_bench." +
                            std::to_string(getpid());
    std::filesystem::create_directory(dir);
    const std::string keyPath = dir + "/INDEX_K.IX";
    const std::string refPath = dir + "/INDEX_R.IX";

    int status = 0;
    {
        KeyFile keys;
        IOFile refs(65536);
        if (keys.create(keyPath.c_str(), 512) != 0 || refs.open(refPath.c_str(), kModeCreateTruncate) != 0 ||
            refs.putc('R') != 0) {
            std::fprintf(stderr, "wordsort_bench: cannot create the index in %s\n", dir.c_str());
            return 2;
        }
        OpenIndexFiles target(keys, refs);

        std::fprintf(stderr, "wordsort_bench: %zu occurrences read, sorting\n", corpus.words.size());
        const int64_t baseline = liveBytes();
        int64_t peakLive = 0;
        int64_t peakMerge = 0;
        int32_t merges = 0;
        int32_t tracks = 0;
        double mergeSeconds = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            XWordSorter sorter(target, nullptr);
            if (!sorter.isGood()) {
                std::fprintf(stderr, "wordsort_bench: the sorter is not good\n");
                return 2;
            }
            auto sample = [&] { peakLive = std::max(peakLive, liveBytes() - baseline); };
            auto mergeNow = [&] {
                sorter.flushRun();
                sample();
                tracks += sorter.mergeFile()->trackCount();
                peakMerge = std::max(peakMerge, sorter.mergeFile()->maxLen() - sorter.mergeFile()->getSpaceLeft());
                const auto m0 = std::chrono::steady_clock::now();
                if (sorter.merge() != 0) {
                    std::fprintf(stderr, "wordsort_bench: a merge failed\n");
                    status = 2;
                }
                mergeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m0).count();
                sample();
                ++merges;
            };
            sample();
            const char *text = corpus.text.data();
            size_t n = 0;
            for (const Occurrence &o : corpus.words) {
                if (sorter.addWord(text + o.text, o.length, o.doc, o.position) != 0) {
                    std::fprintf(stderr, "wordsort_bench: an occurrence was not recorded\n");
                    status = 2;
                    break;
                }
                if (sorter.mergeNeeded())
                    mergeNow();
                if ((++n & 0xFFFF) == 0)
                    sample();
            }
            mergeNow();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        refs.flush();
        const int64_t refSize = fileSize(refPath);
        const int32_t words = keys.getCount(0);
        keys.close();
        refs.close();

        // What sorter and merge may hold: the pool with its block table,
        // the tree's key table, the 97 track readers with their buffers,
        // and the merge file's fixed records.
        const int64_t pool = XWordSorter::kMaxPool + 16 * 9;
        const int64_t keyTable = (RBT_Sorter::kMaxNodeArea / RBTree::kPlannedNodeBytes) * RBTree::kKeyTableBytes;
        const int64_t readers = 97 * (MergeFile::kReaderBufferSize + static_cast<int64_t>(sizeof(IOFile)) + 64);
        const int64_t fixed = MergeFile::kTrackSlots * static_cast<int64_t>(sizeof(MergeWord)) + TrackWriter::kBufferSize +
                              static_cast<int64_t>(sizeof(CiteRecord)) + static_cast<int64_t>(sizeof(MergeFile)) +
                              static_cast<int64_t>(sizeof(TrackWriter)) + static_cast<int64_t>(sizeof(RBT_Sorter)) +
                              static_cast<int64_t>(sizeof(XWordSorter)) + 64 * 1024;
        const int64_t budget = pool + keyTable + readers + fixed;

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double occurrences = static_cast<double>(corpus.words.size());
        std::printf("corpus               %s (%d files, %.1f MB of text)\n", folder.c_str(), corpus.files,
                    static_cast<double>(corpus.bytes) / 1e6);
        std::printf("occurrences          %.0f\n", occurrences);
        std::printf("distinct_words       %d\n", words);
        std::printf("seconds              %.3f (merges %.3f in %d merges of %d runs)\n", seconds, mergeSeconds,
                    merges, tracks);
        std::printf("occurrences_per_s    %.0f\n", occurrences / seconds);
        std::printf("mb_per_s             %.1f\n", static_cast<double>(corpus.bytes) / 1e6 / seconds);
        std::printf("peak_merge_tmp_bytes %lld\n", static_cast<long long>(peakMerge));
        std::printf("index_r_bytes        %lld\n", static_cast<long long>(refSize));
        std::printf("peak_rss_kb          %ld (the corpus's words held in memory included)\n",
                    static_cast<long>(usage.ru_maxrss));
        std::printf("peak_live_bytes      %lld (allowed %lld)\n", static_cast<long long>(peakLive),
                    static_cast<long long>(budget));
        if (peakLive > budget) {
            std::fprintf(stderr, "wordsort_bench: sorter and merge held %lld bytes, more than %lld\n",
                         static_cast<long long>(peakLive), static_cast<long long>(budget));
            status = 1;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}

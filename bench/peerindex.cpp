// The engine as one more peer of the bench-peers harness: "index CORPUSDIR
// INDEXDIR" creates an index with one default index job that adds every
// file of the corpus, and prints the harness's lines ("index CORPUSDIR
// INDEXDIR --compress" then compresses it with a second job and prints the
// size before and after and the compression's time); "query INDEXDIR
// QUERYFILE [RUNS]" runs each query of the harness's neutral form as a
// search job on one searcher kept for all runs, and prints its median time
// and the number of documents found; "query INDEXDIR QUERYFILE RUNS export"
// runs each query both ways, on the Searcher directly and through the
// exported trvsDoSearchJob on a trvsCreateSearcher handle (after trvsDoInit
// with a private folder in TMPDIR), and prints the export's median and the
// cost of the export's frame per call; "query INDEXDIR QUERYFILE RUNS dump"
// also prints, after each query line, the results of its first run: the
// counts and every kept document with its hit count, score, word count and
// stored positions (for comparing the results of two builds).
// PEERINDEX_THREADS=N sets the index job's reading threads (the tuning value
// "ixthreads="; the engine's default otherwise).
#include "api/useroptions.h"
#include "import/builtin/builtinviewers.h"
#include "include/trvdll.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "index/indexoptions.h"
#include "index/tuningvalues.h"
#include "objects/setup/workfilename.h"
#include "search/connectortable.h"
#include "search/indexsearchoptions.h"
#include "search/searcher.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
}

uint64_t folderBytes(const std::string &folder, std::size_t *files)
{
    uint64_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        bytes += it->file_size(error);
        if (files != nullptr)
            ++*files;
    }
    return bytes;
}

int usage()
{
    std::fprintf(stderr, "usage: peerindex index CORPUSDIR INDEXDIR [--compress]\n"
                         "       peerindex query INDEXDIR QUERYFILE [RUNS [export | dump]]\n");
    return 2;
}

// The engine as a host has it after its set-up: the home and work folders
// beside the index, outside the corpus (no noise list there), the index
// library in the work folder, the built-in importers and the option set's
// defaults applied (so hyphens break words, as in the peers).
int useFolders(const std::string &indexDir)
{
    const std::string home = indexDir + ".home";
    std::error_code error;
    fs::create_directories(home + "/work", error);
    if (setFolders(home.c_str(), (home + "/work").c_str()) != 0) {
        std::fprintf(stderr, "peerindex: cannot use %s\n", home.c_str());
        return -1;
    }
    indexLibrary().setFile((home + "/work/IXLIB.ILB").c_str());
    registerViewers();
    userOptions().setAllDefaults();
    userOptions().apply();
    const char *threads = std::getenv("PEERINDEX_THREADS");
    if (threads != nullptr && threads[0] != '\0') {
        const std::string tuning = "ixthreads=" + std::to_string(std::atoi(threads));
        std::snprintf(userOptions().userName, sizeof userOptions().userName, "%s", tuning.c_str());
        defaultIndexOptions().setTuningText(tuning.c_str());
    }
    return 0;
}

int indexCorpus(const std::string &corpus, const std::string &indexDir, bool compress)
{
    const uint64_t rssStart = residentBytes();
    std::error_code error;
    fs::remove_all(indexDir, error);
    if (useFolders(indexDir) != 0)
        return 1;

    trvIndexJob record;
    std::snprintf(record.indexName, sizeof record.indexName, "%s", "peer");
    std::snprintf(record.indexPath, sizeof record.indexPath, "%s", indexDir.c_str());
    std::snprintf(record.toAdd.dir, sizeof record.toAdd.dir, "%s<+>", corpus.c_str());
    record.action.create = 1;
    record.action.add = 1;

    std::size_t docs = 0;
    const uint64_t bytes = folderBytes(corpus, nullptr);
    int result = 0;
    int32_t sorterBudget = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        IndexJob job(record);
        result = job.execute();
        docs = job.indexProgress().filesDone;
        sorterBudget = job.sortFigures().sortBufferSize;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != 0) {
        std::fprintf(stderr, "peerindex: the index job failed (%d)\n", result);
        return 1;
    }
    uint64_t indexBytes = folderBytes(indexDir, nullptr);
    const uint64_t uncompressedBytes = indexBytes;
    double compressSeconds = 0;
    if (compress) {
        trvIndexJob again;
        std::snprintf(again.indexName, sizeof again.indexName, "%s", "peer");
        std::snprintf(again.indexPath, sizeof again.indexPath, "%s", indexDir.c_str());
        again.action.compress = 1;
        const auto compressStart = std::chrono::steady_clock::now();
        {
            IndexJob job(again);
            result = job.execute();
        }
        compressSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - compressStart).count();
        if (result != 0) {
            std::fprintf(stderr, "peerindex: the compression failed (%d)\n", result);
            return 1;
        }
        indexBytes = folderBytes(indexDir, nullptr);
    }
    std::printf("peer textrova\n");
    std::printf("docs %zu\n", docs);
    std::printf("bytes %llu\n", static_cast<unsigned long long>(bytes));
    std::printf("seconds %.3f\n", seconds);
    std::printf("mb_per_s %.3f\n", seconds > 0 ? bytes / 1e6 / seconds : 0.0);
    std::printf("docs_per_s %.1f\n", seconds > 0 ? docs / seconds : 0.0);
    std::printf("index_bytes %llu\n", static_cast<unsigned long long>(indexBytes));
    if (compress) {
        std::printf("uncompressed_index_bytes %llu\n", static_cast<unsigned long long>(uncompressedBytes));
        std::printf("compress_seconds %.3f\n", compressSeconds);
    }
    std::printf("peak_rss_bytes %llu\n", static_cast<unsigned long long>(peakResidentBytes()));
    std::printf("rss_start_bytes %llu\n", static_cast<unsigned long long>(rssStart));
    std::printf("sorter_budget_bytes %d\n", sorterBudget);
    std::printf("index_threads %d\n", readTuningValues().indexThreads);
    return 0;
}

// A word of the query as a request term: a word the connector table knows
// ('and', 'or', 'not', ...) is quoted, so that it stays a word.
std::string term(const std::string &word)
{
    if (ConnectorTable::global().lookup(word.c_str()) != 0)
        return "\"" + word + "\"";
    return word;
}

// The request of a neutral query line (WORD w, AND w1 w2 ..., OR w1 w2 ...,
// PHRASE w1 w2 ..., PREFIX abc); empty for a line of another form.
std::string requestOf(const std::string &kind, const std::vector<std::string> &words)
{
    std::string request;
    if (words.empty())
        return request;
    if (kind == "WORD" && words.size() == 1)
        return term(words[0]);
    if (kind == "PREFIX" && words.size() == 1)
        return words[0] + "*";
    const char *joint = kind == "AND" ? " AND " : kind == "OR" ? " OR " : kind == "PHRASE" ? " " : nullptr;
    if (joint == nullptr || words.size() < 2)
        return request;
    for (std::size_t i = 0; i < words.size(); ++i)
        request += (i == 0 ? "" : joint) + term(words[i]);
    return request;
}

struct RunResult {
    int32_t matches = 0;
    int32_t hits = 0;
    std::size_t fetched = 0;
};

// The results table as text: one line per kept document, best first.
void dumpTable(const trvRetrievedFileTable &table)
{
    for (int32_t i = 0; i < table.count; ++i) {
        const trvRetrievedFileItem *item = table.getItem(i);
        if (item == nullptr)
            continue;
        const int32_t hits = item->HitCount;
        const int32_t score = item->Score;
        const int32_t words = item->WordCount;
        std::printf("kept\t%d\t%d\t%d\t%s\t", hits, score, words, item->FileName);
        for (int32_t h = 0; h < item->HitPosCount && h < trvMaxHitPositions; ++h) {
            const int32_t position = item->HitPos[h];
            std::printf(" %d", position);
        }
        std::printf("\n");
    }
}

// One search job over the index on the searcher, keeping the best 10 in a
// results table: every matching document is counted, the first 10 are
// fetched with their names.
RunResult runOnce(void *searcher, const std::string &indexList, const std::string &request,
                  trvRetrievedFileTable &table, bool throughExport)
{
    trvSearchJob job;
    std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
    job.action.searchIndexes = 1;
    job.indexesToSearch = indexList.c_str();
    job.sortFlags = 1;
    table.clear();
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 10;
    job.output.listingFlags = trvListingToResultsBuffer;
    job.searchHandle = searcher;
    if (throughExport) {
        int16_t rc = 0;
        trvsDoSearchJob(&job, &rc);
    } else {
        Searcher::doSearchJob(&job);
    }
    RunResult result;
    result.matches = job.fileCount;
    result.hits = job.hitCount;
    for (int32_t i = 0; i < table.count; ++i) {
        const trvRetrievedFileItem *item = table.getItem(i);
        if (item != nullptr)
            result.fetched += std::strlen(item->FileName);
    }
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One query line as the kind and its lower-cased words; false for a
// comment or blank line.
bool parseQuery(std::string &line, std::string &kind, std::vector<std::string> &words)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#')
        return false;
    line = line.substr(first);
    std::istringstream fields(line);
    kind.clear();
    words.clear();
    fields >> kind;
    for (std::string w; fields >> w;) {
        for (char &c : w)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(w);
    }
    return true;
}

// The engine started through its export, as a host starts it: a private
// folder of its own under TMPDIR, the home beside the index; then the
// option set's defaults, as useFolders applies them.
struct ExportedEngine {
    std::string privateDir;
    bool started = false;

    int start(const std::string &indexDir)
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/peerindex.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) {
            std::fprintf(stderr, "peerindex: no private folder under %s\n", pattern.c_str());
            return -1;
        }
        privateDir = name.data();
        trvInitInfo init;
        std::snprintf(init.privateDir, sizeof init.privateDir, "%s", privateDir.c_str());
        std::snprintf(init.homeDir, sizeof init.homeDir, "%s", (indexDir + ".home").c_str());
        int16_t rc = -1;
        trvsDoInit(&init, &rc);
        if (rc != 0) {
            std::fprintf(stderr, "peerindex: trvsDoInit failed (%d)\n", init.errorCode);
            return -1;
        }
        started = true;
        indexLibrary().setFile((privateDir + "/IXLIB.ILB").c_str());
        userOptions().setAllDefaults();
        userOptions().apply();
        return 0;
    }
    ~ExportedEngine()
    {
        if (started) {
            int16_t rc = 0;
            trvsDoShutDown(&rc);
        }
        if (!privateDir.empty()) {
            std::error_code error;
            fs::remove_all(privateDir, error);
        }
    }
};

int queryIndex(const std::string &indexDir, const std::string &queryFile, int runs, bool viaExport, bool dump)
{
    std::ifstream in(queryFile);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", queryFile.c_str());
        return 1;
    }
    if (runs < 1)
        runs = 1;
    if (useFolders(indexDir) != 0)
        return 1;
    ExportedEngine engine;
    if (viaExport && engine.start(indexDir) != 0)
        return 1;
    const std::string indexList = indexDir + std::string(2, '\0');
    Searcher searcher;
    void *handle = viaExport ? trvsCreateSearcher() : nullptr;
    if (viaExport && handle == nullptr) {
        std::fprintf(stderr, "peerindex: trvsCreateSearcher failed\n");
        return 1;
    }
    trvRetrievedFileTable table(10);
    std::printf("peer textrova\n");
    std::printf("runs %d\n", runs);
    if (viaExport)
        std::printf("# through trvsDoSearchJob; frame = its median minus the direct call's, runs interleaved\n");
    // A prefix finds every word it matches, as in the peers: the reader
    // limit goes to its highest for the prefix class alone (in the options
    // a host sets and in those of the direct calls).
    const int32_t wordsToRetrieve = indexSearchOptions().maxWordsToRetrieve();
    const auto readersFor = [wordsToRetrieve](const std::string &kind) {
        const int32_t n = kind == "PREFIX" ? kMaxReaderLimit : wordsToRetrieve;
        userOptions().searchOptions.maxWordsToRetrieve = n;
        defaultIndexSearchOptions().setMaxWordsToRetrieve(n);
    };
    std::vector<double> medians;
    std::vector<double> frames;
    std::string line;
    std::string kind;
    std::vector<std::string> words;
    int status = 0;
    while (std::getline(in, line)) {
        if (!parseQuery(line, kind, words))
            continue;
        const std::string request = requestOf(kind, words);
        if (request.empty()) {
            std::fprintf(stderr, "peerindex: bad query: %s\n", line.c_str());
            status = 1;
            break;
        }
        readersFor(kind);
        const RunResult warm = runOnce(&searcher, indexList, request, table, false);
        if (dump) {
            std::printf("results\t%d\t%d\t%s\n", warm.matches, warm.hits, line.c_str());
            dumpTable(table);
        }
        if (viaExport && runOnce(handle, indexList, request, table, true).matches != warm.matches) {
            std::fprintf(stderr, "peerindex: the export finds another count: %s\n", line.c_str());
            status = 1;
            break;
        }
        std::vector<double> direct;
        std::vector<double> exported;
        for (int i = 0; i < runs && status == 0; ++i) {
            for (const bool throughExport : {false, true}) {
                if (throughExport && !viaExport)
                    continue;
                void *on = throughExport ? handle : static_cast<void *>(&searcher);
                const auto start = std::chrono::steady_clock::now();
                const RunResult r = runOnce(on, indexList, request, table, throughExport);
                const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
                (throughExport ? exported : direct).push_back(us);
                if (r.matches != warm.matches) {
                    std::fprintf(stderr, "peerindex: match count changed between runs: %s\n", line.c_str());
                    status = 1;
                }
            }
        }
        if (status != 0)
            break;
        if (!viaExport) {
            const double m = median(direct);
            medians.push_back(m);
            std::printf("query\t%.1f\t%d\t%s\n", m, warm.matches, line.c_str());
        } else {
            const double m = median(exported);
            const double frame = m - median(direct);
            medians.push_back(m);
            frames.push_back(frame);
            std::printf("query\t%.1f\t%d\t%s\tframe_us %.1f\n", m, warm.matches, line.c_str(), frame);
        }
        std::fflush(stdout);
    }
    if (handle != nullptr)
        trvsDeleteSearcher(handle);
    if (status != 0)
        return status;
    std::printf("median_of_medians_us %.1f\n", median(medians));
    if (viaExport)
        std::printf("median_frame_us %.1f\n", median(frames));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "index") == 0)
        return indexCorpus(fs::absolute(argv[2]).string(), fs::absolute(argv[3]).string(),
                           argc >= 5 && std::strcmp(argv[4], "--compress") == 0);
    if (argc >= 4 && std::strcmp(argv[1], "query") == 0)
        return queryIndex(fs::absolute(argv[2]).string(), argv[3], argc >= 5 ? std::atoi(argv[4]) : 5,
                          argc >= 6 && std::strcmp(argv[5], "export") == 0,
                          argc >= 6 && std::strcmp(argv[5], "dump") == 0);
    return usage();
}

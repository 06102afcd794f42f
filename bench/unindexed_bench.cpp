// The unindexed file scan over a folder of documents: about 50 MB of its
// files (in name order) searched without an index for requests of 1, 8
// and 32 terms, beside the same files only read word by word (import, the
// field marker, the word reader, no matching). Each figure is the best of
// three runs; the files sit in the page cache after the first, so the
// figures measure the engine, not the disk.
//
// Prints MB/s of reading alone and of each scan, and each scan's cost as a
// multiple of reading alone (the aim: 32 terms at most 1.5 times).
//
// Run: cmake --workflow --preset bench &&
//      build/bench/bench_unindexed_bench CORPUS_FOLDER [MEGABYTES]
// (the folder ../shared/bench-peers/make-corpus.sh builds). Without a
// folder it says so and exits 0. The list and results files go into a
// folder in TMPDIR (else /tmp), deleted at the end.
#include "bench/corpusfiles.h"
#include "import/builtin/builtinviewers.h"
#include "import/engineservices.h"
#include "import/fieldmarker.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/indexfieldtable.h"
#include "import/textfieldtable.h"
#include "import/textformat.h"
#include "import/wordreader.h"
#include "include/trvdll.h"
#include "objects/setup/workfilename.h"
#include "objects/text/alphabet.h"
#include "search/searcher.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kWords[] = {
    "license", "kernel",   "documentation", "keyboard", "mutex",    "permission", "volcano", "giraffe",
    "penguin", "kanji",    "joystick",      "copyright", "mouse",   "thread",     "linux",   "memory",
    "buffer",  "timeout",  "database",      "telescope", "free",    "software",   "public",  "general",
    "return",  "value",    "hash",          "table",     "system",  "inter*",     "comp*",   "quar~~quas",
};

struct Selection {
    std::vector<std::string> files;
    int64_t bytes = 0;
};

Selection choose(const std::string &folder, int64_t limit)
{
    const std::vector<std::string> paths = corpusFiles(folder);
    Selection out;
    for (const std::string &path : paths) {
        if (out.bytes >= limit)
            break;
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (error || path.find('\n') != std::string::npos)
            continue;
        out.files.push_back(path);
        out.bytes += static_cast<int64_t>(size);
    }
    return out;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Every word of every file, read as the scan reads them; the words seen.
int64_t readAlone(const Selection &selection, const Alphabet &alphabet)
{
    int64_t words = 0;
    IndexFieldTable fields;
    ImportFile document;   // one for all files, as the scan keeps one
    for (const std::string &path : selection.files) {
        try {
            if (document.openFile(path.c_str()) != 0)
                continue;
            TextFieldTable definitions(importServices().getTextFieldTable());
            definitions.selectForFile(path.c_str());
            FieldMarker marker(fields, definitions, nullptr);
            WordReader reader(&document, &marker, alphabet);
            while (WordBuffer *buffer = reader.readWords())
                words += buffer->getCount();
        } catch (const ImportFileException &) {
        }
        document.close();
    }
    return words;
}

int32_t documentFound(void *, void *) { return 0; }

// One scan of the listed files for the request; the documents found.
int32_t scan(const std::string &request, const std::string &list, const std::string &results)
{
    trvSearchJob job;
    job.pReportCallBack = &documentFound;
    std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
    if (request.size() >= sizeof job.request)
        job.request2 = const_cast<char *>(request.c_str());
    std::snprintf(job.output.resultsName, sizeof job.output.resultsName, "%s", results.c_str());
    job.action.searchFiles = 1;
    std::snprintf(job.filesToSearch.fileListName, sizeof job.filesToSearch.fileListName, "%s", list.c_str());
    Searcher::doSearchJob(&job);
    return job.fileCount;
}

// The first `terms` words joined by AND: one matcher a word (OR would add
// terms of its own, an OR of two words being looked up as one).
std::string request(int32_t terms)
{
    std::string out;
    for (int32_t i = 0; i < terms; ++i)
        out += (i > 0 ? " and " : "") + std::string(kWords[i]);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || !std::filesystem::is_directory(argv[1])) {
        std::printf("unindexed_bench: no corpus folder given; skipped "
                    "(build one with ../shared/bench-peers/make-corpus.sh)\n");
        return 0;
    }
    const int64_t megabytes = argc > 2 ? std::atoll(argv[2]) : 50;
    const Selection selection = choose(argv[1], megabytes * 1000000);
    if (selection.files.empty()) {
        std::printf("unindexed_bench: no files in %s; skipped\n", argv[1]);
        return 0;
    }

    const char *tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/unindexed_bench." +
                            std::to_string(getpid());
    std::filesystem::create_directory(dir);
    setFolders(dir.c_str(), dir.c_str());
    defaultImportServices().setFieldTableFile((dir + "/FIELDS.DAT").c_str());
    Alphabet::global().setStripAccents(true);
    Alphabet::global().setFoldUpper(true);
    TextFormat::setupAlphabet();
    registerViewers();

    const std::string list = dir + "/files.txt";
    {
        std::ofstream out(list, std::ios::binary);
        for (const std::string &path : selection.files)
            out << path << '\n';
    }
    const std::string results = dir + "/SRCH.SRS";

    // The scan's alphabet: folded to lower case, accents stripped.
    Alphabet alphabet(Alphabet::global());
    alphabet.setStripAccents(true);
    alphabet.setFoldUpper(false);
    alphabet.setFoldLower(true);

    const double mb = static_cast<double>(selection.bytes) / 1e6;
    std::printf("unindexed_bench: %zu files, %.1f MB\n", selection.files.size(), mb);

    // Rounds of all four, so that a busy moment of the machine does not
    // fall on one measurement alone; the best of each is kept.
    const int32_t counts[] = {1, 8, 32};
    double alone = 1e30;
    double best[3] = {1e30, 1e30, 1e30};
    int32_t found[3] = {0, 0, 0};
    int64_t words = 0;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        words = readAlone(selection, alphabet);
        alone = std::min(alone, seconds(start));
        for (int k = 0; k < 3; ++k) {
            start = std::chrono::steady_clock::now();
            found[k] = scan(request(counts[k]), list, results);
            best[k] = std::min(best[k], seconds(start));
        }
    }
    std::printf("reading alone : %8.1f MB/s  (%.2f s, %lld words)\n", mb / alone, alone,
                static_cast<long long>(words));
    for (int k = 0; k < 3; ++k)
        std::printf("%2d term%s     : %8.1f MB/s  (%.2f s, %d documents found, %.2f x reading alone)\n", counts[k],
                    counts[k] == 1 ? " " : "s", mb / best[k], best[k], found[k], best[k] / alone);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}

// The import path over a folder of text files, stage by stage, each timed
// over every file of the folder and printed in MB/s of the files' bytes:
//   read       read(2) of each file into a 64 KiB buffer, nothing else
//   tokenize   the same read counting words with a byte class table (the
//              bench-peers tokenizer's rule: Windows-1252 letters and digits)
//   open       each file opened through the importer choice and closed
//   lines      opened and read line by line through the importer and the
//              line formatter
//   words      opened and read as numbered words through the word reader
//              (the whole import path: files to numbered words, nothing
//              indexed)
// Each stage runs over the whole folder ROUNDS times (default 3) and keeps
// its fastest round; with STAGE only that stage runs (for a profiler).
//
// Run: cmake --workflow --preset bench &&
//      build/bench/bench_importstages_bench CORPUS_FOLDER [ROUNDS] [STAGE]
// (the folder ../shared/bench-peers/make-corpus.sh builds, or for a quick
// run /usr/share/common-licenses).
#include "bench/corpusfiles.h"
#include "bench/plaintextreading.h"
#include "import/importfile.h"
#include "import/text/plaintextviewers.h"
#include "import/textformat.h"
#include "import/textline.h"
#include "import/wordreader.h"
#include "objects/text/alphabet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The tokenizer's classes: a letter or digit of Windows-1252.
bool isWordByte(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x83 || c == 0x8A ||
           c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F || c == 0xAA || c == 0xB5 ||
           c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Bytes of the file read, and (with classes) the words counted.
int64_t readFile(const std::string &path, std::vector<uint8_t> &buffer, const bool *classes, int64_t &words)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int64_t bytes = 0;
    bool inside = false;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        bytes += n;
        if (classes == nullptr)
            continue;
        for (ssize_t i = 0; i < n; ++i) {
            const bool word = classes[buffer[static_cast<size_t>(i)]];
            words += word && !inside ? 1 : 0;
            inside = word;
        }
    }
    ::close(fd);
    return bytes;
}

double bestSeconds(int rounds, const std::function<void()> &stage)
{
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        stage();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = r == 0 || s < best ? s : best;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string folder = argc > 1 ? argv[1] : "/usr/share/common-licenses";
    const int rounds = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 3;
    const std::string only = argc > 3 ? argv[3] : "";
    setUpPlainTextReading();

    const std::vector<std::string> paths = corpusFiles(folder);
    int64_t total = 0;
    for (const std::string &path : paths) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        total += error ? 0 : static_cast<int64_t>(size);
    }
    if (paths.empty() || total == 0) {
        std::fprintf(stderr, "importstages_bench: no files in %s\n", folder.c_str());
        return 2;
    }
    bool classes[256];
    for (int c = 0; c < 256; ++c)
        classes[c] = isWordByte(static_cast<uint8_t>(c));

    std::vector<uint8_t> buffer(65536);
    int64_t tokens = 0;
    int64_t lines = 0;
    int64_t words = 0;
    struct Stage {
        const char *name;
        std::function<void()> run;
    };
    const Stage stages[] = {
        {"read",
         [&] {
             int64_t unused = 0;
             for (const std::string &path : paths)
                 readFile(path, buffer, nullptr, unused);
         }},
        {"tokenize",
         [&] {
             tokens = 0;
             for (const std::string &path : paths)
                 readFile(path, buffer, classes, tokens);
         }},
        {"open",
         [&] {
             for (const std::string &path : paths) {
                 ImportFile document;
                 document.openFile(path.c_str());
             }
         }},
        {"lines",
         [&] {
             lines = 0;
             TextLine line;
             for (const std::string &path : paths) {
                 ImportFile document;
                 if (document.openFile(path.c_str()) != 0 || document.isBinary())
                     continue;
                 for (int end = 0; end == 0;) {
                     end = document.getLine(line);
                     ++lines;
                 }
             }
         }},
        {"words",
         [&] {
             words = 0;
             for (const std::string &path : paths) {
                 ImportFile document;
                 if (document.openFile(path.c_str()) != 0 || document.isBinary())
                     continue;
                 WordReader reader(&document, nullptr, Alphabet::global());
                 reader.rewind();
                 while (WordBuffer *found = reader.readWords())
                     words += found->getCount();
             }
         }},
    };
    std::printf("files %zu\nbytes %lld\nrounds %d\n", paths.size(), static_cast<long long>(total), rounds);
    for (const Stage &stage : stages) {
        if (!only.empty() && only != stage.name)
            continue;
        const double s = bestSeconds(rounds, stage.run);
        std::printf("%-9s %8.3f s %9.1f MB/s\n", stage.name, s, s > 0 ? total / 1e6 / s : 0.0);
    }
    std::printf("tokenizer words %lld, lines %lld, numbered words %lld\n", static_cast<long long>(tokens),
                static_cast<long long>(lines), static_cast<long long>(words));
    return 0;
}

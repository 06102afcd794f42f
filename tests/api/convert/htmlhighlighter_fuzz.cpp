// Copies arbitrary bytes as an HTML page with hits marked: the first bytes
// pick hit positions; the copy must end in its buffer, terminated, and
// every mark that opens must close.
#include "api/convert/convertfile.h"
#include "fuzzscratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("htmlhighlighter_fuzz", ".htm");
    std::vector<int32_t> hits;
    std::size_t skip = 0;
    while (skip < size && skip < 8 && hits.size() < 8) {
        hits.push_back(1 + data[skip] % 64);
        ++skip;
    }
    if (!writeFuzzScratch(path, data + skip, size - skip))
        return 0;
    std::vector<char> buffer(16 * (size + 64) + 4096, '\x7F');
    trvFileConvertJob job;
    job.inputFile = path.c_str();
    job.outputFormat = trvFormatHTML;
    job.outputBuf = buffer.data();
    job.outputBufSize = static_cast<uint32_t>(buffer.size());
    job.hits = hits.data();
    job.hitCount = static_cast<int32_t>(hits.size());
    job.beforeHit = "\x01%%ThisHit%%";
    job.afterHit = "\x02";
    if (convertFile(job) != 0)
        std::abort();
    if (std::memchr(buffer.data(), '\0', buffer.size()) == nullptr)
        std::abort();
    // Marks alternate, each before-text closed by an after-text (when the
    // page holds no such bytes itself).
    const std::string out(buffer.data());
    if (std::memchr(data, '\x01', size) != nullptr || std::memchr(data, '\x02', size) != nullptr) {
        std::remove(path.c_str());
        return 0;
    }
    int open = 0;
    for (const char c : out) {
        if (c == '\x01' && ++open > 1)
            std::abort();
        if (c == '\x02' && --open < 0)
            std::abort();
    }
    if (open != 0)
        std::abort();
    std::remove(path.c_str());
    return 0;
}

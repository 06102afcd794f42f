// A WordNet database of one data file and one index file, both from the
// input: every lemma of the index is looked up with its related synsets,
// through the text index and (with bit 0 of the first byte) through a fast
// index built from it. Input layout: a flag byte, the data file's length
// (two bytes, little-endian), the data file, then the index file. Every
// synset handed out must lie inside the data file.
#include "tests/fuzzscratch.h"
#include "search/wordnet/wordnet.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void lookUpAll(WordNet &wn, const std::string &index, size_t dataSize)
{
    size_t start = 0;
    for (int lines = 0; start < index.size() && lines < 64; ++lines) {
        size_t end = index.find('\n', start);
        if (end == std::string::npos)
            end = index.size();
        const std::string line = index.substr(start, end - start);
        start = end + 1;
        const std::string word = line.substr(0, line.find(' '));
        if (word.empty() || word.size() > 200)
            continue;
        SynsetList synsets;
        const int result = wn.lookupWithRelated(word.c_str(), synsets, true);
        check(result == 0 || result == -1);
        for (int32_t i = 0; i < synsets.count(); ++i)
            check(synsets[i].offset >= 0 && static_cast<size_t>(synsets[i].offset) < dataSize);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 200000)
        return 0;
    static const std::string folder = [] {
        const std::string f = fuzzScratchPath("wordnet_fuzz", "");
        ::mkdir(f.c_str(), 0700);
        return f;
    }();
    const uint8_t flags = data[0];
    size_t dataSize = data[1] | (static_cast<size_t>(data[2]) << 8);
    if (dataSize > size - 3)
        dataSize = size - 3;
    const uint8_t *dataFile = data + 3;
    const std::string index(reinterpret_cast<const char *>(dataFile + dataSize), size - 3 - dataSize);
    if (!writeFuzzScratch(folder + "/noun.dat", dataFile, dataSize) ||
        !writeFuzzScratch(folder + "/noun.idx", reinterpret_cast<const uint8_t *>(index.data()), index.size()))
        return 0;
    std::remove((folder + "/txwdnet.ix").c_str());

    WordNet wn;
    if (wn.open(folder.c_str()) != 0)
        return 0;
    lookUpAll(wn, index, dataSize);
    if ((flags & 1) != 0) {
        std::ostringstream progress;
        check(wn.buildFastIndex(progress) == 0);
        WordNet fast;
        check(fast.open(folder.c_str()) == 0 && fast.usesFastIndex());
        lookUpAll(fast, index, dataSize);
    }
    return 0;
}

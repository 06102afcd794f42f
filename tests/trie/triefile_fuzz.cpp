// Opens arbitrary bytes as a key file and looks up and walks whatever it
// accepts: every path must end in a result or an error.
#include "fuzzscratch.h"
#include "io/openmode.h"
#include "trie/triefile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("triefile_fuzz", ".ix");
    if (!writeFuzzScratch(path, data, size))
        return 0;

    TrieFile trie;
    if (trie.open(path.c_str(), kModeRead) == 0) {
        trie.find("alpha");
        trie.findLTE("m");
        int steps = 0;
        for (int r = trie.first(); r == 0 && steps < 100000; r = trie.next())
            ++steps;
        trie.close();
    }
    unlink(path.c_str());
    return 0;
}

// Opens arbitrary bytes as a typed key file and searches it as the index
// search does: exact look-ups and walks within each type, then a KeySearch
// for terms with wildcards, fuzzy marks, stemming and ranges; inputs of even
// length are then opened for writing and given new keys, as an index
// update does. Every path must end in a result or an error.
#include "fuzzscratch.h"
#include "io/openmode.h"
#include "trie/keyfile.h"
#include "trie/keysearch.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string &scratchPath()
{
    static const std::string path = fuzzScratchPath("keyfile_fuzz", ".ix");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!writeFuzzScratch(scratchPath(), data, size))
        return 0;

    KeyFile keys;
    if (keys.open(scratchPath().c_str(), kModeRead) == 0) {
        XString key(600);
        for (int32_t type = 0; type < KeyFile::kTypes; ++type) {
            keys.find(type, "alpha");
            keys.find(type, "");
            keys.findFirst(type);
            int steps = 0;
            while (steps++ < 2000 && keys.findNext(type) == 0)
                keys.getKey(key);
            keys.currentIsType(type);
        }
        static const char *const kTerms[] = {
            "alpha", "a*", "*", "?lph?", "al%pah%%", "runn~", "alpha~~omega", "al*ha",
            "\xff", ("alpha\x04" "1f"), "#alpha", "beta:3", "&gamma",
        };
        for (int32_t type = 0; type < 3; ++type) {
            for (const char *term : kTerms) {
                KeySearch search(&keys, nullptr, type);
                int steps = 0;
                for (int32_t v = search.first(term); v != -1 && steps < 2000; v = search.next())
                    ++steps;
            }
        }
        keys.close();
    }

    // Index updates open the file to write: insertions into whatever was
    // accepted must end in stored keys or an error, and what is closed
    // must open again or be refused.
    if (size % 2 == 0 && keys.open(scratchPath().c_str(), kModeReadWrite) == 0) {
        static const char *const kNew[] = {"alpha", "alphabetical", "zulu", "a", "mid", "omega"};
        int32_t value = 100;
        for (int32_t type = 0; type < 3; ++type)
            for (const char *text : kNew)
                keys.insert(type, text, value++);
        int32_t previous[3] = {};
        const int32_t values[3] = {7, 8, 9};
        keys.insert(1, "values", values, previous);
        keys.close();
        if (keys.open(scratchPath().c_str(), kModeRead) == 0) {
            for (int32_t type = 0; type < 3; ++type) {
                int steps = 0;
                for (keys.findFirst(type); steps < 2000 && keys.findNext(type) == 0; ++steps) {
                }
            }
            keys.close();
        }
    }
    unlink(scratchPath().c_str());
    return 0;
}

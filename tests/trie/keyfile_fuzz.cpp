// Opens arbitrary bytes as a typed key file and searches it as the index
// search does: exact look-ups and walks within each type, then a KeySearch
// for terms with wildcards, fuzzy marks, stemming and ranges. Every path
// must end in a result or an error.
#include "io/openmode.h"
#include "trie/keyfile.h"
#include "trie/keysearch.h"
#include "objects/xstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string &scratchPath()
{
    static const std::string path = [] {
        const char *tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/keyfile_fuzz_" +
               std::to_string(getpid()) + ".ix";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(scratchPath().c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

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
    unlink(scratchPath().c_str());
    return 0;
}

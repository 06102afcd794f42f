// Fuzz target: hostile menu files. A file either is refused, leaving the
// contents empty, or reads into contents that, written, read back the same.
#include "api/resourcefile.h"
#include "fuzzscratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("fuzz_resourcefile", ".mnu");
    static const std::string again = fuzzScratchPath("fuzz_resourcefile_again", ".mnu");
    if (!writeFuzzScratch(path, data, size))
        return 0;
    ResourceFile file;
    if (file.read(path.c_str()) != 0) {
        if (!file.menus.empty() || !file.lists.empty())
            std::abort();
        return 0;
    }
    // Texts two records shared are written twice, so a full block may not
    // fit again; what is written reads back the same.
    if (file.write(again.c_str()) != 0)
        return 0;
    ResourceFile copy;
    if (copy.read(again.c_str()) != 0 || !(copy.menus == file.menus) || !(copy.lists == file.lists))
        std::abort();
    return 0;
}

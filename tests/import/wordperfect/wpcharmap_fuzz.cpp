// Reads arbitrary bytes as WPCHARS.DAT: a file that reads must give back
// its table entry for entry; one that fails must leave the map as it was.
#include "import/wordperfect/wpcharmap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    static const std::string path = [] {
        const char *base = std::getenv("TMPDIR");
        return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wpcharmap_fuzz." +
               std::to_string(::getpid()) + ".dat";
    }();
    FILE *out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    WPCharMap map;
    map.setDefaults();
    const WPCharMap before = map;
    const int r = map.read(path.c_str());
    std::remove(path.c_str());
    for (int32_t s = 0; s < WPCharMap::kSets; ++s)
        for (int32_t n = 0; n < WPCharMap::kNumbers; ++n) {
            const uint8_t expected = r == 0 ? data[WPCharMap::kHeaderSize + 2 + s * 256 + n] : before.get(s, n);
            if (map.get(s, n) != expected)
                std::abort();
        }
    if (r == 0 && size < static_cast<size_t>(WPCharMap::kFileSize))
        std::abort();
    return 0;
}

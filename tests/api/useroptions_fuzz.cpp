// Reads arbitrary bytes as an options file, as option lines given to the
// set (the script command's path) and as a search filter's text block.
#include "api/useroptions.h"
#include "fuzzscratch.h"
#include "index/searchfilter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("useroptions_fuzz", ".dat");
    if (!writeFuzzScratch(path, data, size))
        return 0;

    UserOptions options;
    options.setAllDefaults();
    if (options.loadFrom(path.c_str()) == 0) {
        // A loaded set is always applied, so its ranges hold.
        if (options.tabSize < 2 || options.tabSize > 20 || options.searchOptions.fuzziness < 0 ||
            options.searchOptions.fuzziness > 10)
            std::abort();
    }

    const std::string text(reinterpret_cast<const char *>(data), size);
    options.setFromText(text.c_str());

    std::istringstream in(text);
    SearchFilter filter;
    filter.read(in);
    std::ostringstream out;
    filter.dump(out);

    // The engine-wide settings back to the defaults for the next input.
    UserOptions defaults;
    defaults.setAllDefaults();
    defaults.apply();
    std::remove(path.c_str());
    return 0;
}

// Arbitrary bytes as a macro settings file: loaded, checked for circular
// macros, and used to expand a request; the bytes' last line is also
// expanded as a request. Every count must stay within the table and every
// expansion must end with 0 or -1.
#include "fuzzscratch.h"
#include "objects/strings/xstring.h"
#include "search/macrotable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("macros_fuzz", ".DAT");
    if (!writeFuzzScratch(path, data, size))
        return 0;
    MacroTable table;
    const int loaded = table.loadFrom(path.c_str());
    if ((loaded != 0 && loaded != -1) || table.count() < 0 ||
        table.count() > MacroTable::kMaxMacros)
        std::abort();
    table.verify();

    const std::string text(reinterpret_cast<const char *>(data), size);
    const size_t lastLine = text.find_last_of('\n');
    const std::string tail = lastLine == std::string::npos ? text : text.substr(lastLine + 1);
    for (const char *request : {"@a @b (@c) x@d", tail.c_str()}) {
        XString r(request);
        const int result = table.expand(r);
        if (result != 0 && result != -1)
            std::abort();
    }
    std::remove(path.c_str());
    return 0;
}

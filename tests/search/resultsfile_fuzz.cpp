// Opens arbitrary bytes as a results file and does with it what the
// engine's readers do: reads every record, asks every property (record
// offsets taken from the input), writes the listing and sorts the file.
// Nothing may crash or hang; a record count must never be passed.
#include "fuzzscratch.h"
#include "import/retrdocinfo.h"
#include "io/openmode.h"
#include "search/listingflags.h"
#include "search/searchresultsfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("fuzz_results", ".srs");
    static const std::string listing = fuzzScratchPath("fuzz_results", ".lst");
    if (!writeFuzzScratch(path, data, size))
        return 0;
    {
        SearchResultsFile file;
        if (file.open(path.c_str(), kModeRead) == 0) {
            const int32_t count = file.getProperty(SearchResultsFile::kPropRecordCount, nullptr, 0);
            int32_t seen = 0;
            for (int r = file.first(); r == 0; r = file.next())
                if (++seen > count)
                    std::abort();
            char text[1024];
            for (int32_t code = -1; code <= 12; ++code)
                if (code != SearchResultsFile::kPropFileDate && code != SearchResultsFile::kPropRecordAt)
                    file.getProperty(code, text, static_cast<int32_t>(sizeof text));
            RetrDocInfo doc;
            for (size_t at = 0; at + 4 <= size && at < 64; at += 4) {
                int32_t offset = 0;
                std::memcpy(&offset, data + size - 4 - at, 4);
                file.getProperty(SearchResultsFile::kPropRecordAt, &doc, offset);
            }
            file.writeListing(listing.c_str(), kListHeading | kListCountAndPositions);
            file.close();
        }
    }
    {
        SearchResultsFile file;
        if (file.open(path.c_str(), kModeReadWrite) == 0) {
            const int32_t key = size > 0 ? (data[0] & 1 ? 16 : 8) : 0;
            file.sort(key, size > 1 && (data[1] & 1) != 0);
            file.close();
        }
    }
    unlink(listing.c_str());
    return 0;
}

// Opens arbitrary bytes as a results or document-table file and reads
// every record as a DocInfo and as a RetrDocInfo (position maps and packed
// hits through the offsets the records hold), then fills a results-table
// entry.
#include "import/docinfo.h"
#include "import/importmap.h"
#include "import/retrdocinfo.h"
#include "io/openmode.h"
#include "io/vlrfile.h"
#include "trvdll.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const std::string path = [] {
        const char *tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/docinfo_fuzz_" +
               std::to_string(getpid()) + ".dat";
    }();
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    vlrFile file;
    if (file.open(path.c_str(), kModeRead) != 0)
        return 0;
    DocInfo doc;
    RetrDocInfo retrieved;
    const int32_t count = file.getRecordCount();
    for (int32_t r = 0; r < count && r < 64; ++r) {
        doc.read(file, r);
        retrieved.read(file, r);
        trvRetrievedFileItem item{};
        retrieved.toRetrievedFileItem(item);
        doc.makeNameKey();
    }
    file.close();
    return 0;
}

// Opens arbitrary bytes as a record file, alone or with arbitrary bytes as
// its record index, and sorts it by fields its header names (and by names
// it lacks), as the search sorts a results file it did not write itself. A
// sort that succeeds must hand back every record once, each at an offset
// that holds a sound record frame.
//
// Input: a flag byte (bit 0: with an index), the number of sort keys (taken
// modulo 11), ten key bytes (low 7 bits a field number, bit 7 reverse);
// with an index two bytes giving the data file's length; then the data file
// and the index file.
#include "fuzzscratch.h"
#include "io/openmode.h"
#include "io/vlrfile.h"
#include "io/vlrsorter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kControl = 12;

void sortAndCheck(vlrFile &file, const uint8_t *control)
{
    const int32_t fields = file.getHeader().fieldCount;
    vlrSorter sorter(file);
    const int32_t keys = control[1] % (vlrSorter::kMaxSortKeys + 1);
    for (int32_t k = 0; k < keys; ++k) {
        const int32_t field = control[2 + k] & 0x7F;
        char name[vlrFieldNameSize + 1] = "NoSuchField";
        if (field < fields && field < vlrMaxFields) {
            std::memcpy(name, file.getHeader().fields[field].name, vlrFieldNameSize);
            name[vlrFieldNameSize] = '\0';
        }
        sorter.addSortKey(name, control[2 + k] >> 7);
    }
    for (int round = 0; round < 2; ++round) {
        if (sorter.sort() != 0) {
            if (sorter.getCount() != 0 || sorter.getOffsets() != nullptr)
                std::abort();
            continue;
        }
        const int32_t count = sorter.getCount();
        if (count != file.getRecordCount() || (count > 0 && sorter.getOffsets() == nullptr))
            std::abort();
        std::set<int32_t> seen;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t offset = sorter.getOffsets()[i];
            if (!seen.insert(offset).second || file.readRecordAt(i, offset) != 0)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kControl)
        return 0;
    static const std::string path = fuzzScratchPath("vlrsorter_fuzz", ".dat");
    static const std::string indexPath = [] {
        XFilename name;
        vlrFile::indexNameFor(name, path.c_str());
        return std::string(name.c_str());
    }();

    const bool useIndex = (data[0] & 1) != 0;
    size_t start = kControl;
    size_t split = size;
    if (useIndex) {
        if (size < kControl + 2)
            return 0;
        start = kControl + 2;
        split = start + ((static_cast<size_t>(data[kControl]) << 8 | data[kControl + 1]) %
                         (size - start + 1));
    }
    if (!writeFuzzScratch(path, data + start, split - start))
        return 0;
    unlink(indexPath.c_str());
    if (useIndex && !writeFuzzScratch(indexPath, data + split, size - split))
        return 0;
    {
        vlrFile file;
        if (file.open(path.c_str(), kModeRead, useIndex) == 0) {
            sortAndCheck(file, data);
            file.close();
        }
    }
    unlink(path.c_str());
    unlink(indexPath.c_str());
    return 0;
}

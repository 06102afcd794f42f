// Opens arbitrary bytes as a compound file, lists its members, reads each
// to its end, seeks into it and back, and reads every directory entry; the
// reader's CompoundFileError is an answer, anything else a fault.
#include "import/office/compoundfile.h"
#include "import/office/inputfromcf.h"

#include "import/compoundsource.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (4u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    compoundtest::walkCompound(bytes);
    compoundtest::BytesSource source(bytes);
    try {
        CompoundFile file(source);
        if (!file.isOk())
            return 0;
        uint8_t entry[128];
        XString name;
        const int32_t n = file.countEntries();
        for (int32_t e = 0; e < n && e < 4096; ++e) {
            InputFromCF stream;
            if (file.readEntry(e, entry) != 0 || stream.openEntry(file, e) != 0)
                continue;
            cfEntryName(entry, name);
            stream.seek(stream.getLength());
            stream.seek(stream.getLength() / 3);
            stream.getc();
            stream.rewind();
            stream.getc();
        }
        file.removeMemberByName(file.getNames().getString(0));
    } catch (const CompoundFileError &) {
    }
    return 0;
}

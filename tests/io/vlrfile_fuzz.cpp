// Opens arbitrary bytes as a record file, alone or with arbitrary bytes as
// its record index, steps through the records forwards and backwards,
// jumps to records and offsets, reads every field in every typed form and
// the named objects; then opens it for writing and changes and adds a
// record, as the results and document tables do with files they reopen.
#include "fuzzscratch.h"
#include "io/vlrfile.h"
#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string scratchPath()
{
    return fuzzScratchPath("vlrfile_fuzz", ".dat");
}

void readFields(vlrFile &file)
{
    const int32_t fields = file.getHeader().fieldCount;
    XString wide(9000);
    for (int32_t i = -1; i <= fields && i <= vlrMaxFields; ++i) {
        int32_t l = 0;
        int16_t s = 0;
        file.getLong(i, l);
        file.getShort(i, s);
        XString text(40);
        file.getString(i, text);
        file.getString(i, wide);
        uint8_t bytes[64];
        int32_t length = 0;
        file.getBytes(i, bytes, static_cast<int32_t>(sizeof bytes), length);
        DateTime date;
        file.getDateTime(i, date);
        StringSet set;
        file.getStringSet(i, set);
        file.fieldLength(i);
    }
}

void walk(vlrFile &file, int32_t seed)
{
    const int32_t count = file.getRecordCount();
    const int32_t limit = count < 64 ? count : 64;
    file.rewind();
    readFields(file);
    for (int32_t r = 0; r < limit; ++r) {
        if (file.gotoRecord(r) != 0)
            break;
        readFields(file);
    }
    for (int32_t r = limit - 1; r >= 0; --r) {
        if (file.gotoRecord(r) != 0)
            break;
        readFields(file);
    }
    // Far records and a jump back: without an index these step the file.
    file.gotoRecord(count - 1);
    file.gotoRecord(count / 2);
    file.gotoRecord(0);
    // Arbitrary offsets as the record and object offsets other files keep.
    const int32_t offsets[] = {0, 1, seed, seed & 0xFFFF, 1078, 1110, 1078 + 32 * (seed & 0x7F)};
    for (int32_t offset : offsets) {
        file.readRecordAt(1, offset);
        readFields(file);
        XString name(200);
        if (file.beginReadObject(offset, name) != nullptr) {
            uint8_t buffer[32];
            file.getDataFile()->read(buffer, static_cast<int32_t>(sizeof buffer));
            file.endReadObject();
        }
    }
    char area[vlrUserAreaSize];
    file.getUserArea(area, static_cast<int32_t>(sizeof area));
    file.findField("Name");
    file.findField("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::string path = scratchPath();
    static const std::string indexPath = [] {
        XFilename name;
        vlrFile::indexNameFor(name, path.c_str());
        return std::string(name.c_str());
    }();

    // Byte 0: bit 0 use an index, bit 1 also write; bytes 1-2 where the
    // index file's bytes begin.
    const uint8_t flags = data[0];
    const bool useIndex = (flags & 1) != 0;
    size_t split = size;
    if (useIndex && size >= 3) {
        split = 3 + ((static_cast<size_t>(data[1]) << 8 | data[2]) % (size - 2));
    }
    const size_t start = useIndex && size >= 3 ? 3 : 1;
    if (split < start)
        split = start;
    if (!writeFuzzScratch(path, data + start, split - start))
        return 0;
    unlink(indexPath.c_str());
    if (useIndex && !writeFuzzScratch(indexPath, data + split, size - split))
        return 0;
    int32_t seed = 0;
    std::memcpy(&seed, data + (size >= 4 ? size - 4 : 0), size >= 4 ? 4 : 0);

    {
        vlrFile file;
        if (file.open(path.c_str(), kModeRead, useIndex) == 0) {
            walk(file, seed);
            file.close();
        }
    }
    if ((flags & 2) != 0) {
        vlrFile file;
        if (file.open(path.c_str(), kModeReadWrite, useIndex) == 0) {
            const int32_t count = file.getRecordCount();
            if (count > 0 && file.gotoRecord(count - 1) == 0) {
                file.setString(0, "changed in place or moved to the end");
                file.putRecord(count - 1);
            }
            file.clearRecord();
            file.setLong(1, seed);
            file.appendRecord();
            file.close();
            vlrFile again;
            if (again.open(path.c_str(), kModeRead, useIndex) == 0) {
                walk(again, seed);
                again.close();
            }
        }
    }
    unlink(path.c_str());
    unlink(indexPath.c_str());
    return 0;
}

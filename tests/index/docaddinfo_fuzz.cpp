// Fuzz target: any bytes read as "FILELIST.TMP" and as "TOINDEX.TMP". Every
// entry a reader gives must be sound (a full name below 512 characters, a
// size and path id of 0 or more, a date of sound fields) and, unless its
// name holds a line break (which the writer refuses), must come back the
// same through the writer of "TOINDEX.TMP".
#include "index/docaddinfo.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

void check(const DocAddInfo &e)
{
    const char *name = e.FileName.c_str();
    if (name[0] != '/' || std::strlen(name) >= 512 || e.FileSize < 0 || e.PathId < 0 || e.ModDate.month < 1 ||
        e.ModDate.month > 12 || e.ModDate.day < 1 || e.ModDate.hour > 23 || e.ModDate.second > 59)
        std::abort();
    if (std::strpbrk(name, "\r\n") != nullptr)
        return;
    std::ostringstream out;
    if (e.write(out) != 0)
        std::abort();
    std::istringstream in(out.str());
    DocAddInfo back;
    if (back.readFull(in) != 0 || std::strcmp(back.FileName.c_str(), name) != 0 || back.FileSize != e.FileSize ||
        back.PathId != e.PathId || back.ModDate != e.ModDate)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    {
        std::istringstream in(bytes);
        DocAddInfo e;
        while (e.readListed(in) == 0)
            check(e);
    }
    std::istringstream in(bytes);
    DocAddInfo e;
    while (e.readFull(in) == 0)
        check(e);
    return 0;
}

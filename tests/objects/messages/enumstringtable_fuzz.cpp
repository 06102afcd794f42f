// Reads arbitrary bytes as a message-text stream, then asks for texts by
// number, adds texts and writes the table back: a table that was read must
// write a stream that reads again.
#include "objects/messages/enumstringtable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    EnumStringTable table(64, 8);
    table.setString(3, "kept when the stream is damaged");
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    if (table.read(in) != 0) {
        if (std::strcmp(table.getText(3), "kept when the stream is damaged") != 0)
            std::abort();
        return 0;
    }
    const int32_t ids = table.idCount();
    // The first ids, the last ones and a few in between.
    for (int32_t id = -1; id < ids && id < 64; ++id)
        if (table.getText(id) == nullptr)
            std::abort();
    for (int32_t id = ids - 8; id <= ids; ++id)
        table.getText(id);
    for (int32_t id = 0; id < ids; id += 997)
        table.getString(id);
    table.setString(ids - 1, "added after the read");
    table.setString(ids, "out of range");

    std::ostringstream out;
    if (table.write(out) != 0)
        std::abort();
    EnumStringTable again;
    std::istringstream back(out.str());
    if (again.read(back) != 0 || again.usedIds() != table.usedIds())
        std::abort();
    return 0;
}

// Reads arbitrary bytes as an Excel workbook stream through the Excel
// viewer: every block to the end, back to the start and again. The viewer
// must end with a result whatever the bytes.
#include "import/office/excelparser.h"
#include "officestreams.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    officetest::deliver(&makeExcelParser, bytes, 2048 + biff::kMaxData * 2, nullptr, 100000);
    return 0;
}

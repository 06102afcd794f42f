// Arbitrary lines taken apart into fields and fields built back into a
// line: a field added must come back unchanged (up to the capacity), and
// taking fields off any line ends.
#include "objects/strings/delimitedstring.h"
#include "objects/strings/xstring.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 8192)
        return 0;
    const char delimiter = static_cast<char>(data[0]);
    const char quote = static_cast<char>(data[1]);
    std::string line(reinterpret_cast<const char *>(data + 2), size - 2);
    line.erase(std::strlen(line.c_str()));

    // Taking a line apart, as a list or a field-table line is read.
    DelimitedString text(static_cast<int32_t>(line.size()) + 2, delimiter, quote);
    text = line.c_str();
    std::vector<std::string> fields;
    XString field(64);
    for (int n = 0; n < 10000 && text.nextField(field) == 0; ++n)
        fields.push_back(field.c_str());
    if (!text.isEmpty() && fields.size() < 10000)
        std::abort();  // only an empty string ends the walk

    // Building a line from the fields and reading it back. Leading white
    // space is skipped before a field, so a white-space quote cannot work.
    if (delimiter == '\0' || quote == '\0' || delimiter == quote ||
        std::isspace(static_cast<unsigned char>(quote)) != 0)
        return 0;
    DelimitedString built(16384, delimiter, quote);
    for (const std::string &f : fields)
        built.addField(f.c_str());
    built.addField(static_cast<int32_t>(size));
    if (built.length() >= built.capacity() - 1)
        return 0;  // cut: nothing to compare
    XString back(16384);
    for (const std::string &f : fields) {
        if (built.nextField(back) != 0)
            std::abort();
        // Leading white space is skipped only outside quotes; addField
        // quotes a field that begins with it.
        if (f != back.c_str())
            std::abort();
    }
    return 0;
}

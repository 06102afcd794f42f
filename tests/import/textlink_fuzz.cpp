// Reads arbitrary text as an encoded link and as an option string of every
// separator, formats what was read and reads that back: once in encoded
// form (values trimmed), a link reads back to the same form, and nothing is
// read beyond the text or the parser's tables.
#include "import/optionparser.h"
#include "import/textlink.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data), size);
    const char *c = text.c_str(); // up to the first NUL, as links are read

    TextLink link;
    link.parse(c);
    XString once(4096), twice(4096), thrice(4096);
    link.format(once);
    TextLink back;
    back.parse(once.c_str());
    back.format(twice);
    TextLink again;
    again.parse(twice.c_str());
    again.format(thrice);
    if (std::strcmp(twice.c_str(), thrice.c_str()) != 0)
        std::abort();
    ImageLinkInfo image;
    (void)back.getImage(image);

    OptionParser options;
    options.setSeparator(size > 0 ? static_cast<char>(data[0]) : '*');
    const int32_t n = options.parse(c);
    for (int32_t i = 0; i < n; ++i)
        (void)std::strlen(options.valueAt(i));
    return 0;
}

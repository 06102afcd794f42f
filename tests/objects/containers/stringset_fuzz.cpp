// Arbitrary bytes as the string lists the engine takes from records and
// callers: a double-NUL list over the caller's buffer and copied in, text
// split at separators (with and without quotes) and a list file; then the
// lists are searched, joined and copied.
#include "fuzzscratch.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string &scratchPath()
{
    static const std::string path = fuzzScratchPath("stringset_fuzz", ".lst");
    return path;
}

bool writeScratch(const uint8_t *data, size_t size)
{
    return writeFuzzScratch(scratchPath(), data, size);
}

// What holders of a list do with it; the set's own invariants are checked.
void use(const StringSet &set)
{
    const int32_t n = set.count();
    for (int32_t i = -1; i <= n && i < 200; ++i) {
        const char *text = set.getString(i);
        if (text == nullptr)
            std::abort();
        if (i >= 0 && i < n && *text == '\0')
            std::abort();  // no stored string is empty
    }
    if (n > 0) {
        set.find(set.getString(n - 1));
        set.findPrefixNoCase(set.getString(0));
        set.findPrefixNoCase(set.getString(0), 3);
    }
    XString joined(256);
    set.toDelimitedString(joined, ',');
    char small[40];
    set.toDelimitedString(small, static_cast<int32_t>(sizeof small), ';');
    StringSet copy(set);
    if (!copy.equals(set))
        std::abort();
    StringSet fromList(set.getBuffer());
    if (fromList.count() != n)
        std::abort();
    copy.appendMissing(fromList);
    copy.prepend("first");
    copy.append("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const char *chars = reinterpret_cast<const char *>(data);

    // Over the caller's buffer, which need not hold a terminated list.
    {
        std::vector<char> buffer(chars, chars + size);
        StringSet over(buffer.data(), static_cast<int32_t>(buffer.size()));
        use(over);
        over.append("more");     // never grows the caller's buffer
        over.setData(chars, static_cast<int32_t>(size));
        use(over);
    }
    // Copied in as a list of exactly `size` bytes.
    {
        StringSet owned;
        owned.setData(chars, static_cast<int32_t>(size));
        use(owned);
    }
    // Split text: the first bytes are the separators.
    {
        const size_t nseps = size > 0 ? data[0] % 4 : 0;
        const size_t start = size > nseps + 1 ? nseps + 1 : size;
        const std::string seps(chars + (size > 0 ? 1 : 0), chars + (size > 0 ? (nseps < size ? nseps + 1 : size) : 0));
        const std::string text(chars + start, chars + size);
        StringSet plain(text.c_str(), seps.c_str());
        use(plain);
        StringSet quoted(text.c_str(), seps.c_str(), '"');
        use(quoted);
        StringSet blanks(text.c_str(), " \t,", '\'');
        use(blanks);
    }
    // A list file.
    if (writeScratch(data, size)) {
        StringSet lines;
        lines.readFromFile(scratchPath().c_str());
        use(lines);
        if (lines.writeToFile(scratchPath().c_str()) == 0) {
            StringSet again;
            again.readFromFile(scratchPath().c_str());
            if (again.count() > lines.count())
                std::abort();
        }
        unlink(scratchPath().c_str());
    }
    return 0;
}

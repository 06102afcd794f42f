// Arbitrary bytes as a user thesaurus file: loaded, verified (a loaded
// thesaurus must always pass), asked for a few patterns through a synonym
// iterator, written and loaded again (the second load must give the same
// entries), and its first set removed.
#include "fuzzscratch.h"
#include "objects/strings/xstring.h"
#include "search/synonymiterator.h"
#include "search/userthesaurus.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzzScratchPath("thesaurus_fuzz", ".DAT");
    if (!writeFuzzScratch(path, data, size))
        return 0;
    UserThesaurus thesaurus;
    if (thesaurus.load(path.c_str()) == 0) {
        XString error;
        if (thesaurus.verify(error) != 0)
            std::abort();
        for (const char *term : {"car", "car*", "*", "a?&", "b~", "cat%"}) {
            SynonymIterator iterator(nullptr);
            iterator.add(thesaurus, term, 0);
            while (iterator.next() != nullptr) {
            }
        }
        if (thesaurus.write(path.c_str()) == 0) {
            UserThesaurus again;
            if (again.load(path.c_str()) != 0 || again.entryCount() != thesaurus.entryCount())
                std::abort();
            for (int32_t i = 0; i < again.entryCount(); ++i)
                if (std::strcmp(again.entry(i).word, thesaurus.entry(i).word) != 0)
                    std::abort();
        }
        if (thesaurus.entryCount() > 0) {
            thesaurus.removeSetOf(0);
            if (thesaurus.verify(error) != 0)
                std::abort();
        }
    }
    std::remove(path.c_str());
    return 0;
}

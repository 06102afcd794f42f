// Fuzz target: a library file ("IXLIB.ILB") of any bytes is loaded, every
// entry is looked up by name and path and resolved, the same bytes are read
// as a selection file ("SRCHIX.DAT"), and the library is saved and loaded
// again. Nothing may crash, hang or read past the data; what a load keeps
// must fit its fields, and a save never writes more entries than it holds.
#include "fuzzscratch.h"
#include "index/indexlibrary.h"
#include "io/iofile.h"
#include "io/openmode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string input = fuzzScratchPath("fuzz_indexlibrary", ".ILB");
    static const std::string saved = fuzzScratchPath("fuzz_indexlibrary_saved", ".ILB");
    if (!writeFuzzScratch(input, data, size))
        return 0;
    IndexLibrary library;
    if (library.load(input.c_str()) != 0)
        return 0;
    if (library.count() > IndexLibrary::kMaxEntries)
        std::abort();
    for (int32_t i = 0; i < library.count(); ++i) {
        const char *name = library.getName(i);
        if (std::strlen(name) > 39)
            std::abort();
        library.findName(name);
        library.nameForPath(library.getPath(i));
        library.setSelectedAt(i, i % 2 == 0);
    }
    char paths[600];
    library.getSelectedPaths(paths, sizeof paths);
    IOFile selection;
    if (selection.open(input.c_str(), kModeRead) == 0) {
        library.readSelection(selection);
        selection.close();
    }
    const int32_t count = library.count();
    library.setFile(saved.c_str());
    if (library.save() == 0) {
        IndexLibrary again;
        if (again.load(saved.c_str()) != 0 || again.count() > count)
            std::abort();
    }
    return 0;
}

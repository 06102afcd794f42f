// Reads arbitrary bytes as a search report through the import front end
// (every built-in importer and the report importer registered), line by
// line to the end and once more after a rewind, and checks it as the
// script's report test does.
#include "api/report/importsearchreport.h"
#include "api/report/searchreport.h"
#include "api/searchreportviewer.h"
#include "fuzzscratch.h"
#include "import/builtin/builtinviewers.h"
#include "import/importfile.h"
#include "import/importfileexception.h"
#include "import/textline.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = [] {
        registerViewers();
        registerSearchReportViewer(makeSearchReportImport);
        return true;
    }();
    (void)registered;
    static const std::string path = fuzzScratchPath("importsearchreport_fuzz", ".srs");
    if (!writeFuzzScratch(path, data, size))
        return 0;
    try {
        ImportFile document;
        if (document.openFile(path.c_str()) == 0) {
            for (int pass = 0; pass < 2; ++pass) {
                TextLine line;
                // A line takes at least one byte of the text, or ends it.
                for (size_t n = 0; n <= size + 2; ++n) {
                    line.clear();
                    if (document.getLine(line) != 0 || document.atEnd())
                        break;
                }
                document.rewind();
            }
        }
    } catch (const ImportFileException &) {
    }
    XString error;
    verifyReport(path.c_str(), "bsd.txt", "*Copyright", error);
    std::remove(path.c_str());
    return 0;
}

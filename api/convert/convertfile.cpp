/*
 * Picks a converter by output format and input name, runs it once and turns import and memory
 * exceptions into -1. A null inputFile takes the HtmlFileConverter branch.
 */
#include "api/convert/convertfile.h"

#include "api/convert/htmlfileconverter.h"
#include "api/convert/htmltohtmlconverter.h"
#include "import/importfileexception.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/cstrings.h"

#include <memory>

int32_t convertFile(const trvFileConvertJob &job)
{
    if (job.outputFormat != trvFormatHTML)
        return -1;
    try {
        std::unique_ptr<FileConverter> converter;
        if (job.inputFile != nullptr && wildcardMatch(job.inputFile, "*.htm*"))
            converter.reset(new HtmlToHtmlConverter(job));
        else
            converter.reset(new HtmlFileConverter(job));
        return converter->run();
    } catch (const ImportFileException &e) {
        // Unwinding has already destroyed any converter built, which ended its output, before
        // either handler runs.
        debugLog("convertFile: ", e.message(), e.fileName());
    } catch (const std::bad_alloc &) {
        logEvent("convertFile: out of memory");
    }
    return -1;
}

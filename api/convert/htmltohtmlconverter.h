// HtmlToHtmlConverter: the conversion of an HTML document: a copy of it
// with the hit texts around its hits (api/convert/htmlhighlighter.h).
#ifndef API_CONVERT_HTMLTOHTMLCONVERTER_H
#define API_CONVERT_HTMLTOHTMLCONVERTER_H

#include "api/convert/fileconverter.h"
#include "api/convert/htmlhighlighter.h"

#include <cstdint>
#include <vector>

class HtmlToHtmlConverter : public FileConverter {
public:
    // Opens the job's input (logged when it does not open).
    explicit HtmlToHtmlConverter(const trvFileConvertJob &job);

    // The copy. 0, or -1 ("Unable to convert file" written) when the input
    // did not open. ImportFileException from a document that cannot be
    // read passes.
    int convert() override;

private:
    HtmlHighlighter highlighter_;
    std::vector<int32_t> positions_;   // the hits, descending
    bool ok_ = false;
};

#endif

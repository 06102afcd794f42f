// SearchReportMaker: writes the text of a search report
// (api/report/searchreportfile.h) behind the records of its file: the
// request and the number of documents, then for every item a heading that
// links to the document and the passages around its hits, each line
// marked "* " when it holds a hit. Passages take a context of words or of
// paragraphs around each hit; passages that meet run on as one.
//
// A document that cannot be opened gets a "not found" note and the run
// goes on; the wait box's cancel question ("Halt search report?") stops the
// passages of the current document, and the run reports the cancel.
#ifndef API_REPORT_SEARCHREPORTMAKER_H
#define API_REPORT_SEARCHREPORTMAKER_H

#include "api/report/linebuffer.h"
#include "api/report/searchreportfile.h"
#include "import/importmap.h"
#include "import/textline.h"
#include "io/iofile.h"
#include "objects/status/waitbox.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ImportFile;
class TextLink;

// Option flags of a report.
namespace ReportFlag {
constexpr uint32_t kFromFirstHit = 1;     // begin each document at its first hit
constexpr uint32_t kShortHeading = 2;     // an empty line, the name, an empty line
constexpr uint32_t kNoPrefixes = 4;       // no "* " marks; wrapped lines joined by a blank
constexpr uint32_t kParagraphs = 8;       // context counted in paragraphs
constexpr uint32_t kNoPositions = 16;     // no position headings
} // namespace ReportFlag

class SearchReportMaker {
public:
    // Opens the report at path (a results file already retyped as a report,
    // with no text) for appending; context is words, or paragraphs (at
    // least 1) with kParagraphs. ok() tells whether it could.
    SearchReportMaker(const char *path, int32_t context, int32_t titleMessage, uint32_t flags);
    ~SearchReportMaker();
    SearchReportMaker(const SearchReportMaker &) = delete;
    SearchReportMaker &operator=(const SearchReportMaker &) = delete;

    bool ok() const { return ok_; }
    // Writes the report of the items (record offsets of the report file).
    // 0; -1 when a cancel stopped a document or the text could not be
    // written. ImportFileException from a damaged document passes.
    int run(const std::vector<int32_t> &items);

private:
    int reportDocument(int32_t offset);
    void writeHeading(const TextLink &link, const RetrDocInfo &item, const std::string &name);
    void writeLinkLine(const std::string &visible, const TextLink &link, int32_t word);
    int readLine();
    void seekToWord(int32_t w);
    void wordPassage(int32_t w);
    void paragraphPassage(int32_t w);
    void writeLine(TextLine &line, bool current);
    void writePositionHeading(const TextLine &line);
    void writeAttributeReset();
    void put(const char *text);
    void put(const char *text, std::size_t n);
    void put(char c) { put(&c, 1); }

    uint32_t flags_;
    TextLine line_;                    // the current line
    int32_t wordContext_ = 0;
    std::unique_ptr<ImportFile> document_;
    int32_t paragraphContext_ = 0;
    int32_t paragraphs_ = 0;           // paragraph counter of the document
    bool hasText_ = false;
    int32_t lastHitParagraph_ = 0;
    LineBuffer buffer_;
    bool buffering_ = false;
    IOFile out_;                       // the report, written at its end
    SearchReportFile report_;          // the same file, for its items
    IOFile reportReader_;              // the handle the report is read through
    WaitBox wait_;
    XString pageUnit_, paragraphUnit_;
    int32_t documentNumber_ = 0;
    int32_t documentCount_ = 0;
    bool ok_ = false;
    int32_t currentWord_ = 0;          // the word after the last line read
    bool lineRead_ = false;            // a line of this document was read
    bool ended_ = false;               // its last line was read
    bool hasMap_ = false;
    ImportMap map_;
    TextLink *link_ = nullptr;         // the current document's link
    bool writeFailed_ = false;
};

#endif

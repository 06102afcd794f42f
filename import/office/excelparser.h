// ExcelParser: the built-in viewer of Excel workbooks in the BIFF record
// format (BIFF5 and BIFF8), a workbook stream of a compound file or a plain
// BIFF file. It walks the records in stream order and delivers the text of
// every cell and annotation record: the cells of a row joined by tabs, each
// row on a new line, numbers with two decimals (integral ones without).
// Registered as "Microsoft Excel" and "Microsoft Excel 97".
#ifndef IMPORT_EXCELPARSER_H
#define IMPORT_EXCELPARSER_H

#include "import/office/biffrecord.h"
#include "import/bufferedisource.h"
#include "import/genericviewer.h"
#include "objects/containers/stringset.h"
#include "trvdll.h"

#include <cstdint>

class ExcelParser : public GenericViewer {
public:
    static constexpr int32_t kInputBuffer = 2048;

    // Reads the workbook's shared strings (scanForSst). `source` is copied;
    // what it reads must outlive the parser.
    explicit ExcelParser(const trvInputSource &source);
    ~ExcelParser() override;

    // The next rows; length 0 at the end of the document. A cell's text
    // longer than the room left goes on at the start of the next blocks. An
    // encrypted workbook gives the one text "[spreadsheet is encrypted]".
    void readTextBlock(ViewerTextBlock &block) override;
    // Any bookmark: back to the start (the shared strings stay loaded).
    void gotoBookMark(const ViewerBookMark &mark) override;

    // Loads the shared-string table of a BIFF8 stream; leaves the input at
    // the start. Returns the number of strings loaded.
    int32_t scanForSst();
    // One string of the table at the reader's position into `out` (whole
    // when `out` holds biff::kMaxCellText characters). Returns 0, or -1 when
    // the table's data ended before the string.
    static int readSstString(BiffRecordReader &reader, XString &out);

    const StringSet &sharedStrings() const { return sharedStrings_; }

private:
    BufferedISource input_;
    StringSet sharedStrings_;
    BiffRecord record_;
    int32_t ended_ = 0;     // the input is exhausted
    int32_t encrypted_ = 0; // the encryption notice was delivered
    int32_t delivered_ = 0; // of the record's text, when it did not fit a block
};

// The viewer over a workbook stream (a trvMakeViewerFn); null for a null
// source or when memory is short.
trvViewerHandle makeExcelParser(trvInputSource *source);

// Registers "Microsoft Excel" (type 225) and "Microsoft Excel 97" (229).
void registerExcelViewers();

#endif

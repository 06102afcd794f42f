// ImportMultimate: the reader of Multimate documents. A document is a set
// of pages stored in 512-byte blocks: a page table in the file header names
// the first block of each page, and each block begins with a link to the
// page's next block. The reader follows the chains page by page, puts a
// page break between pages, and classifies every byte: text, the format's
// control bytes (hard return, tabs, indents, centring), rulers (which set
// margins and tab stops) and line-drawing mode, whose box characters are
// code page 437 ones and come out through the OEM-to-ANSI map.
//
// File layout (offsets in bytes, little-endian):
//   404   8  a date, "??/??/??"
//   412   8  a second date, "??/??/??"
//   510   1  1
//   511   1  4 for the version-4 layout
//   512      the page table: 256 one-byte block numbers, or in the version-4
//            layout 256 16-bit ones; the pages are the entries before the
//            first 0, page n the entry n - 1
//   n*512    block n: its link (a signed byte and one more byte, or in the
//            version-4 layout a signed 16-bit number), then text up to the
//            block's end or a 0 byte; a link of 2 or more names the page's
//            next block
//
// Damaged files end cleanly: a page's chain ends at a link below 2, a link
// past the end of the file, a block that cannot be read or one already read
// in this pass (so a self-linked or cyclic chain is read once); a page-table
// entry below 2 or past the end of the file ends the document; a file
// without pages is an empty document.
#ifndef IMPORT_IMPORTMULTIMATE_H
#define IMPORT_IMPORTMULTIMATE_H

#include "import/importtext.h"
#include "trvdll.h"

#include <bitset>
#include <cstdint>

class InputBuffer;

class ImportMultimate : public ImportText {
public:
    static constexpr int32_t kBlockSize = 512;
    static constexpr int32_t kMaxPages = 256;
    static constexpr int32_t kMaxRuler = 256;     // bytes read of a ruler
    static constexpr int32_t kRulerColumns = 75;  // ruler positions looked at

    // Takes ownership of the source; reads the header and the page table.
    explicit ImportMultimate(InputBuffer *source);
    ~ImportMultimate() override;

    // 0 when byte 510 is 1 and both dates have the "??/??/??" form; the
    // reader then stands at the start of page 1. -1 otherwise.
    int checkHeader() override;
    // checkHeader.
    void rewind() override;
    // 0 when a line is ready, -1 once the document has ended (the last line
    // comes with -1).
    int readLine() override;
    // The record is filled, but no position can be resumed: always -1.
    int getPosition(ImportPosition &position) override;
    // Does nothing.
    void setPosition(const ImportPosition &position) override;
    // The next text byte of the current page, entering the next block or
    // page (after a page break) first when the block is used up or a 0 byte
    // is read; 0 at the end of the document.
    int getChar() override;

    int32_t pageCount() const { return pageCount_; }
    bool isVersion4() const { return (flags_ & kVersion4) != 0; }

private:
    static constexpr uint8_t kLineDrawing = 0x01;
    static constexpr uint8_t kVersion4 = 0x04;
    static constexpr int32_t kMaxBlocks = 65536;  // block numbers the layouts can hold

    enum class Entered { kBlock, kChainEnd, kDocumentEnd };

    // The header and the page table; false when the header is short.
    bool readHeader(uint8_t (&header)[kBlockSize]);
    // Page n's first block (n from 1): the block, an empty chain, or the end
    // of the document (an entry below 2 or past the end of the file).
    Entered enterPage(int32_t n);
    // Seeks to the block and reads its link; false when the block is below
    // 2, past the end of the file, already read or cannot be read.
    bool enterBlock(int32_t block);
    // The page's next block, else the next page after a page break; false
    // at the end of the document.
    bool nextBlock();
    // A control byte outside text (hard return, tab, indent ...).
    void controlByte(int c);
    void readRuler();

    int16_t link_ = 0;          // the page's next block, below 2 for none
    int16_t currentPage_ = 0;   // from 1; 0 before page 1 is entered
    int16_t pageCount_ = 0;
    uint16_t pageTable_[kMaxPages] = {};
    uint8_t flags_ = 0;
    bool ended_ = true;         // no more text: the document has ended
    int32_t taken_ = 0;         // bytes taken from the current block, its link included
    std::bitset<kMaxBlocks> visited_;  // blocks read since the last rewind
};

// Registers the "Multimate" viewer (type 211): the wildcard signature
// "??/??/????/??/??" at offset 404, confidence 100. The built-in
// registration calls it.
void registerMultimateViewer();
// The registry's factory: an ImportMultimate over a new InputFromISource of
// the document, or null when memory runs out (or the source is null).
void *makeMultimateImport(trvInputSource *source);

#endif

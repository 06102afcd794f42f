// ImportPosition: a checkpoint in a document, the state an importer needs
// to resume reading there (Import*::setPosition): the words before it, the
// offset in the importer's input, the formatter's counters and the packed
// paragraph format. The indexer stores checkpoints in the document's
// position map (import/importmap.h).
//
// Stored form, 28 bytes little-endian:
//   0  4  wordCount  words before the position
//   4  4  pointer    offset in the input where reading resumes; 0 the start
//   8  4  lineCount  the formatter's line count plus 1
//  12  4  line       paragraph within the page
//  16  4  page
//  20  8  format     PackedTextFormat
#ifndef IMPORT_IMPORTPOSITION_H
#define IMPORT_IMPORTPOSITION_H

#include "import/packedtextformat.h"

#include <cstdint>
#include <iosfwd>

class ImportPosition {
public:
    static constexpr int32_t kStoredSize = 28;

    ImportPosition() = default;

    void clear() { *this = ImportPosition(); }
    void toBytes(uint8_t *out) const;
    // REQUIRES: in holds kStoredSize bytes.
    void fromBytes(const uint8_t *in);
    // "WordCount:  ", "Page, Line: ", "LineCount:  ", "Pointer:    " (hex)
    // and "Format:  ", each on its own line.
    void dump(std::ostream &out) const;
    bool operator==(const ImportPosition &other) const;

    int32_t wordCount = 0;
    uint32_t pointer = 0;
    int32_t lineCount = 0;
    int32_t line = 0;
    int32_t page = 0;
    PackedTextFormat format;
};

#endif

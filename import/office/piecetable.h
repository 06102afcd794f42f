// PieceTable: where the characters of a fast-saved or Word 97 document lie.
// A piece is a run of consecutive character positions stored contiguously
// at a file offset, as single bytes or as UTF-16 units; pieces may lie in
// the file in any order. The table is read from the document's complex
// information: records introduced by a type byte (1: a 16-bit length and
// that many bytes, skipped; 2: the table), the table being its byte size
// (16-bit below generation 6, else 32-bit), n + 1 strictly increasing
// character positions and n 8-byte descriptors (flags, 32-bit file offset,
// property modifier).
#ifndef IMPORT_PIECETABLE_H
#define IMPORT_PIECETABLE_H

#include "objects/memory/safenew.h"

#include <cstdint>
#include <vector>

class CharReadBuffer;
class BufferedISource;

struct PieceEntry {
    int32_t position = 0;   // first character position
    int32_t offset = 0;     // file offset of the first character
    int32_t length = 0;     // characters; 0 in the closing entry
    int32_t twoByte = 0;    // 1 when the piece holds UTF-16 units
};

class PieceTable : public SafeObject {
public:
    static constexpr int32_t kMaxPieces = 20000;
    static constexpr int32_t kMinOffset = 128;

    // Reads the table at `offset` (at most `length` bytes of records before
    // the table record) of `input`. Generation 8 pieces hold UTF-16 unless
    // bit 30 of their offset is set (then single bytes at half the offset).
    // False, and an empty table, for a record of another type, a table
    // record missing, more than kMaxPieces pieces, positions not
    // increasing, or a piece offset below 128.
    bool read(BufferedISource &input, int32_t offset, int32_t length, int32_t generation);
    void clear();

    // The piece holding character position p, or -1 (also for an empty
    // table). The search resumes at the piece found last.
    int32_t findPiece(int32_t p);

    bool isValid() const { return valid_ != 0; }
    int32_t count() const { return count_; }
    // Entry i for 0 <= i <= count(); the last one holds the end position.
    const PieceEntry &entry(int32_t i) const { return entries_[static_cast<size_t>(i)]; }
    // The sum of the piece lengths.
    int32_t textLength() const;

private:
    void logTable() const;

    std::vector<PieceEntry> entries_;
    int32_t count_ = 0;
    int32_t valid_ = 0;
    int32_t lastFound_ = 0;
};

#endif

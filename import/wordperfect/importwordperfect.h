// ImportWordPerfect: the reader of WordPerfect 5.x documents (viewer
// "WordPerfect 5.x", type 219), those that begin with the WordPerfect
// prefix and major version 0. Every byte is classified through a fixed
// table: text, a line or page control, or the first byte of a function
// that is skipped or interpreted. Extended characters go through the
// WordPerfect character map; footnotes, endnotes and comments read inline
// between brackets; graphics boxes become image links; the document summary
// (packet 1) comes before the text unless the import switch ignoreSummaries
// is set. A damaged function ends the reading with the damaged line state
// and a debug-log entry; the text read so far stays.
//
// File layout (little-endian):
//   0   4  FF 57 50 43           8   1  product type (1)
//   4   4  document text position 9  1  file type (10)
//   10  1  major version (0)      11  1  minor version (1 and above: summary
//   12  2  encryption key (0)             and graphics boxes)
//   16     the prefix index: blocks of 10-byte records; a block's first
//          record is {type, record count with it, size, next block (4)},
//          each further one {packet type (2), length (4), position (4)}.
//          Packet 1 is the summary, packet 8 the graphics box data (a
//          16-bit count, count 32-bit lengths, the data back to back).
// Text functions: 0xC0..0xCF fixed length; 0xD0..0xDF variable length
// {code, subcode, L (16-bit), data, L, subcode, code}, L counting from after
// the first L to the function's end.
//
// Every length, offset, count and link from the file is checked against
// its size: a function whose end lies past the file (damage 624), one too
// short for its trailer (L below 4, damage 628) or with a trailer that
// differs from its head (damage 648) ends the reading; a prefix block is
// followed once; box tables and box names stay inside their data.
#ifndef IMPORT_IMPORTWORDPERFECT_H
#define IMPORT_IMPORTWORDPERFECT_H

#include "import/importtext.h"
#include "import/textlink.h"
#include "objects/strings/charstack.h"
#include "objects/strings/xfilename.h"
#include "trvdll.h"

#include <cstdint>
#include <vector>

class InputBuffer;
class TextFormat;

// Remembers a source position and seeks the source back to it when it goes
// (around every look-up in the file prefix).
class FileAnchor {
public:
    explicit FileAnchor(InputBuffer *source);
    ~FileAnchor();
    FileAnchor(const FileAnchor &) = delete;
    FileAnchor &operator=(const FileAnchor &) = delete;

private:
    int32_t position_;
    InputBuffer *source_;
};

class ImportWordPerfect : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 2000;
    static constexpr int32_t kHeaderSize = 16;
    static constexpr int32_t kMaxBoxes = 1000;
    static constexpr int32_t kMaxNesting = 20;
    static constexpr int32_t kBoxData = 119;
    static constexpr int32_t kSummarySize = 2000;

    // Takes ownership of the source; reads the header and stands at the
    // document text.
    explicit ImportWordPerfect(InputBuffer *source);
    ~ImportWordPerfect() override;

    // 0 for a 5.x header (as recognizeWordPerfect5, with a document-text
    // position inside the file), then rewound; -1 otherwise.
    int checkHeader() override;
    // Fresh state (margins 10 and 80), the summary pushed back when the
    // minor version is not 0, the source at the document text.
    void rewind() override;
    // 0 when a line is ready, -1 once the document has ended or is damaged
    // (the last line comes with -1).
    int readLine() override;
    // -1 while a function is open or pushed-back text waits.
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;

    bool isDamaged() const { return damaged_ != 0; }
    int32_t boxCount() const { return boxCount_; }

private:
    // A packet of the prefix index: false when none of that type is found
    // (or it does not lie inside the file).
    bool findPacket(uint16_t type, int64_t &length, int64_t &position);
    void readBoxTables();
    void showSummary();
    void fixedFunction(uint8_t code);
    void variableFunction(uint8_t code);
    void graphicsBox();
    void noteHeader(const char *kind, uint8_t flags, uint16_t number);
    void skipFunction();
    void endFunction();
    void damage(int32_t code);
    void clearState();
    uint8_t byte();
    uint16_t u16();
    void skip(int32_t n);
    bool headerIsValid() const;

    uint8_t header_[kHeaderSize] = {};
    int32_t boxesRead_ = 0;
    int16_t boxCount_ = 0;
    std::vector<int32_t> boxOffsets_;
    std::vector<int32_t> boxLengths_;
    int32_t damaged_ = 0;
    LongStack ends_;
    CharStack notes_;
    uint8_t summaryShown_ = 0;
};

// 100 when the first 16 bytes are a WordPerfect 5.x document's header
// (signature, product type 1, file type 10, no encryption, major version
// 0), else 0.
int32_t recognizeWordPerfect5(trvInputSource *source);
// Registers the "WordPerfect 5.x" viewer (type 219): signature "\xffWPC" at
// offset 0, confidence 100, recognizeWordPerfect5.
void registerWordPerfect5Viewer();
// The registry's factory: an ImportWordPerfect over a new InputFromISource
// of the document, or null when memory runs out (or the source is null).
void *makeWordPerfect5Import(trvInputSource *source);

#endif

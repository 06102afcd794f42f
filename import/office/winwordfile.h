// WinWordFile: the text of a Word for Windows document of generation 1 or 2
// (a plain file) or 6/7 or 97 (the "WordDocument" stream of a compound
// file), as ANSI characters in character order, whatever part of the
// document they belong to. Paragraph, line and column ends become line
// feeds, a cell end a blank; a field gives its result and drops its code.
// Formatting, styles and embedded objects are not read.
//
// The header (the first 512 bytes; little-endian):
//   0x00 u16  identifier: 0xA59B generation 1, 0xA5DB 2, 0xA5DC 6, 0xA5EC 8,
//             any other 6
//   0x0A u8   bit 0 template, bit 2 complex (fast-saved)
//   0x0B u8   bit 1 the table stream is "1Table", else "0Table" (8 only)
//   0x18 i32  first text offset; 0x1C i32 text end offset
//   piece table offset / length: 0x112 i32 / i16 (1), 0x11E i32 / i16 (2),
//   0x160 i32 / i32 (6), 0x1A2 i32 / i32 (8, in the table stream)
// A document is complex when the length is above 0 and it is fast-saved or
// of generation 8.
//
// The table stream of a Word 97 document is opened through the source's
// openStream callback (a compound-document source supplies it) and released
// through the opened record's release function.
#ifndef IMPORT_WINWORDFILE_H
#define IMPORT_WINWORDFILE_H

#include "import/bufferedisource.h"
#include "import/office/piecetable.h"
#include "io/inputbuffer.h"
#include "objects/memory/safenew.h"
#include "trvdll.h"

#include <cstdint>

class XString;

class WinWordFile : public SafeObject {
public:
    static constexpr int32_t kHeaderSize = 512;
    static constexpr int32_t kCharBufferSize = 512;
    static constexpr int32_t kInputSize = 2048;
    static constexpr int32_t kMinTextOffset = 128;
    // A field's code is skipped at most this many characters deep; the rest
    // of a longer one is read as text.
    static constexpr int32_t kMaxFieldCode = 256;

    enum Status : int32_t { kBadPieceTable = 1, kTemplate = 2, kBadHeader = 4 };

    WinWordFile();
    ~WinWordFile();
    WinWordFile(const WinWordFile &) = delete;
    WinWordFile &operator=(const WinWordFile &) = delete;

    // Reads the header and the piece table of the source (a copy of the
    // record is kept; the data behind it must outlive this file) and sets
    // the status; the reading then starts at character 0.
    void open(const trvInputSource &source);
    bool isOk() const { return status_ == 0; }
    int32_t status() const { return status_; }
    int32_t generation() const { return generation_; }
    bool isComplex() const { return complex_ != 0; }
    int32_t textLength() const { return textLength_; }
    const PieceTable &pieceTable() const { return pieces_; }

    // Back to character 0.
    void rewind();
    // The next character, 0 at the end (the end flag is then set).
    int getChar();
    bool atEnd() const { return endFlag_ != 0; }
    // Up to `count` characters from character position p into `buffer`;
    // returns how many (0 or less: the text ends there).
    int32_t readText(char *buffer, int32_t p, int32_t count);
    // Appends text until s holds its capacity - 512 characters (capacity - 1
    // for a capacity of 1024 or less) or the text ends.
    void readBlockText(XString &s);

private:
    int32_t headerI32(int32_t offset) const;
    int32_t headerI16(int32_t offset) const;
    bool readTableStream(const trvInputSource &source, int32_t offset, int32_t length);
    // After a field begin: drops the code; true when a result follows.
    bool skipFieldCode();

    int32_t endFlag_ = 0;
    int32_t position_ = 0;          // next character position to read
    int32_t bufferStart_ = 0;       // position of the character buffer's first character
    CharReadBuffer charBuffer_;
    uint8_t header_[kHeaderSize] = {};
    PieceTable pieces_;
    int32_t status_ = 0;
    int32_t textLength_ = 0;
    BufferedISource input_;
    int32_t generation_ = 6;
    int32_t complex_ = 0;
    int32_t firstOffset_ = 0;
    int32_t endOffset_ = 0;
    int32_t openResults_ = 0;       // fields whose result is being read
};

#endif

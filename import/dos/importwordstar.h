// ImportWordStar: the reader of WordStar documents, both of the files that
// begin with the 5.x header and of older ones (told apart by the first four
// bytes). It turns the format's control bytes into the formatter's text,
// line and page controls, applies margins, tab stops and centring from dot
// commands, and shows footnotes and endnotes inline between brackets.
//
// Layout, as the reader takes it:
// - Text bytes: bit 7 is the format's soft flag (a soft space, a letter at
//   the end of a wrapped word); the character is the low seven bits.
// - 0x0D 0x0A: a hard line end; 0x8D 0x8A: a soft one (read as a blank);
//   0x0C or 0x8A alone: a page break; 0x09: a tab; 0x00 and 0x1A: the end.
// - 0x1B n: an escaped byte n, taken as it is; n below 32 is followed by a
//   byte that carries nothing.
// - 0x1D L(16-bit) t, then L - 1 bytes: an extended function of type t.
//   t 0 is the 5.x document header (L 0x7D, 124 bytes; the file begins
//   1D 7D 00 00). t 3 (footnote) and 4 (endnote): 5 bytes, the note's text
//   as document text, 5 bytes; the text ends L - 5 bytes after the type
//   byte. t 9 (column): 9 bytes; byte 4 0xA0 is a blank, else byte 5 is a
//   column the line moves to.
// - A line whose first byte is '.' is a dot command (5.x files only act on
//   it; in older files the line is dropped).
#ifndef IMPORT_IMPORTWORDSTAR_H
#define IMPORT_IMPORTWORDSTAR_H

#include "import/importtext.h"

#include <cstdint>

class InputBuffer;
class INameToIdMap;

// The dot commands, by id: LM 1, RM 2, RR 3, TB 4, OC 5, PA 6.
namespace WordStarCommand {
constexpr int32_t kLeftMargin = 1;
constexpr int32_t kRightMargin = 2;
constexpr int32_t kRuler = 3;
constexpr int32_t kTabs = 4;
constexpr int32_t kCentre = 5;
constexpr int32_t kPage = 6;
} // namespace WordStarCommand

// The process-wide table of the dot commands (case-insensitive), built on
// first use, thread-safely; it lives until the process ends.
const INameToIdMap &wordStarCommands();

class ImportWordStar : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 100;
    static constexpr int32_t kMaxDotLine = 255;

    // Takes ownership of the source; reads its first bytes.
    explicit ImportWordStar(InputBuffer *source);
    ~ImportWordStar() override;

    // 0 when a line is ready, -1 once the document has ended (the last line
    // comes with -1).
    int readLine() override;
    // Back to the start with a fresh formatter and no note open.
    void rewind() override;
    // Sets the old-format flag from the first four bytes and goes back to
    // the start; always 0 (every file is accepted).
    int checkHeader() override;
    // -1 inside a note or while pushed-back text waits: a position there
    // could not be resumed.
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;

    bool isOldFormat() const { return oldFormat_ != 0; }

private:
    void controlByte(uint8_t b, bool soft);
    void extendedFunction();
    void dotCommand();
    // Moves the source on by n bytes, never back, at most to its end.
    void skipSource(int64_t n);
    // Puts the note's close when the source has reached its end.
    void closeNoteAtEnd();

    int32_t noteEnd_ = 0;     // where the open note's text ends
    uint8_t noteOpen_ = 0;
    uint8_t oldFormat_ = 0;   // the file does not begin with the 5.x header
    uint8_t columnSet_ = 0;   // a column function placed the current line
};

#endif

// ImportWS2000: the reader of WordStar 2000 documents. Text bytes go to the
// formatter as they are; codes set margins and tab stops (rulers), centre
// lines, indent them to tab stops, break pages and enclose footnotes, which
// are shown inline between brackets.
//
// Layout, as the reader takes it:
// - 32..126 and 128..255: characters; 9 a tab; 10 and 13 each a new line;
//   0 the end; other bytes below 27 are shown as literals.
// - 0x7F k: a code of kind k. k '[' is a ruler: 128 data bytes (byte 64 the
//   left margin, byte 65 the right margin - 1, bytes 67, 69 ... 127 the tab
//   stops, 0 for none) and 2 more. Any other code carries a text that ends
//   with k 0x7F (or a 0 byte; at most 200 bytes are read).
// - The file begins with the code 0x7F ' ' whose text begins "WS2000" 0xFF.
// - Codes the reader acts on: 1 the end, 3 a blank, 0x13 centre the line,
//   0x14 indent to the next tab stop, 0x15 the same on both sides, 0x16
//   indent to the previous stop, 0x17 the right side to the previous stop,
//   0x1A a footnote's start or end (in turn), 0x47 and 0x48 a page break.
#ifndef IMPORT_IMPORTWS2000_H
#define IMPORT_IMPORTWS2000_H

#include "import/importtext.h"

#include <cstdint>

class InputBuffer;

class ImportWS2000 : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 100;
    static constexpr int32_t kMaxCodeText = 199;
    static constexpr int32_t kRulerSize = 128;

    // Takes ownership of the source; reads the header code.
    explicit ImportWS2000(InputBuffer *source);
    ~ImportWS2000() override;

    // 0 when a line is ready, -1 once the document has ended (the last line
    // comes with -1).
    int readLine() override;
    // Back to the start with a fresh formatter and no footnote open.
    void rewind() override;
    // 0 when the file begins with the header code (the source is then left
    // after it); -1 otherwise, the source back at the start so that nothing
    // is lost when the reader was chosen by type.
    int checkHeader() override;
    // -1 inside a footnote or while pushed-back text waits: a position
    // there could not be resumed.
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;

private:
    void code();
    void ruler();
    // The text of a code of kind k into text (kMaxCodeText + 1 bytes,
    // terminated); returns its length.
    int32_t readCodeText(int k, char *text);

    uint8_t footnoteOpen_ = 0;
};

#endif

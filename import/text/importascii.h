// ImportAscii and ImportAnsi: the importers of documents without
// word-processor structure. ImportAnsi reads ANSI (Windows-1252) text;
// ImportAscii reads DOS (code page 437) text and converts it to ANSI. Both
// feed the line formatter one byte at a time: line ends, tabs and form feeds
// as themselves, other control characters as visible literals, a NUL inside
// the document as a blank. Text that begins with a UTF-8 or UTF-16 byte-order
// mark, and (for ImportAnsi) text that is valid UTF-8 with non-ASCII
// characters, is decoded to Windows-1252 instead, a character the page lacks
// becoming its best fit or '?'. They accept every document; the viewer
// registry chooses them by explicit type or, for "Ansi", as the last resort.
#ifndef IMPORT_IMPORTASCII_H
#define IMPORT_IMPORTASCII_H

#include "import/importtext.h"
#include "import/textencoding.h"

#include <cstdint>

class InputBuffer;

class ImportAscii : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 16;

    // Which documents are decoded: none (every document read as bytes, the
    // binary filter's reading), those with a byte-order mark, or those and
    // unmarked valid UTF-8 too.
    enum class Decoding { kBytes, kMarked, kMarkedOrUtf8 };

    // Takes ownership of the source.
    explicit ImportAscii(InputBuffer *source, Decoding decoding = Decoding::kMarked);
    ~ImportAscii() override;

    // 0 when a line is ready, -1 once the document has ended (the last line
    // comes with -1).
    int readLine() override;
    // Back to the start of the source with a fresh formatter.
    void rewind() override;
    int checkHeader() override { return 0; }

    TextEncoding encoding() const { return encoding_.encoding; }

protected:
    // The next byte of the document, -1 at its end.
    virtual int nextByte();
    // True while bytes of the document remain to be read.
    virtual bool bytesRemain();
    // How a control byte (1..27 other than 9, 10, 12, 13) goes to the
    // formatter.
    virtual void putControl(uint8_t byte);
    // Whether nextByte gives the source's bytes as they are, so that a run
    // of text bytes may go to the formatter straight from the source's
    // block.
    virtual bool bytesAreText() const { return false; }

private:
    // Tells the document's encoding from its first bytes and goes to the
    // start of its text.
    void sniff(bool unmarkedUtf8);
    // The next character of a UTF-8 or UTF-16 document as Windows-1252, -1
    // at its end.
    int decodedByte();
    int rawByte();

    SniffedEncoding encoding_;
    int held_[4] = {0, 0, 0, 0};   // bytes read ahead of an ill-formed sequence, last on top
    int32_t heldCount_ = 0;
    int32_t heldUnit_ = -1;        // a UTF-16 unit read after a lone high surrogate
};

class ImportAnsi : public ImportAscii {
public:
    explicit ImportAnsi(InputBuffer *source);
    ~ImportAnsi() override;

protected:
    int nextByte() override;
    void putControl(uint8_t byte) override;
    bool bytesAreText() const override { return true; }
};

#endif

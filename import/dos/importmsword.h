// ImportMSWord: the reader of Word for DOS and Write documents. The text
// runs from byte 128 of the file to the end offset in the header; the
// formatting stored after it is not read. Bytes are translated through a
// 256-entry table (OEM to ANSI for Word for DOS, identity for Write, plus a
// few fixed replacements); fields are dropped, except the result of a text
// form field. The Works word-processor reader (importmsworks.h) shares it.
//
// Header, as the reader takes it: bytes 0-5 31 BE 00 00 00 AB (the reader
// checks bytes 2-5), offset 14 the 32-bit end of the text, offset 96 a
// 16-bit value that is 0 in Word for DOS files and not 0 in Write files.
#ifndef IMPORT_IMPORTMSWORD_H
#define IMPORT_IMPORTMSWORD_H

#include "import/importtext.h"
#include "trvdll.h"

#include <cstdint>

class InputBuffer;

class ImportMSWord : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 512;
    static constexpr int32_t kTextStart = 128;
    static constexpr int32_t kHeaderSize = 98;
    // A field is collected at most this many characters deep; without its
    // end within them it is read as text.
    static constexpr int32_t kMaxField = 256;

    // Takes ownership of the source; checks the header.
    explicit ImportMSWord(InputBuffer *source);
    ~ImportMSWord() override;

    // 0 when a line is ready, -1 once the document has ended.
    int readLine() override;
    // Checks the header again, which puts the input at the text's start.
    void rewind() override;
    // 0 and the input at the text's start, or -1 for a header that does not
    // hold (wrong bytes, an end offset outside the file or before 129).
    int checkHeader() override;
    // -1 while a form field's result waits in the pushback: a position
    // there could not be resumed.
    int getPosition(ImportPosition &position) override;

    bool isAnsi() const { return ansi_ != 0; }
    int32_t textStart() const { return textStart_; }
    int32_t textEnd() const { return textEnd_; }
    uint8_t translate(uint8_t c) const { return charTable_[c]; }

protected:
    // Identity for an ANSI file, else the OEM-to-ANSI map; then the fixed
    // replacements (blanks, line feeds, hyphens, the apostrophe).
    void buildCharTable();
    // After a field begin (19): the result of a text form field is pushed
    // back as text; any other field is dropped. A field whose end is not
    // found within kMaxField characters is read as text from after its
    // begin.
    void readField();

    int32_t ansi_ = 0;
    int32_t fileLength_ = 0;   // the source's length before the text end limits it
    int32_t textStart_ = 0;
    int32_t textEnd_ = 0;
    uint8_t charTable_[256] = {};
};

// The viewer-table factories: the importer over the source, or null.
void *makeImportMSWord(trvInputSource *source);
// 100 when the 16-bit value at offset 96 is 0 (Word for DOS), else 0;
// recognizeWrite the other way round. 0 for a source shorter than 98 bytes.
int32_t recognizeWordForDos(trvInputSource *source);
int32_t recognizeWrite(trvInputSource *source);
// Registers "Microsoft Word for DOS" (type 209) and "Microsoft Write"
// (type 215), both over the signature 31 BE 00 00 00 AB.
void registerMSWordViewers();

#endif

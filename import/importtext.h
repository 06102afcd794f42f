// ImportText: the common base of the importers that read a byte stream and
// write it into a line formatter. Each word-processor, text and viewer
// format derives from it and supplies readLine and rewind; this base owns
// the input source, a pushback stack, the formatter and the title, and
// implements positions, hit marking, word delivery and the control codes.
#ifndef IMPORT_IMPORTTEXT_H
#define IMPORT_IMPORTTEXT_H

#include "import/importbase.h"
#include "import/textformat.h"
#include "objects/strings/charstack.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class InputBuffer;

class ImportText : public ImportBase {
public:
    static constexpr int32_t kMaxWordBytes = 256;
    static constexpr int32_t kTitleLength = 80;

    // Takes ownership of the source (null for none); the pushback stack
    // holds pushbackCapacity bytes.
    ImportText(InputBuffer *source, int32_t pushbackCapacity);
    ~ImportText() override;

    int32_t progress() override;
    // Word count, source offset, line count + 1, paragraph and page, and
    // the packed paragraph format. -1 (the record still filled) while an
    // indent is set or input waits in the formatter.
    int getPosition(ImportPosition &position) override;
    // Pointer 0: rewind, then the counters. Otherwise the formatter starts
    // afresh with the stored format and counters, and the source is
    // positioned at the pointer.
    void setPosition(const ImportPosition &position) override;
    void markHits(HitCursor &hits) override;
    int32_t getLine(TextLine &line) override;
    // Closes and deletes the source.
    void close() override;
    int checkHeader() override { return 0; }
    void setCharWidths(const CharWidthTable &table) override;
    int32_t getWords(ImportWordSink &words, ImportFieldHook *fields) override;
    int32_t control(int32_t code, int32_t a, int32_t b) override;
    void getTitle(XString &title) override;

    // The next input byte: pushed-back bytes first, then the source; 0 at
    // the end of the source.
    virtual int getChar();
    void pushBack(uint8_t byte) { pushback_.push(byte); }

    TextFormat &getTextFormat() { return format_; }
    void resetFormat() { format_.reset(); }
    void copyFormat(const ImportText &other) { format_.copy(other.format_); }
    InputBuffer *source() { return source_; }

protected:
    ImportFieldHook *fieldMarker_ = nullptr;
    InputBuffer *source_;
    CharStack pushback_;
    TextFormat format_;
    XString title_;
    int32_t titleDone_ = 0;
    int32_t wordsEnded_ = 0;  // getWords met the end of the document
};

#endif

// ImportWP42: the reader of WordPerfect 4.2 documents, the format without a
// file header. Every byte is classified through a fixed table: text, a line
// or page control, or the first byte of a function that is skipped; tabs,
// extended characters, footnotes and comments are the only functions shown.
// Notes read inline, "[Footnote: " or "[Comment: " on a new line up to "]"
// and a new line.
//
// Functions, as the reader takes them:
// - fixed length: the code byte and a set number of bytes in all (0xC0 to
//   0xF6, the table in the source); 0xC3, 0xC4, 0xCC and 0xE0 are tabs;
//   0xE1 carries a DOS (code page 437) character in its first data byte.
// - variable length: the code byte, data, the code byte again (0x01, 0xD1,
//   0xD2 ...). A footnote is 0xE2, data up to a 0xFF and two bytes, the
//   note's text, 0xE2; a comment 0xF2, four bytes, the text, 0xF2.
// The viewer has no signature: it is chosen only by a file type entry.
#ifndef IMPORT_IMPORTWP42_H
#define IMPORT_IMPORTWP42_H

#include "import/importtext.h"
#include "trvdll.h"

#include <cstdint>

class InputBuffer;

class ImportWP42 : public ImportText {
public:
    static constexpr int32_t kPushbackSize = 100;

    // Takes ownership of the source.
    explicit ImportWP42(InputBuffer *source);
    ~ImportWP42() override;

    // Every file is accepted (0).
    int checkHeader() override { return 0; }
    // Back to the start: a fresh formatter, no note open, nothing pushed
    // back.
    void rewind() override;
    // 0 when a line is ready, -1 once the document has ended (the last line
    // comes with -1).
    int readLine() override;
    // -1 while a note is open or pushed-back text waits: a position there
    // could not be resumed.
    int getPosition(ImportPosition &position) override;
    void setPosition(const ImportPosition &position) override;

private:
    // The byte's class: 0 ignored, -1 variable length, below -1 fixed length
    // of -class bytes, else what goes to the formatter.
    static int32_t classOf(uint8_t b);
    void fixedFunction(uint8_t b, int32_t length);
    void variableFunction(uint8_t b);
    // Reads bytes until one equal to b has been read or the source ends.
    void skipPast(uint8_t b);
    void skip(int32_t n);
    bool exhausted();

    uint8_t note_ = 0;   // the code of the note being shown, 0 for none
};

// Registers the "WordPerfect 4.2" viewer (type 218): no signature, pattern
// or recognizer, so only a file type entry chooses it.
void registerWP42Viewer();
// The registry's factory: an ImportWP42 over a new InputFromISource of the
// document, or null when memory runs out (or the source is null).
void *makeWP42Import(trvInputSource *source);

#endif

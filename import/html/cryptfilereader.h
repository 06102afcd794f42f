// The scrambled form of HTML documents ("XHTML"): the file begins with the
// format key, 8 characters that are also its signature, and every byte
// after it is the HTML byte shifted by an amount the key gives (body byte j
// by the key character at 7 - j mod 8, modulo kXhtmlShiftModulus).
// CryptInputSource unscrambles the stored document as it is read;
// CryptFileReader, the built-in viewer of the form, runs the HTML reader
// (import/html/htmlreader.h) over it, so the document reads exactly as the plain
// one.
//
// The form hides nothing: the key is a constant of the format, written in
// every file, and anyone can unscramble it.
#ifndef IMPORT_CRYPTFILEREADER_H
#define IMPORT_CRYPTFILEREADER_H

#include "import/genericviewer.h"
#include "objects/memory/trvinputsourcereader.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdint>

class HtmlReader;

// The format key and the shift modulus, chosen once for all files.
constexpr char kXhtmlKey[] = "TRVXHTML";
constexpr int32_t kXhtmlKeyLength = 8;
constexpr int32_t kXhtmlShiftModulus = 11;

enum class ScrambleDirection { kScramble, kUnscramble };

// Shifts `length` bytes of `in` into `out` (which may be `in`): byte i, the
// body byte at `position + i`, by the key character at keyLength - 1 -
// (position + i) mod keyLength, modulo kXhtmlShiftModulus, up or down
// (8-bit arithmetic). Zero bytes are shifted like any other. Nothing is
// done for an empty key.
void shiftScramble(unsigned char *out, const unsigned char *in, int32_t length, const char *key,
                   ScrambleDirection direction, uint32_t position = 0);
// The same into a string, which is replaced (cut at its capacity).
void shiftScramble(XString &out, const char *in, int32_t length, const char *key, ScrambleDirection direction,
                   uint32_t position = 0);

// The stored document read through the key: offsets are body offsets,
// bytes come unscrambled.
class CryptInputSource : public trvInputSourceReader {
public:
    // Attaches the stored record (copied) and positions after the key.
    explicit CryptInputSource(const trvInputSource &stored);

    // The stored record with its callbacks replaced by the unscrambling
    // ones (user data: this object) and its size the body's.
    void makeRecord(trvInputSource &record);
    int32_t headerLength() const { return headerLength_; }

private:
    static int32_t seekCallback(void *user, int32_t position);
    static int32_t readCallback(void *user, void *buffer, int32_t count);

    XString key_;
    int32_t headerLength_;
    int32_t bodyPosition_ = 0;
};

class CryptFileReader : public GenericViewer {
public:
    // The unscrambling source and the HTML reader over it; ok() is false
    // when memory ran out.
    explicit CryptFileReader(const trvInputSource &stored);
    ~CryptFileReader() override;

    bool ok() const { return inner_ != nullptr; }
    // The HTML reader's record, with the stored document's size (the key
    // counted).
    void getFileInfo(trvFileInfo &info) override;
    void readTextBlock(ViewerTextBlock &block) override;
    void gotoBookMark(const ViewerBookMark &mark) override;

private:
    CryptInputSource *source_; // owned
    HtmlReader *inner_;        // owned
    trvInputSource record_;    // the unscrambled document
    uint32_t storedSize_;
};

// Registers "XHTML" (type 226, the key as signature at offset 0, flags
// 0x12, the generic viewer's functions).
void registerXhtmlViewer();
// A reader over the stored document, or null (nothing left behind) when the
// source is null or memory runs out.
trvViewerHandle makeCryptFileReader(trvInputSource *source);

#endif

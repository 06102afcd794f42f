// BinaryFilter: reads a file that is not text (a program, a format no
// importer reads) through an input buffer and delivers only its runs of
// readable text, so that the importer for filtered binary files can index
// and show them.
//
// Which bytes count as text is one process-wide table of 256 classes: 0 word
// character (a run needs these), 1 text character (punctuation and white
// space allowed inside text), 2 other. The default comes from the
// process-wide alphabet; the options may replace it with the user's list of
// text characters. The table is not guarded: it is built by the first filter
// or by the options before documents are read.
#ifndef IMPORT_BINARYFILTER_H
#define IMPORT_BINARYFILTER_H

#include "objects/strings/charstack.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class InputBuffer;
class XString;

class BinaryFilter : public SafeObject {
public:
    static constexpr uint8_t kWordChar = 0;
    static constexpr uint8_t kTextChar = 1;
    static constexpr uint8_t kOther = 2;
    static constexpr int32_t kPushbackSize = 256;
    // Shorter text-character lists restore the default table.
    static constexpr int32_t kMinTextCharacters = 10;

    // No source yet; builds the default class table when none was built in
    // this process.
    BinaryFilter();
    ~BinaryFilter();
    BinaryFilter(const BinaryFilter &) = delete;
    BinaryFilter &operator=(const BinaryFilter &) = delete;

    // The source is not owned and must outlive the filter's use of it.
    void setSource(InputBuffer *source) { source_ = source; }
    // Starts delivering as if inside a run, with nothing pending.
    void reset();
    // reset, then the source's seek (its result: 0 or -1).
    int seek(int32_t offset);
    // The source's position minus the bytes still pending in the filter.
    int32_t tell() const;
    // The next filtered character: run text as it stands, a blank for a
    // short stretch of binary bytes, one line feed for each line end (CR LF,
    // LF CR, CR, LF); 0 at the end of the source.
    char getChar();
    bool atEnd() const { return end_ != 0; }

    // ---- the process-wide class table ------------------------------------
    // A null text or one shorter than kMinTextCharacters restores the
    // default. Otherwise white space becomes class 1 and every other byte 2;
    // then each byte of the text becomes class 0 when it is 0x80 or above or
    // a letter or digit, else class 1.
    static void setTextCharacters(const char *text);
    // Replaces out with the byte values 1..255 whose class is not 2, in
    // ascending order.
    static void getTextCharacters(XString &out);
    static uint8_t classOf(uint8_t byte);

private:
    // The next byte from the pushback or the source; -1 at the end.
    int rawByte();
    // Collects bytes until minRun_ word characters have been seen and pushes
    // them back; false (end set) when the source runs out first.
    bool findRun();

    int32_t end_;          // the source is exhausted
    int32_t otherCount_;   // consecutive class-2 bytes inside the current run
    InputBuffer *source_;
    CharStack pushback_;
    int32_t inRun_;
    int32_t minRun_;       // word characters needed to start a run
    int32_t maxOther_;     // class-2 bytes that end a run
    bool lastWasBlank_;    // the character delivered last was a blank
};

#endif

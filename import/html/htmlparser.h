// HtmlParser: turns an HTML document, read byte by byte from an input
// source, into tokens: text runs with character entities decoded and line
// breaks folded, and tags with their attributes (import/html/htmltag.h). It
// builds no tree and keeps no nesting; the HTML reader decides what each
// tag means, and the engine's HTML copy writes the text back through the
// entity log.
//
// Character classes are ASCII's, never the process locale's. A document
// whose first 1024 bytes hold a UTF-8 byte-order mark, or a META charset,
// Content-Type or XML declaration naming UTF-8, is read as UTF-8: each
// well-formed sequence becomes its Windows-1252 byte (the code page's
// fallback where it has none), an ill-formed byte stays as it is, and the
// mark is skipped.
#ifndef IMPORT_HTMLPARSER_H
#define IMPORT_HTMLPARSER_H

#include "h/arrayasvector.h"
#include "import/bufferedisource.h"
#include "import/html/htmltag.h"
#include "objects/containers/stringset.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// The entities (and, in a UTF-8 document, the multi-byte sequences) decoded
// in the current text run, so that a caller can write each back in the
// form it had in the source.
class HtmlEntityLog : public SafeObject {
public:
    HtmlEntityLog();
    HtmlEntityLog(const HtmlEntityLog &other) = delete;
    HtmlEntityLog &operator=(const HtmlEntityLog &other);

    // Entry: the source text (an entity from '&' up to its ';', or a UTF-8
    // sequence's bytes), where its decoded text starts in the run, and that
    // text's length.
    void add(const char *source, int32_t start, int32_t length);
    void clear();

    int32_t count() const { return texts_.count(); }
    const char *textAt(int32_t i) const { return texts_.getString(i); }
    int32_t startAt(int32_t i) const { return starts_.at(i); }
    int32_t lengthAt(int32_t i) const { return lengths_.at(i); }

private:
    StringSet texts_;
    ArrayAsVector<int> starts_;
    ArrayAsVector<int> lengths_;
};

class HtmlParser : public SafeObject {
public:
    static constexpr int32_t kBufferSize = 2048;
    static constexpr int32_t kPendingSize = 512;
    static constexpr int32_t kMaxEntity = 39; // characters of an entity's source read

    // Over the source record (copied); entity logging off, preformatted
    // off, tag cleared. The record's callbacks are used until destruction.
    explicit HtmlParser(const trvInputSource &source);
    HtmlParser(const HtmlParser &) = delete;
    HtmlParser &operator=(const HtmlParser &) = delete;

    // 0: a text run is pending; 1-34: a tag is in tag(); -1: a tag not in
    // the map; 35: the input ended with no text pending.
    int32_t nextToken();
    bool atEnd();
    bool hasText() const { return pendingAt_ < static_cast<int32_t>(pending_.size()); }
    // Moves as much pending text as the string takes (its capacity less
    // one); the rest stays for the next call.
    void getText(XString &out);
    // Copies the log into `out` and clears the parser's own.
    void takeEntityLog(HtmlEntityLog &out);
    // Pending text emptied, input back at its start (after a byte-order
    // mark); the preformatted flag and the tag stay.
    void rewind();
    // Thousandths of the document read; 0 for an empty document.
    int32_t progress();
    void setPreformatted(bool on) { preformatted_ = on ? 1 : 0; }
    bool isPreformatted() const { return preformatted_ != 0; }
    // Writes at most 250 tokens, for diagnosis.
    void dump(std::ostream &out);

    HtmlTag &tag() { return tag_; }
    const HtmlTag &tag() const { return tag_; }
    bool isUtf8() const { return utf8_ != 0; }

    int32_t entityLogging = 0; // set to 1 to have the entity log kept

private:
    static constexpr int kEnd = -1;

    int rawByte();
    int nextUnit();
    int nextUtf16();
    void putBack(int c);
    int nextByte();
    int nextChar();
    int32_t readTag();
    void readTagWord(std::string &word, bool &ended);
    void decodeEntity(std::string &out, std::string &source);
    void detectEncoding();

    HtmlEntityLog log_;
    BufferedISource input_;
    std::string pending_;   // the text run being collected
    int32_t pendingAt_ = 0; // what getText has handed out of it
    int32_t preformatted_ = 0;
    HtmlTag tag_;
    int32_t utf8_ = 0;
    int32_t utf16_ = 0;     // 1 little-endian, 2 big-endian (told by its mark)
    int32_t bom_ = 0;       // bytes of a byte-order mark to skip
    int pushed_[8];         // bytes put back, last on top
    int32_t pushedCount_ = 0;
    std::string sequence_;  // the source bytes of the last byte nextByte decoded
};

#endif

// TextFormat: the line formatter. Every text importer writes its document
// into one: characters and control codes (import/textline.h) go in, and
// formatted lines come out, wrapped at the line width, with margins,
// indents, tab stops, justification and attributes carried as codes inside
// the line. While a line is closed the formatter cuts it into words and
// numbers them from 1 over the whole document, and it counts pages,
// paragraphs and lines; those counters are the positions by which documents
// are indexed, searched and shown.
//
// Use: startLine(), then put input until lineDone() is set (a full line, a
// new paragraph, a page break or the end of the document); what did not fit
// waits in the pending store and is read again at the next startLine(), so
// no input is ever lost and a word split by a line break is numbered once.
// endReached() tells the importer that the document ended.
//
// Width modes: proportional (default) measures each character with the
// width table of the current style; fixed counts every character 1 and
// wraps at 129 columns. Word numbers do not depend on the mode.
//
// The three character-class tables are process-wide and built from the
// alphabet (setupAlphabet); everything else belongs to one formatter.
#ifndef IMPORT_TEXTFORMAT_H
#define IMPORT_TEXTFORMAT_H

#include "import/textformatdef.h"
#include "import/textline.h"

#include <cstdint>

class Alphabet;
class ImportWordSink;
class XString;

class TextFormat : public TextFormatDef {
public:
    // Character classes.
    static constexpr uint8_t kClassLetter = 1;
    static constexpr uint8_t kClassOther = 2;
    static constexpr uint8_t kClassSpace = 3;
    static constexpr uint8_t kClassHyphen = 4;
    static constexpr int32_t kFixedLineWidth = 129;
    // Hidden text is not measured: a line holding more than this many bytes
    // of it is broken at once.
    static constexpr int32_t kHiddenBreak = 896;
    // Stored codes add no width; a line is broken like a full one when its
    // text reaches this length, so the 1024-byte buffer is never overrun
    // and highlighting still has room.
    static constexpr int32_t kFullText = 1012;

    TextFormat();
    ~TextFormat() override;
    TextFormat(const TextFormat &) = delete;
    TextFormat &operator=(const TextFormat &) = delete;

    // Rebuilds the class tables from the process-wide alphabet and its
    // hyphen mode. Called once by the first formatter, and again when the
    // alphabet or the options change.
    static void setupAlphabet();
    // The class lookups build the tables on first use.
    static uint8_t charClass(uint8_t c);
    static bool isWordMaterial(uint8_t c);
    static bool isWhiteSpace(uint8_t c);

    // Back to the start of a document: format defaults, counters from the
    // start, empty line and pending store.
    void reset();

    // ---- input -------------------------------------------------------------
    // putChar for each of the n bytes in turn while they are text (from
    // kFirstText on) and the line is not done: the bytes taken, the first
    // one left being a control byte, or the one met once the line is done.
    int32_t putText(const uint8_t *bytes, int32_t n);
    void putChar(uint8_t ch);
    // Code 4 and the byte: the byte is a character whatever its value.
    void putLiteral(uint8_t ch);
    void putControl(uint8_t code);
    // Puts characters while the line is open; the rest waits for the next
    // line.
    void putString(const char *text);
    // Ends the line, then queues an "[Image]" link to `name` on a line of
    // its own.
    void putImageLink(const char *name);
    void startLine();
    // For an importer whose input has run out: makes the line of what the
    // formatter still holds (input carried over from a broken line), else
    // the end-of-document line once; 0 when a line is ready, -1 when the
    // document has ended.
    int finishInput();
    void endLine(int32_t kind);
    void tab();
    void moveToColumn(int32_t column);
    void setTempIndent(int32_t n);
    void boldOn();
    void boldOff();
    void italicOn();
    void italicOff();
    void underlineOn();
    void underlineOff();
    void hiddenOn();
    void hiddenOff();
    void linkOn();
    void linkOff();

    // ---- format --------------------------------------------------------------
    void setLeftMargin(int32_t n) override;      // clamped to 0..60
    void setJustification(int32_t n) override;
    void indentToNextTab() override;
    void setIndent(int32_t n) override;
    // The paragraph format, the line state and the line with its words,
    // and the counters.
    virtual void copy(const TextFormat &other);

    // 1 proportional, 0 fixed (which also sets the line width to 129).
    void setWidthMode(int32_t flag);
    int32_t getWidthMode() const { return widthMode_; }
    void setCharWidths(const CharWidthTable &table) { widths_ = table; }
    CharWidthTable &charWidths() { return widths_; }
    // Preformatted text (HTML <pre> carried in RTF): while on, the line
    // width is 256 columns, so lines break only where the text says; off
    // gives back the width saved when it went on. reset() switches it off.
    void setPreformatted(bool on);
    bool isPreformatted() const { return preformatted_ != 0; }

    // ---- state ---------------------------------------------------------------
    bool lineDone() const { return lineDone_ != 0; }
    bool endReached() const { return endReached_ != 0; }
    int32_t hasPending() const { return pendingCount() > 0 ? 1 : 0; }
    int32_t pendingCount() const;
    int32_t getColumn() const { return widths_.column; }
    const char *getLineText() const { return line_.getTextPointer(); }
    TextLine &getLine() { return line_; }
    const TextLine &getLine() const { return line_; }
    // Empty: no text, no width used, or the column not beyond the indent.
    bool isLineEmpty() const;

    int32_t getPage() const { return page_; }
    int32_t getLineInPage() const { return lineInPage_; }
    int32_t getWordCount() const { return wordCount_; }
    int32_t getLineCount() const { return lineCount_; }
    int32_t getParagraphCount() const { return paragraphCount_; }
    int32_t getLineWords() const { return lineWords_; }
    // Restoring a saved position.
    void setCounters(int32_t page, int32_t lineInPage, int32_t lineCount, int32_t wordCount);

    // ---- words of the current line ------------------------------------------
    // The next word's text (at most max - 1 bytes, terminated) and its
    // number over the document; its length, or -1 when none remain.
    int32_t nextWord(char *buffer, int32_t max, int32_t &number);
    // nextWord without the copy: text points at the word inside the line
    // (its length bytes, not terminated), valid while the line stands.
    int32_t nextWordText(int32_t max, const char *&text, int32_t &number);
    // Every word of the line that nextWord has not given, to the sink at
    // once (ImportWordSink::addLineWords, cut to max - 1 bytes); the cursor
    // moves past them. Returns their number.
    int32_t takeWords(int32_t max, ImportWordSink &sink);
    // Appends word i's text; clears the string when i is outside the line.
    void getWordText(int32_t i, XString &out) const;
    // Puts code 1 around word i (the line is marked in any case); nothing
    // more when the text holds 1018 bytes or more.
    void highlightWord(int32_t i);
    // The line's display width: from the indent, a column per byte, a
    // literal pair once, a tab to the next stop.
    void measureLine();

private:
    class Pending;

    void append(uint8_t c);
    void storeCode(uint8_t c);
    void checkOverflow();
    void breakFullLine();
    int32_t chooseBreak(const uint8_t *literalLead);
    int32_t plainBreak(const uint8_t *literalLead);
    int32_t regionBreak(const uint8_t *literalLead);
    void endText(uint8_t code, int32_t state);
    void moveOutputToLineStart();
    // Scans the first `limit` bytes for words; records them when asked.
    // Returns true when the scan ends inside a word.
    // With overflowStart: the text index of the first word beyond the
    // 128 a line numbers (left alone when there is none).
    bool scanWords(int32_t limit, bool record, int32_t *overflowStart = nullptr);
    void moveTail(int32_t b, const uint8_t *lead);
    void markLiterals(uint8_t *lead) const;
    // Before the line's text gets shorter: the text bytes from the longest
    // the line has been on are still 0, so startLine need zero only those
    // before.
    void noteLength() { textPeak_ = line_.length > textPeak_ ? line_.length : textPeak_; }

    uint8_t widthMode_ = 1;
    uint8_t lineDone_ = 0;
    uint8_t endReached_ = 0;
    uint8_t splitPending_ = 0;
    uint8_t splitContinues_ = 0;
    uint8_t literalNext_ = 0;     // a code 4 came through putControl
    uint8_t inStart_ = 0;         // reopening attributes in startLine
    uint8_t preformatted_ = 0;
    int32_t savedLineWidth_ = 0;  // the width before preformatted text
    int32_t lineJustification_ = 0;
    int16_t nextWord_ = 0;
    int16_t reopenEnd_ = 0;       // text bytes put by startLine itself
    Pending *pending_;
    CharWidthTable widths_;
    int32_t page_ = 1;
    int32_t lineInPage_ = 1;
    int32_t wordCount_ = 0;
    int32_t lineCount_ = 0;
    int32_t paragraphCount_ = 0;
    int16_t lineWords_ = 0;
    int16_t textPeak_ = 0;       // see noteLength
    uint8_t literalOrTab_ = 0;   // the line may hold a code 4 or a 9
    TextLine line_;
};

#endif

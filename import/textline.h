// TextLine: one formatted line of a document as the line formatter
// (import/textformat.h) produced it: the text with its embedded control
// codes, the indent, the line's word table, where it stands (page, paragraph
// in page, line count), the number of the words before it and how it ended.
// ImportFile hands lines out; the engine turns them into plain text, RTF
// and drawn lines, and the word reader and field marker read them.
//
// Control codes inside the text (byte values below 28): 1 highlight
// toggle, 2 link toggle (the link's visible text lies between two of them,
// followed by its target as hidden text), 3 hidden-text delimiter, 4 the
// next byte is a literal character, 7/15 bold on/off, 8/17 underline on/off,
// 14/16 italic on/off, 9 a tab (only in text built by hand).
//
// The record is byte-packed (1573 bytes) so that it can be stored whole:
// its stored size is the header plus the used part of the text.
#ifndef IMPORT_TEXTLINE_H
#define IMPORT_TEXTLINE_H

#include <cstdint>

class XString;
class TextDrawBase;
class TextLineCursor;

// Control codes of formatted text.
namespace TextCode {
constexpr uint8_t kEndOfText = 0;
constexpr uint8_t kHighlight = 1;
constexpr uint8_t kLink = 2;
constexpr uint8_t kHidden = 3;
constexpr uint8_t kLiteral = 4;
constexpr uint8_t kSelectedLink = 5;   // a link marked by a cursor while drawn
constexpr uint8_t kTabByte = 6;        // drawn as a tab byte
constexpr uint8_t kBoldOn = 7;
constexpr uint8_t kUnderlineOn = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kNewParagraph = 10;
constexpr uint8_t kPageBreak = 12;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kItalicOn = 14;
constexpr uint8_t kBoldOff = 15;
constexpr uint8_t kItalicOff = 16;
constexpr uint8_t kUnderlineOff = 17;
constexpr uint8_t kDamaged = 25;
constexpr uint8_t kEndOfDocument = 26;
constexpr uint8_t kFirstText = 28;     // bytes from here on are characters
} // namespace TextCode

// How a line ended.
namespace LineEnd {
constexpr int32_t kOpen = 0;
constexpr int32_t kWrapped = 1;
constexpr int32_t kParagraph = 2;
constexpr int32_t kPageBreak = 3;
constexpr int32_t kDamaged = 4;
constexpr int32_t kEndOfDocument = 5;
} // namespace LineEnd

#pragma pack(push, 1)
class TextLine {
public:
    static constexpr int32_t kTextSize = 1024;
    static constexpr int32_t kMaxWords = 128;
    static constexpr int32_t kRecordSize = 1573;

    // Line flags.
    static constexpr uint8_t kHasHighlight = 0x01;
    static constexpr uint8_t kHasLink = 0x02;
    static constexpr uint8_t kLineAttribute = 0x04;   // draw all in the line attribute
    static constexpr uint8_t kMarkerStar = 0x08;      // marker is '*' (else a blank)
    static constexpr uint8_t kShowMarker = 0x10;

    // Attribute indexes of the drawing line (TextDrawBase::useAttribute).
    static constexpr int32_t kNormalAttribute = 1;
    static constexpr int32_t kHitAttribute = 2;
    static constexpr int32_t kLinkAttribute = 3;
    static constexpr int32_t kSelectedLinkAttribute = 4;
    static constexpr int32_t kLineAttributeIndex = 5;

    TextLine();
    ~TextLine() = default;
    TextLine(const TextLine &other);
    TextLine &operator=(const TextLine &other)
    {
        if (this != &other)
            copy(other);
        return *this;
    }

    // Empty text, counters at their starting values (page and paragraph 1).
    void clear();
    // clear() for a caller that knows every text byte from `dirty` on to be
    // 0 already: only the bytes before it are zeroed.
    void clear(int32_t dirty);
    // Everything the line holds: the header, the used text and the used
    // entries of the word tables.
    void copy(const TextLine &other);

    // 1 when word number n lies in the line: firstWord <= n < firstWord +
    // wordCount (so firstWord itself counts, as callers pass the number of
    // words before a hit).
    int32_t containsWord(int32_t n) const;
    // Bytes of word i (an entry of the word tables) as its readers take
    // them: cut to the text, to max - 1 bytes, and not below 0.
    int32_t wordBytes(int32_t i, int32_t max) const
    {
        int32_t len = wordLength[i];
        if (wordStart[i] + len > length)
            len = length - wordStart[i];
        if (len > max - 1)
            len = max - 1;
        return len < 0 ? 0 : len;
    }
    const char *getTextPointer() const { return reinterpret_cast<const char *>(text); }
    int32_t getStoredSize() const { return kRecordSize - (kTextSize - length); }

    // The plain text without control codes: one blank per indent column,
    // hidden text skipped, literals taken as characters, tabs kept, other
    // codes dropped. The string is cleared first; returns its length.
    int32_t getText(XString &out) const;
    // The same for text indexes from..to inclusive; from below 0 counts as
    // 0, to below 0 or beyond the text means the last byte.
    int32_t getText(XString &out, int32_t from, int32_t to) const;
    // RTF-style text: attribute codes become control words, '\\', '{' and
    // '}' are escaped, bytes outside 32..127 become \'hh. Appends; returns
    // the string's length.
    int32_t toRtf(XString &out) const;

    // Draws the line onto a drawing line, scrolled by firstColumn; returns
    // the target's width. The second form shows the link under the cursor
    // as selected.
    int32_t draw(TextDrawBase &target, int32_t firstColumn);
    int32_t draw(TextDrawBase &target, const TextLineCursor &cursor, int32_t firstColumn);

    // Index of the opening code 2 of the link that holds text index `index`,
    // -1 when none (or the line holds no link).
    int32_t findLinkStart(int32_t index) const;
    // The target of the link opening at linkStart (the hidden text right
    // after its closing code 2), appended to out. 0, or -1 when the form
    // does not match.
    int32_t getLinkTarget(XString &out, int32_t linkStart) const;
    // Into a caller's buffer of `size` bytes (always terminated).
    int32_t getLinkTarget(char *buffer, int32_t size, int32_t linkStart) const;

    // The process-wide display tab width (5 until the options set it); also
    // sets the formatter's tab width.
    static void setDisplayTabWidth(int16_t n);
    static int16_t displayTabWidth();

    // Index after the hidden text opening at `open` (the byte after its
    // closing code 3, or the length when it is not closed).
    int32_t skipHidden(int32_t open) const;
    // Appends the visible characters of text[from..to]: hidden text left
    // out, literals unwrapped, tabs as tabs, other control codes dropped.
    void appendVisible(XString &out, int32_t from, int32_t to) const;

    // ---- the record ------------------------------------------------------
    int16_t displayWidth;          // columns the line occupies
    int16_t length;                // bytes of text
    int16_t indent;                // leading blank columns, not in the text
    int16_t wordStart[kMaxWords];  // text index of each word
    int16_t wordLength[kMaxWords]; // bytes of each word
    uint8_t unused1[4];
    int32_t lineInPage;            // paragraph number within the page, from 1
    int32_t page;                  // from 1
    int32_t firstWord;             // words before this line
    int16_t wordCount;
    int32_t lineNumber;            // the formatter's line count when it ended
    int32_t spare;                 // cleared and copied only
    int32_t endState;              // LineEnd::...
    uint8_t flags;
    uint8_t text[kTextSize];       // NUL-terminated at length
};
#pragma pack(pop)

static_assert(sizeof(TextLine) == TextLine::kRecordSize, "TextLine record size");

// A cursor over the visible columns of a line, which can find and mark the
// link under it. The line must outlive the cursor's use of it.
class TextLineCursor {
public:
    TextLineCursor() = default;
    void copy(const TextLineCursor &other);
    // Attaches and moves to column 0.
    void attach(TextLine *line);
    void moveToColumn(int32_t n);
    // 0, or -1 at the line start (left) or at its display width (right).
    int left();
    int right();
    void toStart();
    void toEnd();
    void toNextBlank();
    // Marks the link under the cursor as selected (its opening code becomes
    // 5) and back.
    void markLink();
    void unmarkLink();
    // The target of the link under the cursor; -1 when it is on none.
    int getLinkTarget(char *buffer, int32_t size) const;

    TextLine *line() const { return line_; }
    int32_t column() const { return column_; }
    int32_t index() const { return index_; }
    int32_t linkStart() const { return linkStart_; }

private:
    // Next / previous visible text index from i, -1 when none.
    int32_t nextVisible(int32_t i) const;
    int32_t prevVisible(int32_t i) const;

    TextLine *line_ = nullptr;
    int16_t column_ = 0;
    int16_t index_ = 0;
    int16_t linkStart_ = -1;
};

#endif

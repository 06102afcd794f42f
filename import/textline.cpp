/*
 * Stores one formatted line as text bytes mixed with control codes, and turns it into plain text,
 * RTF or screen output. The readers walk the bytes from left to right, since a code changes the
 * meaning of what follows: a hidden code opens a span that is jumped over, and a literal code
 * makes the next byte ordinary text. The indent is kept as a count, outside the bytes. A cursor
 * pairs a raw byte index with a visible column on a line it points to, and can mark a link by
 * rewriting its opening code in the line itself, so each mark has to be undone by the same cursor.
 */
#include "import/textline.h"

#include "import/textformatdef.h"
#include "objects/status/textdrawbase.h"
#include "objects/strings/xstring.h"

#include <cstring>

namespace {

// Used by draw() for tab codes and held apart from the format's own tab width;
// setDisplayTabWidth() passes a value to both.
int16_t gDisplayTabWidth = 5;

bool isLinkCode(uint8_t c) { return c == TextCode::kLink || c == TextCode::kSelectedLink; }

// Limits a stored length to 0 .. kTextSize - 1, which leaves room for the terminating zero that
// copy() writes at text[n].
int32_t clampLength(int32_t n)
{
    if (n < 0)
        return 0;
    return n > TextLine::kTextSize - 1 ? TextLine::kTextSize - 1 : n;
}

} // namespace

TextLine::TextLine()
{
    // clear() keeps two flag bits and does not touch the word arrays, so everything has to be
    // zeroed once before it runs.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    clear();
}

TextLine::TextLine(const TextLine &other) : TextLine() { copy(other); }

void TextLine::clear() { clear(kTextSize); }

// Only the first dirty bytes of the text are wiped, so dirty must cover what was written if the
// rest is to be zero. Out-of-range values are clamped to the buffer.
void TextLine::clear(int32_t dirty)
{
    std::memset(text, 0, static_cast<std::size_t>(dirty < 0 ? 0 : (dirty > kTextSize ? kTextSize : dirty)));
    displayWidth = 0;
    length = 0;
    indent = 0;
    endState = LineEnd::kOpen;
    // These two bits outlive a clear; the other flags are dropped.
    flags &= 0x20 | 0x80;
    lineInPage = 1;
    page = 1;
    lineNumber = 0;
    spare = 0;
    // With no words counted, the old entries in wordStart and wordLength are dead and need no
    // wiping.
    firstWord = 0;
    wordCount = 0;
}

void TextLine::copy(const TextLine &other)
{
    if (this == &other)
        return;
    displayWidth = other.displayWidth;
    indent = other.indent;
    // Length and word count are both limited before they are stored, so the copy stays within its
    // arrays even if the source holds larger numbers.
    const int32_t n = clampLength(other.length);
    length = static_cast<int16_t>(n);
    page = other.page;
    lineInPage = other.lineInPage;
    std::memcpy(text, other.text, static_cast<std::size_t>(n));
    text[n] = 0;
    endState = other.endState;
    firstWord = other.firstWord;
    int32_t words = other.wordCount;
    if (words < 0)
        words = 0;
    if (words > kMaxWords)
        words = kMaxWords;
    wordCount = static_cast<int16_t>(words);
    lineNumber = other.lineNumber;
    spare = other.spare;
    // Bit 0x80 belongs to the target and stays; the other seven come from the source. A target of
    // 0x80 and a source of 0x21 give 0xA1.
    flags = static_cast<uint8_t>((flags & 0x80) | (other.flags & 0x7F));
    for (int32_t i = 0; i < words; ++i) {
        wordStart[i] = other.wordStart[i];
        wordLength[i] = other.wordLength[i];
    }
}

int32_t TextLine::containsWord(int32_t n) const
{
    // The range is half open: firstWord 10 with 3 words covers 10 to 12, and a line without words
    // contains none.
    return (firstWord <= n && n < firstWord + wordCount) ? 1 : 0;
}

// Returns the index just after the closing hidden code, or the end of the line when the span is
// never closed. Callers subtract 1 because their loop adds it again.
int32_t TextLine::skipHidden(int32_t open) const
{
    const int32_t n = clampLength(length);
    for (int32_t i = open + 1; i < n; ++i)
        if (text[i] == TextCode::kHidden)
            return i + 1;
    return n;
}

// Both ends of the range are byte indices and to is included. The hidden, literal and tab codes
// are tested before the general case, and remaining bytes below 27 are dropped.
void TextLine::appendVisible(XString &out, int32_t from, int32_t to) const
{
    const int32_t n = clampLength(length);
    for (int32_t i = from; i <= to && i < n; ++i) {
        const uint8_t c = text[i];
        if (c == TextCode::kHidden) {
            i = skipHidden(i) - 1;
        } else if (c == TextCode::kLiteral) {
            // The byte after a literal code is taken whatever its value, even when it lies just
            // past to; a literal code at the very end of the line yields nothing.
            if (i + 1 < n)
                out.addChar(static_cast<char>(text[++i]));
        } else if (c == TextCode::kTab) {
            out.addChar('\t');
        } else if (c >= 27) {
            out.addChar(static_cast<char>(c));
        }
    }
}

int32_t TextLine::getText(XString &out) const
{
    out.clear();
    out.appendFill(' ', indent > 0 ? indent : 0);
    appendVisible(out, 0, clampLength(length) - 1);
    return out.length();
}

int32_t TextLine::getText(XString &out, int32_t from, int32_t to) const
{
    out.clear();
    const int32_t n = clampLength(length);
    if (from < 0)
        from = 0;
    // A negative or too large to means the last byte. For an empty line it becomes -1, so neither
    // the indent loop nor the text loop adds anything.
    if (to < 0 || to >= n)
        to = n - 1;
    for (int32_t c = 0; c < indent; ++c)
        if (c >= from && c <= to)
            out.addChar(' ');
    appendVisible(out, from, to);
    return out.length();
}

// Unlike getText(), this does not clear out first, so the RTF is added to what the caller has
// collected, and the result is the length of the whole string.
int32_t TextLine::toRtf(XString &out) const
{
    out.appendFill(' ', indent > 0 ? indent : 0);
    const int32_t n = clampLength(length);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t c = text[i];
        switch (c) {
        case TextCode::kHighlight:
        case TextCode::kLink:
            // Inside this switch, continue moves on to the next byte, while break goes on to the
            // escaping below.
            continue;
        case TextCode::kHidden:
            i = skipHidden(i) - 1;
            continue;
        // The blank ends the RTF control word and is swallowed by the reader, so it adds no space
        // to the text.
        case TextCode::kBoldOn: out << "\\b "; continue;
        case TextCode::kUnderlineOn: out << "\\ul "; continue;
        case TextCode::kTab: out << "\\tab "; continue;
        case TextCode::kItalicOn: out << "\\i "; continue;
        case TextCode::kBoldOff: out << "\\b0 "; continue;
        case TextCode::kItalicOff: out << "\\i0 "; continue;
        case TextCode::kUnderlineOff: out << "\\ul0 "; continue;
        case TextCode::kLiteral:
            if (i + 1 >= n)
                continue;
            // The literal byte skips the code cases and goes straight to escaping, so a value that
            // equals a control code is still written as a character.
            c = text[++i];
            break;
        default:
            if (c < TextCode::kFirstText)
                continue;
            break;
        }
        // Backslash and braces are RTF syntax and need a backslash. Bytes outside 32 to 127 become
        // hex: 0xE9 is written as \'e9.
        if (c == '\\' || c == '{' || c == '}') {
            out.addChar('\\');
            out.addChar(static_cast<char>(c));
        } else if (c >= 32 && c <= 127) {
            out.addChar(static_cast<char>(c));
        } else {
            out.appendf("\\'%02x", static_cast<unsigned>(c));
        }
    }
    return out.length();
}

// Lines that end wrapped or at a paragraph are drawn as text; for the other end states the width
// is filled with dashes and a label, or with blanks when there is no label. The result is the
// target's width, not the amount drawn.
int32_t TextLine::draw(TextDrawBase &target, int32_t firstColumn)
{
    const bool wholeLine = (flags & kLineAttribute) != 0;
    target.reset();
    target.useAttribute(wholeLine ? kLineAttributeIndex : kNormalAttribute);
    if (flags & kShowMarker)
        target.addRepeated((flags & kMarkerStar) ? '*' : ' ', 1);
    const int32_t width = target.width();
    if (endState == LineEnd::kWrapped || endState == LineEnd::kParagraph) {
        if (firstColumn < 0)
            firstColumn = 0;
        // With indent 4, a first column of 1 leaves 3 blanks to draw. A first column of 6 draws
        // none and leaves 2 characters of text to skip.
        if (firstColumn < indent)
            target.addRepeated(' ', indent - firstColumn);
        int32_t skip = firstColumn - indent;
        if (skip < 0)
            skip = 0;
        bool hit = false;
        bool link = false;
        bool selected = false;
        // Recomputes the attribute from all three states after each toggle. A selected link wins
        // over a link and a link over a hit, so a hit inside a plain link keeps the link's
        // attribute. A line drawn in one attribute ignores them all.
        auto select = [&]() {
            if (wholeLine)
                return;
            if (selected)
                target.useAttribute(kSelectedLinkAttribute);
            else if (link)
                target.useAttribute(kLinkAttribute);
            else if (hit)
                target.useAttribute(kHitAttribute);
            else
                target.useAttribute(kNormalAttribute);
        };
        // Counts columns from the start of the line, including those scrolled off to the left, so
        // that tab positions do not shift with firstColumn.
        int32_t column = indent;
        auto put = [&](char c) {
            if (skip > 0) {
                --skip;
                return;
            }
            target.addText(&c, 1);
        };
        const int32_t n = clampLength(length);
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t c = text[i];
            switch (c) {
            case TextCode::kHighlight:
                hit = !hit;
                select();
                break;
            case TextCode::kLink:
                link = !link;
                select();
                break;
            case TextCode::kSelectedLink:
                selected = !selected;
                select();
                break;
            case TextCode::kHidden:
                i = skipHidden(i) - 1;
                break;
            case TextCode::kLiteral:
                if (i + 1 < n) {
                    put(static_cast<char>(text[++i]));
                    ++column;
                }
                break;
            case TextCode::kTabByte:
                put('\t');
                ++column;
                break;
            case TextCode::kTab: {
                const int32_t tabWidth = gDisplayTabWidth > 0 ? gDisplayTabWidth : 1;
                // With tab width 5, column 7 goes to (7 / 5 + 1) * 5 = 10, which is 3 blanks. A
                // column already on a stop moves a full width further.
                const int32_t next = (column / tabWidth + 1) * tabWidth;
                int32_t blanks = next - column;
                column = next;
                // A tab may be cut by the left edge: of 3 blanks with 1 column left to skip, 2 are
                // drawn; with 4 left to skip, none are and 1 remains.
                if (skip >= blanks) {
                    skip -= blanks;
                    break;
                }
                blanks -= skip;
                skip = 0;
                target.addRepeated(' ', blanks);
                break;
            }
            default:
                if (c >= 27) {
                    put(static_cast<char>(c));
                    ++column;
                }
                break;
            }
        }
        target.closeRun();
        target.padToWidth();
    } else {
        const char *label = nullptr;
        int32_t back = 0;
        if (endState == LineEnd::kPageBreak) {
            label = "[Page]";
            back = 3;
        } else if (endState == LineEnd::kEndOfDocument) {
            label = "[End of File]";
            back = 6;
        } else if (endState == LineEnd::kDamaged) {
            label = "[File is Damaged]";
            back = 6;
        }
        // The marker may already take up a place, so only the rest of the width is filled. The
        // label then overwrites the middle: on width 80, "[Page]" starts at 40 - 3 = 37.
        target.addRepeated(label ? '-' : ' ', width - target.textLength());
        if (label) {
            int32_t at = width / 2 - back;
            if (at < 0)
                at = 0;
            target.overwriteAt(label, at);
        }
        target.closeRun();
    }
    return width;
}

int32_t TextLine::draw(TextDrawBase &target, const TextLineCursor &cursor, int32_t firstColumn)
{
    // The link's opening code is swapped just for this draw and put back afterwards. A link
    // already marked by markLink() is left as it is, so its mark survives.
    const int32_t start = findLinkStart(cursor.index());
    const bool mark = start >= 0 && text[start] == TextCode::kLink;
    if (mark)
        text[start] = TextCode::kSelectedLink;
    const int32_t result = draw(target, firstColumn);
    if (mark)
        text[start] = TextCode::kLink;
    return result;
}

int32_t TextLine::findLinkStart(int32_t index) const
{
    // Without the flag the text is not searched, so whoever puts link codes into a line must also
    // set kHasLink.
    if ((flags & kHasLink) == 0)
        return -1;
    const int32_t n = clampLength(length);
    bool inside = false;
    int32_t start = -1;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = text[i];
        // The byte after a literal code may have the value of a link code and must not count as
        // one.
        if (c == TextCode::kLiteral) {
            ++i;
            continue;
        }
        if (!isLinkCode(c))
            continue;
        // Link codes alternate between opening and closing. With codes at 3 and 8, an index from 4
        // to 8 returns 3, while 3 itself lies before the link and returns -1. A link that is never
        // closed is not found.
        if (i >= index)
            return inside ? start : -1;
        inside = !inside;
        if (inside)
            start = i;
    }
    return -1;
}

// Expects an opening link code, the label, a closing link code and then, directly after it, the
// target between two hidden codes. If a part is missing, the result is -1 and out is unchanged;
// otherwise the target is appended and 0 returned.
int32_t TextLine::getLinkTarget(XString &out, int32_t linkStart) const
{
    const int32_t n = clampLength(length);
    if (linkStart < 0 || linkStart >= n || !isLinkCode(text[linkStart]))
        return -1;
    int32_t i = linkStart + 1;
    while (i < n && !isLinkCode(text[i])) {
        if (text[i] == TextCode::kLiteral)
            ++i;
        ++i;
    }
    if (i + 1 >= n || text[i + 1] != TextCode::kHidden)
        return -1;
    // With the link at 0 and a label of 3 bytes, the closing code is at 4, the hidden code at 5
    // and the target starts at 6.
    const int32_t from = i + 2;
    int32_t end = from;
    while (end < n && text[end] != TextCode::kHidden)
        ++end;
    if (end >= n)
        return -1;
    out.append(text + from, end - from);
    return 0;
}

int32_t TextLine::getLinkTarget(char *buffer, int32_t size, int32_t linkStart) const
{
    if (buffer == nullptr || size < 1)
        return -1;
    XString target(kTextSize + 1);
    const int32_t result = getLinkTarget(target, linkStart);
    target.copyTo(buffer, size);
    // A failed lookup leaves an empty string in the buffer, so callers do not see old content.
    if (result != 0)
        buffer[0] = '\0';
    return result;
}

void TextLine::setDisplayTabWidth(int16_t n)
{
    if (n < 1)
        n = 1;
    gDisplayTabWidth = n;
    // The format setting has its own limits: a width of 1 is kept for display but becomes 4 there.
    TextFormatDef::setTabWidthSetting(n);
}

int16_t TextLine::displayTabWidth() { return gDisplayTabWidth; }

// ---------------------------------------------------------------- cursor ---

void TextLineCursor::copy(const TextLineCursor &other)
{
    line_ = other.line_;
    column_ = other.column_;
    index_ = other.index_;
}

// Finds the first visible byte at or after from, or -1. The scan starts at 0 because only the
// codes before a byte tell whether it is hidden or literal.
int32_t TextLineCursor::nextVisible(int32_t from) const
{
    if (line_ == nullptr)
        return -1;
    const int32_t n = clampLength(line_->length);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = line_->text[i];
        if (c == TextCode::kHidden) {
            i = line_->skipHidden(i) - 1;
            continue;
        }
        if (c == TextCode::kLiteral) {
            // The index returned is that of the literal byte itself, not of the code before it.
            if (i + 1 < n && i + 1 >= from)
                return i + 1;
            ++i;
            continue;
        }
        if (c >= TextCode::kFirstText && i >= from)
            return i;
    }
    return -1;
}

// Walks forward and remembers the last hit, since the codes cannot be read backwards. Each step
// scans the line again from its start.
int32_t TextLineCursor::prevVisible(int32_t before) const
{
    int32_t last = -1;
    for (int32_t i = nextVisible(0); i >= 0 && i < before; i = nextVisible(i + 1))
        last = i;
    return last;
}

// A mark in the previous line is forgotten here, not removed, so unmarkLink() has to run before
// the cursor moves to another line.
void TextLineCursor::attach(TextLine *line)
{
    line_ = line;
    linkStart_ = -1;
    moveToColumn(0);
}

// The first visible character sits at column indent, so with indent 4 column 6 is the third one. A
// smaller n stops at the first character and a larger one at the last. A line without visible text
// gives index 0.
void TextLineCursor::moveToColumn(int32_t n)
{
    if (line_ == nullptr)
        return;
    int32_t column = line_->indent;
    int32_t index = nextVisible(0);
    if (index < 0) {
        index_ = 0;
        column_ = static_cast<int16_t>(column);
        return;
    }
    while (column < n) {
        const int32_t next = nextVisible(index + 1);
        if (next < 0)
            break;
        index = next;
        ++column;
    }
    index_ = static_cast<int16_t>(index);
    column_ = static_cast<int16_t>(column);
}

// Index and column move together: the index may jump over several code bytes while the column
// grows by one. On failure both keep their values.
int TextLineCursor::right()
{
    if (line_ == nullptr || column_ >= line_->displayWidth)
        return -1;
    const int32_t next = nextVisible(index_ + 1);
    if (next < 0)
        return -1;
    index_ = static_cast<int16_t>(next);
    ++column_;
    return 0;
}

int TextLineCursor::left()
{
    if (line_ == nullptr || column_ <= line_->indent)
        return -1;
    const int32_t prev = prevVisible(index_);
    if (prev < 0)
        return -1;
    index_ = static_cast<int16_t>(prev);
    --column_;
    return 0;
}

void TextLineCursor::toStart()
{
    while (left() == 0) {
    }
}

void TextLineCursor::toEnd()
{
    while (line_ != nullptr && column_ < line_->displayWidth && right() == 0) {
    }
}

void TextLineCursor::toNextBlank()
{
    // The cursor steps before it looks, so one that stands on a blank goes on to the next. Without
    // a further blank it ends where right() stops.
    while (right() == 0)
        if (line_->text[index_] == ' ')
            break;
}

void TextLineCursor::markLink()
{
    if (line_ == nullptr)
        return;
    // The old mark has to go before linkStart_ is overwritten, or its position would be lost and
    // the code would stay changed.
    unmarkLink();
    linkStart_ = static_cast<int16_t>(line_->findLinkStart(index_));
    if (linkStart_ >= 0)
        line_->text[linkStart_] = TextCode::kSelectedLink;
}

void TextLineCursor::unmarkLink()
{
    // The byte is checked first, so text that has changed since the marking is not overwritten
    // with a link code.
    if (line_ != nullptr && linkStart_ >= 0 && line_->text[linkStart_] == TextCode::kSelectedLink)
        line_->text[linkStart_] = TextCode::kLink;
    linkStart_ = -1;
}

int TextLineCursor::getLinkTarget(char *buffer, int32_t size) const
{
    if (line_ == nullptr)
        return -1;
    // Without a line or a link under the cursor the buffer is not touched, so callers must check
    // for -1 before reading it.
    const int32_t start = line_->findLinkStart(index_);
    if (start < 0)
        return -1;
    return line_->getLinkTarget(buffer, size, start);
}

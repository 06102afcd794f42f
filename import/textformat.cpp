/*
 * Builds text lines from a stream of characters and control codes, and numbers their words. Input
 * enters through putChar, putText and putControl and is appended to line_ while its width and
 * column are counted; a code, or a full line by way of breakFullLine, leads to endLine, which
 * scans the words and stamps the counters. From then on new input waits in pending_, until
 * startLine reopens the active styles and replays it. The words of a finished line must be read,
 * with nextWord or takeWords, before that startLine.
 */
#include "import/textformat.h"

#include "import/importwords.h"
#include "objects/text/alphabet.h"
#include "objects/messages/debuglog.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/messages/messagetexts.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"

#include <cstring>
#include <mutex>

namespace {

// Lookup tables indexed by byte value and shared by all TextFormat objects. They hold what the
// alphabet said when buildClasses last ran; a later change of the alphabet or of its hyphen mode
// has no effect until it runs again.
uint8_t gClass[256];
uint8_t gWordMaterial[256];
uint8_t gWhiteSpace[256];
// The word scan's view of the same classes, one lookup a byte.
constexpr uint8_t kScanStart = 1;      // a letter, not a code: starts a word
constexpr uint8_t kScanMaterial = 2;   // word material
constexpr uint8_t kScanHyphen = 4;     // of the hyphen class
constexpr uint8_t kScanCode = 8;       // the hidden-text or the literal code
constexpr uint8_t kScanEnd = 16;       // 0
uint8_t gScan[256];
std::once_flag gClassesBuilt;

void buildClasses()
{
    const Alphabet &alphabet = Alphabet::global();
    const uint16_t hyphenMode = Alphabet::getHyphenMode();
    for (int32_t c = 0; c < 256; ++c) {
        const uint16_t type = alphabet.type(static_cast<char>(c));
        uint8_t cls = TextFormat::kClassOther;
        if (type & Alphabet::kLetter) {
            cls = TextFormat::kClassLetter;
        } else if (type == Alphabet::kSpace) {
            cls = TextFormat::kClassSpace;
        } else if (type == Alphabet::kHyphen) {
            // The mode decides what the hyphen does in "well-known". In the letter or the other
            // class it is word material and the whole is one word; as a space it parts two words;
            // in the hyphen class it parts them too, but scanWords counts it to the first.
            switch (hyphenMode) {
            case Alphabet::kHyphenDrop: cls = TextFormat::kClassOther; break;
            case Alphabet::kHyphenKeep: cls = TextFormat::kClassHyphen; break;
            case Alphabet::kHyphenSpace: cls = TextFormat::kClassSpace; break;
            case Alphabet::kHyphenLetter: cls = TextFormat::kClassLetter; break;
            default: cls = TextFormat::kClassSpace; break;
            }
        }
        gClass[c] = cls;
        // Bytes up to 13, and 25 and 26, end a word even if the alphabet calls them letters.
        // Higher codes in the letter or other class may stand inside a word without splitting it.
        gWordMaterial[c] = ((cls == TextFormat::kClassLetter || cls == TextFormat::kClassOther) && c > 13 &&
                            c != 25 && c != 26)
                               ? 1
                               : 0;
        gWhiteSpace[c] = (c == ' ' || (c >= 9 && c <= 13)) ? 1 : 0;
        const bool code = c == TextCode::kHidden || c == TextCode::kLiteral;
        gScan[c] = static_cast<uint8_t>((code ? kScanCode : 0) | (c == 0 ? kScanEnd : 0) |
                                        (cls == TextFormat::kClassLetter && !code ? kScanStart : 0) |
                                        (gWordMaterial[c] ? kScanMaterial : 0) |
                                        (cls == TextFormat::kClassHyphen ? kScanHyphen : 0));
    }
}

// The number of bytes from the start before the first one below the text
// range (a control byte), at most n: eight at a time where no byte of the
// eight is one.
int32_t textRun(const uint8_t *bytes, int32_t n)
{
    // Each byte has kFirstText taken from it; a high bit that was clear before and is set now
    // shows a byte below kFirstText. With a kFirstText of 32, 0x0D becomes 0xED and is caught,
    // 0x41 becomes 0x21 and passes, and 0xE9 becomes 0xC9 but passes because its own high bit was
    // set.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, bytes + i, sizeof v);
        // Some byte is below kFirstText (which is at most 128): exact.
        if (((v - kOnes * TextCode::kFirstText) & ~v & kHighs) != 0)
            break;
    }
    while (i < n && bytes[i] >= TextCode::kFirstText)
        ++i;
    return i;
}

} // namespace

// The input carried over to the next line. Bytes taken from the end of a
// broken line go to the front (they are read first, in order); input that
// arrives after the line ended goes to the back. The store grows as needed,
// so nothing is ever dropped; it starts with room for two line buffers.
class TextFormat::Pending : public SafeObject {
public:
    static constexpr int32_t kInitial = 2 * TextLine::kTextSize;
    // A guard against runaway input only: a single string of this size put
    // in one call is not a document.
    static constexpr int32_t kLimit = 64 * 1024 * 1024;

    Pending() = default;
    ~Pending() { engineFree(bytes_); }
    Pending(const Pending &) = delete;
    Pending &operator=(const Pending &) = delete;

    int32_t count() const { return count_; }
    void clear() { count_ = 0; }

    // Stored reversed: the front is at the end of the array.
    void pushFront(const uint8_t *bytes, int32_t n)
    {
        if (n <= 0 || !reserve(count_ + n))
            return;
        // Written last byte first: with x y waiting, stored as y x, pushing a b gives y x b a, and
        // popFront reads a, b, x, y.
        for (int32_t i = n - 1; i >= 0; --i)
            bytes_[count_++] = bytes[i];
    }
    void pushFront(uint8_t b) { pushFront(&b, 1); }
    void pushBack(uint8_t b)
    {
        if (!reserve(count_ + 1))
            return;
        // The back of the queue is index 0, so adding there moves the whole store; a run of bytes
        // is better pushed in one call, which moves it once.
        std::memmove(bytes_ + 1, bytes_, static_cast<std::size_t>(count_));
        bytes_[0] = b;
        ++count_;
    }
    void pushBack(const uint8_t *bytes, int32_t n)
    {
        if (n <= 0 || !reserve(count_ + n))
            return;
        std::memmove(bytes_ + n, bytes_, static_cast<std::size_t>(count_));
        for (int32_t i = 0; i < n; ++i)
            bytes_[n - 1 - i] = bytes[i];
        count_ += n;
    }
    uint8_t popFront() { return count_ > 0 ? bytes_[--count_] : 0; }

private:
    bool reserve(int32_t n)
    {
        if (n <= capacity_)
            return true;
        if (n > kLimit) {
            debugLog("TextFormat -- pending input beyond its limit dropped");
            return false;
        }
        int32_t size = capacity_ > 0 ? capacity_ : kInitial;
        while (size < n)
            size = size > kLimit / 2 ? kLimit : size * 2;
        // The old block is freed only once the new one is there, so a failed allocation loses
        // nothing that was already waiting.
        auto *grown = static_cast<uint8_t *>(engineAlloc(static_cast<std::size_t>(size), "import/TEXTFORMAT", __LINE__));
        if (grown == nullptr)
            return false;
        if (count_ > 0)
            std::memcpy(grown, bytes_, static_cast<std::size_t>(count_));
        engineFree(bytes_);
        bytes_ = grown;
        capacity_ = size;
        return true;
    }

    uint8_t *bytes_ = nullptr;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
};

// ------------------------------------------------------------ classes ---

void TextFormat::setupAlphabet()
{
    logEvent("TextFormat::setupAlphabet...");
    buildClasses();
    logEvent("TextFormat::setupAlphabet...Done");
}

namespace {
void ensureClasses()
{
    // Runs setupAlphabet once for the process. A direct call of setupAlphabet does not set the
    // flag, so if it comes first, the first use after it builds the tables again.
    std::call_once(gClassesBuilt, [] { TextFormat::setupAlphabet(); });
}
} // namespace

uint8_t TextFormat::charClass(uint8_t c)
{
    ensureClasses();
    return gClass[c];
}

bool TextFormat::isWordMaterial(uint8_t c)
{
    ensureClasses();
    return gWordMaterial[c] != 0;
}

bool TextFormat::isWhiteSpace(uint8_t c)
{
    ensureClasses();
    return gWhiteSpace[c] != 0;
}

// --------------------------------------------------------- life cycle ---

TextFormat::TextFormat() : pending_(new Pending)
{
    ensureClasses();
    reset();
}

TextFormat::~TextFormat() { delete pending_; }

void TextFormat::reset()
{
    // Done first: leaving preformatted mode puts the saved line width back, and the base class is
    // reset after that.
    setPreformatted(false);
    TextFormatDef::reset();
    page_ = 1;
    lineInPage_ = 1;
    lineCount_ = 0;
    wordCount_ = 0;
    lineWords_ = 0;
    splitPending_ = 0;
    splitContinues_ = 0;
    lineDone_ = 0;
    endReached_ = 0;
    literalNext_ = 0;
    line_.clear();
    textPeak_ = 0;
    literalOrTab_ = 0;
    nextWord_ = 0;
    reopenEnd_ = 0;
    pending_->clear();
}

int32_t TextFormat::pendingCount() const { return pending_->count(); }

void TextFormat::setCounters(int32_t page, int32_t lineInPage, int32_t lineCount, int32_t wordCount)
{
    page_ = page;
    lineInPage_ = lineInPage;
    lineCount_ = lineCount;
    wordCount_ = wordCount;
}

void TextFormat::copy(const TextFormat &other)
{
    if (this == &other)
        return;
    copyFrom(other);
    lineDone_ = other.lineDone_;
    endReached_ = other.endReached_;
    noteLength();
    line_.copy(other.line_);
    // The copied text has not been searched for literals and tabs, so the flag is set to make
    // measureLine take the path that is right with or without them.
    literalOrTab_ = 1;
    lineWords_ = other.lineWords_;
    wordCount_ = other.wordCount_;
    lineCount_ = other.lineCount_;
    lineInPage_ = other.lineInPage_;
    page_ = other.page_;
    nextWord_ = other.nextWord_;
}

void TextFormat::setWidthMode(int32_t flag)
{
    widthMode_ = flag ? 1 : 0;
    if (!flag)
        widths_.setLineWidth(kFixedLineWidth);
}

void TextFormat::setPreformatted(bool on)
{
    // Asking for the current mode changes nothing. Without this, a second switch to on would save
    // the 256-column width over the real one.
    if (on == (preformatted_ != 0))
        return;
    preformatted_ = on ? 1 : 0;
    if (on) {
        savedLineWidth_ = widths_.getLineWidth();
        widths_.setLineWidth(256 * widths_.columnWidth);
    } else {
        widths_.setLineWidth(savedLineWidth_);
    }
}

bool TextFormat::isLineEmpty() const
{
    // The column test makes a line empty even when it holds bytes, as long as these are codes or
    // hidden text that did not move the column past the indent.
    return line_.length == 0 || widths_.usedWidth == 0 || widths_.column <= line_.indent;
}

// -------------------------------------------------------------- input ---

void TextFormat::append(uint8_t c)
{
    if (line_.length >= TextLine::kTextSize - 1)
        return; // cannot happen: lines break at kFullText
    line_.text[line_.length] = c;
    line_.length = static_cast<int16_t>(line_.length + 1);
    line_.text[line_.length] = 0;
    if (c == TextCode::kLiteral || c == TextCode::kTab)
        literalOrTab_ = 1;
}

void TextFormat::storeCode(uint8_t c)
{
    if (lineDone_) {
        pending_->pushBack(c);
        return;
    }
    append(c);
    // Codes take room in the buffer but no width, so only the length is tested. While startLine
    // reopens styles no break may come, since reopenEnd_ is not yet known.
    if (!inStart_ && line_.length >= kFullText)
        breakFullLine();
}

void TextFormat::checkOverflow()
{
    if (lineDone_ || inStart_)
        return;
    // The character that reaches the width is already in the line: at a width of 80 in fixed
    // columns the 80th triggers the break, and breakFullLine then decides what moves on. An indent
    // that alone reaches the width does not break an empty line.
    if (line_.length >= kFullText || (widths_.usedWidth >= widths_.lineWidth && !isLineEmpty()))
        breakFullLine();
}

void TextFormat::putChar(uint8_t ch)
{
    // Tested before anything else, because after the literal code a byte that looks like a control
    // code is a character.
    if (literalNext_) {
        literalNext_ = 0;
        putLiteral(ch);
        return;
    }
    if (ch < TextCode::kFirstText) {
        putControl(ch);
        return;
    }
    if (lineDone_) {
        pending_->pushBack(ch);
        return;
    }
    append(ch);
    // Hidden text has no width, so it could fill the buffer without ever reaching the line width;
    // it breaks by length instead, past kHiddenBreak.
    if ((style & kHiddenStyle) == 0) {
        widths_.usedWidth += widthMode_ ? widths_.current[ch] : 1;
        widths_.column += 1;
    } else if (line_.length > kHiddenBreak) {
        breakFullLine();
        return;
    }
    checkOverflow();
}

int32_t TextFormat::putText(const uint8_t *bytes, int32_t n)
{
    int32_t i = 0;
    // The loop stops at the first control byte or when the line is done. The result tells the
    // caller how many bytes were taken; the rest must be given again.
    while (i < n && lineDone_ == 0 && bytes[i] >= TextCode::kFirstText) {
        if (literalNext_ != 0 || (style & kHiddenStyle) != 0 || inStart_ != 0 || line_.length >= kFullText) {
            putChar(bytes[i++]);
            continue;
        }
        // putChar's steps for visible characters (append, widths,
        // checkOverflow) over the whole run at once: the line is not empty
        // once a byte is in, so it overflows by its length, or by its width
        // once that is reached, is not 0 and the column passes the indent.
        const int32_t length = line_.length;
        const int32_t run = textRun(bytes + i, n - i);
        // Bytes until the line is full by its length alone.
        int32_t limit = kFullText - length;
        int32_t take = run < limit ? run : limit;
        bool full = take == limit;
        int32_t used = widths_.usedWidth;
        int32_t column = widths_.column;
        const int32_t lineWidth = widths_.lineWidth;
        // The column passes the indent from the byte `first` on (counted
        // from 1).
        const int64_t pastIndent = static_cast<int64_t>(line_.indent) - column + 1;
        // With the indent at 8 and the column at 5, bytes 1 to 3 only reach column 8 and leave the
        // line empty, so first is 4. A value beyond take means that the width cannot end the line
        // in this run.
        const int32_t first = pastIndent > 1 ? (pastIndent > take ? take + 1 : static_cast<int32_t>(pastIndent)) : 1;
        if (widthMode_ == 0) {
            // Each byte counts 1: the first k with used + k reaching the
            // width (and not 0) from `first` on.
            int64_t k = static_cast<int64_t>(lineWidth) - used;
            // With a width of 80 and 70 used, k is 10: if the run is that long, ten bytes go in,
            // used becomes 80 and the line is full.
            if (k < first)
                k = first;
            if (used + k == 0)
                ++k;
            if (k <= take) {
                take = static_cast<int32_t>(k);
                full = true;
            }
            used += take;
        } else {
            const int32_t *widths = widths_.current;
            const uint8_t *in = bytes + i;
            int32_t k = 0;
            // These bytes leave the line empty, so their widths are added without a test.
            for (; k < first - 1; ++k)
                used += widths[in[k]];
            for (; k < take; ++k) {
                used += widths[in[k]];
                if (used >= lineWidth && used != 0) {
                    take = k + 1;
                    full = true;
                    break;
                }
            }
        }
        column += take;
        std::memcpy(line_.text + length, bytes + i, static_cast<std::size_t>(take));
        i += take;
        line_.length = static_cast<int16_t>(length + take);
        line_.text[line_.length] = 0;
        widths_.usedWidth = used;
        widths_.column = column;
        // breakFullLine reads line_ and widths_, so both are written back before it; it finishes
        // the line, which ends the loop.
        if (full)
            breakFullLine();
    }
    return i;
}

void TextFormat::putLiteral(uint8_t ch)
{
    literalNext_ = 0;
    if (lineDone_) {
        const uint8_t pair[2] = {TextCode::kLiteral, ch};
        pending_->pushBack(pair, 2);
        return;
    }
    append(TextCode::kLiteral);
    append(ch);
    if ((style & kHiddenStyle) == 0) {
        widths_.usedWidth += widths_.current[ch];
        widths_.column += 1;
    } else if (line_.length > kHiddenBreak) {
        breakFullLine();
        return;
    }
    checkOverflow();
}

void TextFormat::endText(uint8_t code, int32_t state)
{
    if (isLineEmpty()) {
        endLine(state);
        return;
    }
    // The text gets a line of its own, ended as a paragraph. The code then goes to the front of
    // the waiting input, so the next startLine meets it on an empty line and ends that one with
    // state.
    endLine(LineEnd::kParagraph);
    pending_->pushFront(code);
}

void TextFormat::putControl(uint8_t code)
{
    if (literalNext_) {
        literalNext_ = 0;
        putLiteral(code);
        return;
    }
    if (lineDone_) {
        pending_->pushBack(code);
        return;
    }
    switch (code) {
    case TextCode::kEndOfText:
    case TextCode::kEndOfDocument:
        endText(code, LineEnd::kEndOfDocument);
        return;
    case TextCode::kPageBreak:
        endText(code, LineEnd::kPageBreak);
        return;
    case TextCode::kDamaged:
        endText(code, LineEnd::kDamaged);
        return;
    case TextCode::kNewParagraph:
        endLine(LineEnd::kParagraph);
        return;
    case TextCode::kHighlight:
        line_.flags |= TextLine::kHasHighlight;
        storeCode(code);
        break;
    case TextCode::kLink:
        // One code both opens and closes a link, so the style bit decides which is meant; hidden
        // text works the same way.
        if (style & kLinkStyle)
            linkOff();
        else
            linkOn();
        break;
    case TextCode::kHidden:
        if (style & kHiddenStyle)
            hiddenOff();
        else
            hiddenOn();
        break;
    case TextCode::kLiteral:
        literalNext_ = 1;
        return;
    case TextCode::kBoldOn: boldOn(); break;
    case TextCode::kBoldOff: boldOff(); break;
    case TextCode::kUnderlineOn: underlineOn(); break;
    case TextCode::kUnderlineOff: underlineOff(); break;
    case TextCode::kItalicOn: italicOn(); break;
    case TextCode::kItalicOff: italicOff(); break;
    case TextCode::kTab: tab(); break;
    case TextCode::kCarriageReturn: putChar(' '); return;
    default:
        return; // 5, 6, 11, 18 to 24, 27: ignored
    }
    checkOverflow();
}

void TextFormat::boldOn()
{
    // The style at the end of a line is what startLine reopens on the next. Setting it now would
    // also make bold the text that waits ahead of this code, so only the code is queued; the other
    // switches do the same.
    if (lineDone_) {
        pending_->pushBack(TextCode::kBoldOn);
        return;
    }
    // Set before storeCode, which may break the line: moveTail then undoes the switch if the code
    // itself moves to the next line.
    style |= kBold;
    widths_.setBold(true);
    storeCode(TextCode::kBoldOn);
}

void TextFormat::boldOff()
{
    if (lineDone_) {
        pending_->pushBack(TextCode::kBoldOff);
        return;
    }
    style &= static_cast<uint8_t>(~kBold);
    widths_.setBold(false);
    storeCode(TextCode::kBoldOff);
}

void TextFormat::italicOn()
{
    if (lineDone_) {
        pending_->pushBack(TextCode::kItalicOn);
        return;
    }
    style |= kItalic;
    widths_.setItalic(true);
    storeCode(TextCode::kItalicOn);
}

void TextFormat::italicOff()
{
    if (lineDone_) {
        pending_->pushBack(TextCode::kItalicOff);
        return;
    }
    style &= static_cast<uint8_t>(~kItalic);
    widths_.setItalic(false);
    storeCode(TextCode::kItalicOff);
}

void TextFormat::underlineOn()
{
    if (lineDone_) {
        pending_->pushBack(TextCode::kUnderlineOn);
        return;
    }
    style |= kUnderline;
    storeCode(TextCode::kUnderlineOn);
}

void TextFormat::underlineOff()
{
    if (lineDone_) {
        pending_->pushBack(TextCode::kUnderlineOff);
        return;
    }
    style &= static_cast<uint8_t>(~kUnderline);
    storeCode(TextCode::kUnderlineOff);
}

void TextFormat::hiddenOn()
{
    // The code is a toggle, so a second one would close the region; a repeated call stores
    // nothing.
    if (style & kHiddenStyle)
        return;
    if (lineDone_) {
        pending_->pushBack(TextCode::kHidden);
        return;
    }
    style |= kHiddenStyle;
    storeCode(TextCode::kHidden);
}

void TextFormat::hiddenOff()
{
    if ((style & kHiddenStyle) == 0)
        return;
    if (lineDone_) {
        pending_->pushBack(TextCode::kHidden);
        return;
    }
    style &= static_cast<uint8_t>(~kHiddenStyle);
    storeCode(TextCode::kHidden);
}

void TextFormat::linkOn()
{
    if (style & kLinkStyle)
        return;
    if (lineDone_) {
        pending_->pushBack(TextCode::kLink);
        return;
    }
    style |= kLinkStyle;
    line_.flags |= TextLine::kHasLink;
    storeCode(TextCode::kLink);
}

void TextFormat::linkOff()
{
    if ((style & kLinkStyle) == 0)
        return;
    if (lineDone_) {
        pending_->pushBack(TextCode::kLink);
        return;
    }
    style &= static_cast<uint8_t>(~kLinkStyle);
    storeCode(TextCode::kLink);
}

void TextFormat::putString(const char *text)
{
    if (text == nullptr)
        return;
    const auto *p = reinterpret_cast<const uint8_t *>(text);
    while (*p != 0 && !lineDone_)
        putChar(*p++);
    const int32_t rest = static_cast<int32_t>(std::strlen(reinterpret_cast<const char *>(p)));
    if (rest > 0)
        pending_->pushBack(p, rest);
}

void TextFormat::putImageLink(const char *name)
{
    // With the line finished first, the whole sequence goes to the queue, behind anything already
    // waiting, and is laid out from there: the label as a link, then the name as hidden text, then
    // the end of the paragraph.
    if (!lineDone_)
        putControl(TextCode::kNewParagraph);
    const char *label = findMessageText(msgImageLabel);
    XString sequence(TextLine::kTextSize + 1);
    sequence << static_cast<char>(TextCode::kLink) << (label ? label : "[Image]")
             << static_cast<char>(TextCode::kLink) << static_cast<char>(TextCode::kHidden) << name
             << static_cast<char>(TextCode::kHidden) << static_cast<char>(TextCode::kNewParagraph);
    pending_->pushBack(reinterpret_cast<const uint8_t *>(sequence.c_str()), sequence.length());
}

void TextFormat::tab() { moveToColumn(nextTab(widths_.column)); }

void TextFormat::moveToColumn(int32_t n)
{
    if (n < 0 || n <= widths_.column)
        return;
    if (isLineEmpty()) {
        // An empty line gets no spaces: the position becomes its indent, and its width is counted
        // in columns.
        widths_.column = n;
        widths_.usedWidth = n * widths_.columnWidth;
        line_.indent = static_cast<int16_t>(n > 32767 ? 32767 : n);
        checkOverflow();
        return;
    }
    // Without the test of lineDone_ the loop would not end, since spaces put after a break go to
    // the queue and leave the column where it is.
    while (widths_.column < n && !lineDone_)
        putChar(' ');
}

void TextFormat::setTempIndent(int32_t n)
{
    const int32_t before = getLineStart();
    tempIndent = static_cast<int16_t>(n < -32768 ? -32768 : (n > 32767 ? 32767 : n));
    recomputeLineWidth();
    // The line in progress is shifted by the change alone: with the start going from 4 to 10, diff
    // is 6, and the indent and the column of a line with text grow by 6.
    const int32_t diff = getLineStart() - before;
    int32_t newIndent = line_.indent + diff;
    newIndent = newIndent < 0 ? 0 : (newIndent > 100 ? 100 : newIndent);
    if (isLineEmpty()) {
        line_.indent = static_cast<int16_t>(newIndent);
        widths_.column = newIndent;
        widths_.usedWidth = newIndent * widths_.columnWidth;
    } else {
        line_.indent = static_cast<int16_t>(newIndent);
        widths_.column += diff;
        widths_.usedWidth += diff * widths_.columnWidth;
        if (widths_.column < 0)
            widths_.column = 0;
        if (widths_.usedWidth < 0)
            widths_.usedWidth = 0;
    }
}

void TextFormat::moveOutputToLineStart()
{
    const int32_t start = getLineStart();
    if (isLineEmpty()) {
        line_.indent = static_cast<int16_t>(start);
        widths_.column = start;
        widths_.usedWidth = start * widths_.columnWidth;
    } else {
        moveToColumn(start);
    }
}

void TextFormat::setLeftMargin(int32_t n)
{
    TextFormatDef::setLeftMargin(n < 0 ? 0 : (n > 60 ? 60 : n));
    if (isLineEmpty())
        moveOutputToLineStart();
}

void TextFormat::setJustification(int32_t n)
{
    TextFormatDef::setJustification(n);
    // A line that has text keeps the alignment it began with; startLine takes the new one for the
    // next.
    if (isLineEmpty())
        lineJustification_ = n;
    else
        putChar(' ');
}

void TextFormat::indentToNextTab()
{
    TextFormatDef::indentToNextTab();
    if (!isLineEmpty())
        putChar(' ');
    moveOutputToLineStart();
}

void TextFormat::setIndent(int32_t n)
{
    TextFormatDef::setIndent(n);
    moveOutputToLineStart();
}

// ------------------------------------------------------------- lines ---

int TextFormat::finishInput()
{
    // A document that ended exactly at a line end still needs its
    // end-of-document line, else the line before would be handed out twice.
    if (endReached())
        return -1;
    startLine();
    // If the waiting input fills a line by itself, the 0 is not put: it would only join the queue.
    if (!lineDone())
        putChar(0);
    return endReached() ? -1 : 0;
}

void TextFormat::startLine()
{
    // The break before this line may have cut a word in two. The mark passes to this line so that
    // scanWords does not count the second half again.
    splitContinues_ = splitPending_;
    splitPending_ = 0;
    noteLength();
    line_.clear(textPeak_);
    textPeak_ = 0;
    literalOrTab_ = 0;
    lineJustification_ = justification;
    lineDone_ = 0;
    endReached_ = 0;
    tempIndent = 0;
    lineWords_ = 0;
    nextWord_ = 0;
    literalNext_ = 0;

    int32_t room = 20 * widths_.current[static_cast<uint8_t>('M')];
    if (widths_.lineWidth < room)
        room = widths_.lineWidth;
    // The line needs the smaller of 20 times the width of M and the line width. Until it has that,
    // each pass gives way by one step: the right indent first, then the indents on the left, then
    // the right margin up to 80, then the left margin down to 10. The changed values stay in force
    // after this line. If nothing is left to give, the line is used as it is.
    for (;;) {
        recomputeLineWidth();
        const int32_t start = getLineStart();
        line_.indent = static_cast<int16_t>(start);
        widths_.column = start;
        widths_.usedWidth = start * widths_.columnWidth;
        if (widths_.lineWidth - widths_.usedWidth >= room)
            break;
        if (rightIndent > 0)
            --rightIndent;
        else if (tempIndent > 0)
            --tempIndent;
        else if (indent > 0)
            --indent;
        else if (rightMargin < 80)
            ++rightMargin;
        else if (leftMargin >= 11)
            --leftMargin;
        else
            break;
    }

    inStart_ = 1;
    if (style & kUnderline)
        storeCode(TextCode::kUnderlineOn);
    if (style & kItalic)
        italicOn();
    if (style & kBold)
        boldOn();
    if (style & kLinkStyle) {
        // linkOn does nothing while the bit is set, so it is cleared first; the same goes for
        // hiddenOn below.
        style &= static_cast<uint8_t>(~kLinkStyle);
        linkOn();
    }
    if (style & kHiddenStyle) {
        style &= static_cast<uint8_t>(~kHiddenStyle);
        hiddenOn();
    }
    inStart_ = 0;
    // Bytes before this point are repeated codes and not input. breakFullLine counts from here
    // when it makes sure that a line keeps some input, and scanWords when it skips the rest of a
    // divided word.
    reopenEnd_ = line_.length;

    while (!lineDone_ && pending_->count() > 0) {
        const uint8_t b = pending_->popFront();
        if (b == TextCode::kLiteral) {
            if (pending_->count() > 0)
                putLiteral(pending_->popFront());
        } else {
            putChar(b);
        }
    }
}

void TextFormat::endLine(int32_t kind)
{
    if (lineDone_) {
        messageHandler.show("endLine called twice");
        return;
    }
    // Each word takes a byte at least: a line of up to 128 bytes cannot
    // hold more words than a line numbers.
    bool scanned = false;
    if ((kind == LineEnd::kWrapped || kind == LineEnd::kParagraph) && line_.length > TextLine::kMaxWords) {
        // A line holds the numbers of 128 words: more go on to the next
        // line, so that every word is numbered in every width mode. The
        // words are recorded by the same scan: cutting the line where the
        // first word beyond them starts leaves the 128 as they are.
        int32_t over = -1;
        scanWords(line_.length, true, &over);
        scanned = true;
        if (over > 0) {
            uint8_t lead[TextLine::kTextSize];
            markLiterals(lead);
            // Put to the front before the tail is, so that it is read after it and the paragraph
            // still ends behind its last word.
            if (kind == LineEnd::kParagraph)
                pending_->pushFront(TextCode::kNewParagraph);
            kind = LineEnd::kWrapped;
            // The last word is among those that move, so a word that breakFullLine had just
            // divided is joined again in the queue.
            splitPending_ = 0;
            // over - 1 is the last byte to stay: a 129th word starting at byte 300 leaves bytes 0
            // to 299.
            moveTail(over - 1, lead);
        }
    }
    line_.endState = kind;
    lineDone_ = 1;
    line_.page = page_;
    line_.lineInPage = lineInPage_;
    line_.lineNumber = lineCount_;
    line_.text[line_.length] = 0;
    literalNext_ = 0;

    switch (kind) {
    case LineEnd::kWrapped:
        // lineInPage_ stays, so the wrapped lines of a paragraph share one number with its last
        // line.
        ++lineCount_;
        break;
    case LineEnd::kParagraph:
        ++lineInPage_;
        ++paragraphCount_;
        ++lineCount_;
        break;
    case LineEnd::kPageBreak:
        ++page_;
        lineInPage_ = 1;
        ++lineCount_;
        break;
    default:
        endReached_ = 1;
        break;
    }

    if (widthMode_) {
        int32_t how = 0; // 1 right, 2 centre
        // The one-time requests win over the line's own alignment and are cleared when used. If
        // both are set, centring goes first and the other waits for the next line.
        if (style & kCenterNext) {
            how = 2;
            style &= static_cast<uint8_t>(~kCenterNext);
        } else if (style & kRightNext) {
            how = 1;
            style &= static_cast<uint8_t>(~kRightNext);
        } else if (lineJustification_ == kJustifyCenter) {
            how = 2;
        } else if (lineJustification_ == kJustifyRight) {
            how = 1;
        }
        if (how != 0) {
            widths_.selectPlain();
            const int32_t w = widths_.current[static_cast<uint8_t>(' ')];
            if (w > 0) {
                // The indent's share is taken out of the used width: with a line width of 600, 240
                // used, an indent of 4 and a space of 10, the text takes 200 and 400 are free.
                // Centred, the new indent is 20 spaces; at the right it is 40.
                const int32_t free = widths_.lineWidth - (widths_.usedWidth - line_.indent * w);
                int32_t n = how == 2 ? (free / 2) / w : free / w;
                if (n < 0)
                    n = 0;
                if (n > 255)
                    n = 255;
                line_.indent = static_cast<int16_t>(n);
            }
        }
    }

    if (!scanned)
        scanWords(line_.length, true);
    splitContinues_ = 0;
    line_.wordCount = lineWords_;
    // The count before this line's words; nextWordText adds the word's place in the line, from 1,
    // to it.
    line_.firstWord = wordCount_;
    wordCount_ += lineWords_;
    // Comes last because it starts from the indent, which the alignment may have changed.
    measureLine();
}

// Tells codes from characters that look like codes: for literal, x, literal, literal, a the marks
// are 1 2 1 2 0, so the fourth byte is a character. lead needs room for the whole line. A literal
// code at the very end has no partner and is marked 0.
void TextFormat::markLiterals(uint8_t *lead) const
{
    // Only the marks of the text's bytes are ever read.
    const int32_t n = line_.length;
    std::memset(lead, 0, static_cast<std::size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        if (line_.text[i] == TextCode::kLiteral && i + 1 < n) {
            lead[i] = 1;     // the code of a pair
            lead[i + 1] = 2; // its character
            ++i;
        }
    }
}

// Finds the words in the first limit bytes and returns whether the last one runs up to that limit,
// which tells breakFullLine that it is cutting a word. With record, the places go to line_ and the
// count to lineWords_; otherwise both are as before when it returns. overflowStart, if it comes in
// as -1, receives the start of the first word beyond kMaxWords.
bool TextFormat::scanWords(int32_t limit, bool record, int32_t *overflowStart)
{
    uint8_t *t = line_.text;
    int32_t n = limit < line_.length ? limit : line_.length;
    n = n < 0 ? 0 : n;
    const uint8_t *const end = t + n;
    // A 0 at the end stops the byte loops below without a bound check: it
    // is never word material (a 0 before the end is a literal's character
    // or stray, and is taken as the classes say).
    const uint8_t saved = t[n];
    // When limit is below the length this byte is real text, so it is put back at the end.
    t[n] = 0;
    // The end of the word material from p (before the end) on, a literal
    // pair counting as material: the first byte that is neither (the end at
    // most, or one beyond it when the text ends inside a pair).
    const auto materialEnd = [end](const uint8_t *p) {
        for (;;) {
            while (gScan[*p] & kScanMaterial)
                ++p;
            if (p >= end || *p != TextCode::kLiteral)
                return p;
            p += 2;
            if (p >= end)
                return p;
        }
    };
    const uint8_t *p = t;
    int32_t count = 0;
    bool inside = false;
    if (splitContinues_) {
        // The tail of the word split at the previous break was counted there.
        p = reopenEnd_ < n ? materialEnd(t + (reopenEnd_ > 0 ? reopenEnd_ : 0)) : t + reopenEnd_;
        // The tail fills the whole range, so the same word may go on past this line too.
        if (p >= end)
            inside = true;
    }
    while (p < end) {
        // Past what neither starts a word nor is a code.
        while ((gScan[*p] & (kScanStart | kScanCode | kScanEnd)) == 0)
            ++p;
        if (p >= end)
            break;
        const uint8_t c = *p;
        const uint8_t *q;
        if (gScan[c] & kScanStart) {
            // A letter: the 0 at the end stops the material loop.
            q = materialEnd(p + 1);
        } else if (c == 0) {
            ++p;
            continue;
        } else if (c == TextCode::kHidden) {
            // Words in hidden text are not counted; without a closing code the rest of the range
            // is skipped.
            q = p + 1;
            while (q < end && *q != TextCode::kHidden)
                ++q;
            p = q + 1;
            continue;
        } else if (!(p + 1 < end && gClass[p[1]] == kClassLetter)) {
            p += 2;   // a literal that does not start a word
            continue;
        } else {
            q = p + 2 < end ? materialEnd(p + 2) : p + 2;
        }
        // A literal code at the end takes no character from beyond it.
        if (q > end)
            q = end;
        inside = q >= end;
        int32_t len = static_cast<int32_t>(q - p);
        // One hyphen after a word belongs to it, two do not. With hyphens in the hyphen class,
        // "well-known" gives starts 0 and 5 with lengths 5 and 5, while in "well--known" the first
        // length is 4.
        if (q < end && (gScan[*q] & kScanHyphen) && !(q + 1 < end && (gScan[q[1]] & kScanHyphen)))
            ++len;
        if (count < TextLine::kMaxWords) {
            if (record) {
                line_.wordStart[count] = static_cast<int16_t>(p - t);
                line_.wordLength[count] = static_cast<int16_t>(len);
            }
            ++count;
        } else if (overflowStart != nullptr && *overflowStart < 0) {
            *overflowStart = static_cast<int32_t>(p - t);
        }
        p = q;
    }
    t[n] = saved;
    if (record)
        lineWords_ = static_cast<int16_t>(count);
    return inside;
}

// Returns the index of the last byte to stay, or -1 to send all on. White space is tried first,
// from the end, then other bytes of the space class that are no low codes. If there is neither, a
// line indented beyond its normal start is sent on whole; else a line of n bytes ending in word
// material keeps n - 1 of them, and one ending otherwise keeps everything.
int32_t TextFormat::plainBreak(const uint8_t *lead)
{
    const uint8_t *t = line_.text;
    const int32_t n = line_.length;
    for (int32_t i = n - 1; i >= 0; --i)
        if (gWhiteSpace[t[i]] && lead[i] != 1)
            return i;
    for (int32_t i = n - 1; i >= 0; --i) {
        const uint8_t c = t[i];
        if ((c > 27 || (c >= 9 && c <= 13)) && gClass[c] == kClassSpace && lead[i] != 1)
            return i;
    }
    if (leftMargin + indent < line_.indent)
        return -1;
    if (n == 0 || !gWordMaterial[t[n - 1]])
        return n;
    return n - 2;
}

int32_t TextFormat::regionBreak(const uint8_t *lead)
{
    const uint8_t *t = line_.text;
    const int32_t n = line_.length;
    const bool hiddenOpen = (style & kHiddenStyle) != 0;
    const bool linkOpen = (style & kLinkStyle) != 0;
    // A region is open at the end. Going back, each code flips its state, and the break goes
    // before the code at which both are closed: with a region opened at byte 40 the result is 39,
    // and the whole region moves on.
    if (hiddenOpen || linkOpen) {
        bool h = hiddenOpen;
        bool l = linkOpen;
        int32_t result = -1;
        for (int32_t i = n - 1; i >= 1; --i) {
            if (lead[i] == 2)
                continue;
            if (t[i] == TextCode::kHidden)
                h = !h;
            else if (t[i] == TextCode::kLink)
                l = !l;
            else
                continue;
            if (!h && !l) {
                result = i - 1;
                break;
            }
        }
        // A region that opens near the start would leave a line of 13 bytes or fewer, so it is not
        // moved as a whole.
        if (result > 12)
            return result;
        // The open region fills the line: it is shown as plain text.
        int32_t k = 0;
        for (int32_t i = 0; i < n; ++i)
            if (!((t[i] == TextCode::kHidden || t[i] == TextCode::kLink) && lead[i] != 2))
                line_.text[k++] = t[i];
        noteLength();
        line_.length = static_cast<int16_t>(k);
        line_.text[k] = 0;
        line_.flags &= static_cast<uint8_t>(~TextLine::kHasLink);
        uint8_t relead[TextLine::kTextSize];
        markLiterals(relead);
        return plainBreak(relead);
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        const uint8_t c = t[i];
        if (lead[i] == 2)
            continue;
        if (gWhiteSpace[c] && lead[i] != 1)
            return i;
        if (c == TextCode::kHidden || c == TextCode::kLink) {
            // From a closing code the search jumps to the opening one of the same kind, so white
            // space inside the region is not taken as a break.
            int32_t j = i - 1;
            while (j >= 0 && !(t[j] == c && lead[j] != 2))
                --j;
            i = j; // continue before the region's opening code
        }
    }
    // There is no white space outside a region: the line is cut in the middle, and moveTail sets
    // the style bits for a region that this divides.
    return n / 2;
}

int32_t TextFormat::chooseBreak(const uint8_t *lead)
{
    if ((line_.flags & TextLine::kHasLink) || (style & (kHiddenStyle | kLinkStyle)))
        return regionBreak(lead);
    return plainBreak(lead);
}

void TextFormat::moveTail(int32_t b, const uint8_t *lead)
{
    const int32_t n = line_.length;
    if (b + 1 >= n)
        return;
    // Toggled regions: the state at the end of what stays.
    uint8_t toggles = 0;
    // An odd number of codes in the moved part means that the state before it was the opposite: if
    // hidden text opens there, the bit is cleared now and set again when the code is replayed.
    for (int32_t i = b + 1; i < n; ++i) {
        if (lead[i] == 2)
            continue;
        if (line_.text[i] == TextCode::kHidden)
            toggles ^= kHiddenStyle;
        else if (line_.text[i] == TextCode::kLink)
            toggles ^= kLinkStyle;
    }
    style ^= toggles;
    // Attributes switched in what moves: their state where the line ends.
    const struct {
        uint8_t on, off, bit;
    } pairs[3] = {{TextCode::kBoldOn, TextCode::kBoldOff, kBold},
                  {TextCode::kItalicOn, TextCode::kItalicOff, kItalic},
                  {TextCode::kUnderlineOn, TextCode::kUnderlineOff, kUnderline}};
    for (const auto &pair : pairs) {
        // The first switch in the moved part is taken to tell the state before it: if it turns
        // bold on, bold was off at the cut. Without a switch the state is the same on both sides
        // and style stays.
        for (int32_t i = b + 1; i < n; ++i) {
            if (lead[i] == 2)
                continue;
            if (line_.text[i] == pair.on) {
                style &= static_cast<uint8_t>(~pair.bit);
                break;
            }
            if (line_.text[i] == pair.off) {
                style |= pair.bit;
                break;
            }
        }
    }
    widths_.bold = (style & kBold) ? 1 : 0;
    widths_.italic = (style & kItalic) ? 1 : 0;
    widths_.select();
    pending_->pushFront(line_.text + (b + 1), n - b - 1);  // b may be -1: move all
    noteLength();
    line_.length = static_cast<int16_t>(b + 1);
    line_.text[line_.length] = 0;
}

void TextFormat::breakFullLine()
{
    uint8_t lead[TextLine::kTextSize];
    markLiterals(lead);
    int32_t b = chooseBreak(lead);
    markLiterals(lead); // the region search may have taken codes out
    const int32_t n = line_.length;
    // Every line keeps at least one byte of its input, so a line that
    // cannot be broken well still makes progress. Only a line pushed right
    // by a temporary indent may hand all of it on: the next line starts
    // without that indent.
    const bool moveAll = b < 0 && tempIndent > 0 && n < kFullText;
    // Index reopenEnd_ is the first byte of input, so with b at least there one byte of it stays.
    if (b < reopenEnd_ && !moveAll)
        b = reopenEnd_;
    if (moveAll)
        b = reopenEnd_ - 1;
    if (b >= 0 && b < n - 1 && lead[b] == 1)
        ++b; // never part a literal from its code
    splitPending_ = 0;
    if (b + 1 < n) {
        const uint8_t first = line_.text[b + 1];
        const bool continues = first == TextCode::kLiteral || gWordMaterial[first];
        // If the kept part ends within a word and the next byte continues it, the word is counted
        // here and not again on the next line. This must be asked before moveTail cuts the text.
        if (continues && b >= 0 && scanWords(b + 1, false))
            splitPending_ = 1;
        moveTail(b, lead);
    }
    endLine(LineEnd::kWrapped);
}

// ------------------------------------------------------------- words ---

int32_t TextFormat::nextWord(char *buffer, int32_t max, int32_t &number)
{
    if (buffer == nullptr)
        return -1;
    const char *text = nullptr;
    const int32_t len = nextWordText(max, text, number);
    if (len < 0)
        return -1;
    std::memcpy(buffer, text, static_cast<std::size_t>(len));
    buffer[len] = '\0';
    return len;
}

int32_t TextFormat::nextWordText(int32_t max, const char *&text, int32_t &number)
{
    if (nextWord_ >= lineWords_ || max < 1)
        return -1;
    const int32_t len = line_.wordBytes(nextWord_, max);
    // Points into line_, with no 0 after the word; it holds only until the line is changed or
    // restarted.
    text = reinterpret_cast<const char *>(line_.text + line_.wordStart[nextWord_]);
    ++nextWord_;
    // Numbers run from 1 through the document: with firstWord 200, the first word of the line is
    // 201.
    number = nextWord_ + line_.firstWord;
    return len;
}

int32_t TextFormat::takeWords(int32_t max, ImportWordSink &sink)
{
    const int32_t from = nextWord_;
    if (from >= lineWords_ || max < 1)
        return 0;
    // Hands over in one call the words that nextWord has not yet given; after this nextWord
    // returns -1 for the line.
    sink.addLineWords(line_, from, lineWords_, max);
    nextWord_ = lineWords_;
    return lineWords_ - from;
}

void TextFormat::getWordText(int32_t i, XString &out) const
{
    if (i < 0 || i >= lineWords_) {
        out.clear();
        return;
    }
    const int32_t start = line_.wordStart[i];
    int32_t len = line_.wordLength[i];
    if (start + len > line_.length)
        len = line_.length - start;
    if (len > 0)
        out.append(line_.text + start, len);
}

void TextFormat::highlightWord(int32_t i)
{
    line_.flags |= TextLine::kHasHighlight;
    // Two codes are about to be added; a line of 1018 bytes or more gets the flag but no codes.
    if (line_.length >= 1018 || i < 0 || i >= lineWords_)
        return;
    const int32_t start = line_.wordStart[i];
    const int32_t end = start + line_.wordLength[i];
    if (end > line_.length)
        return;
    uint8_t *t = line_.text;
    const int32_t n = line_.length;
    // The tail moves by two before the word moves by one; the other way round the word would
    // overwrite the byte after it. In "a cat b" the word at 2 to 4 moves to 3 to 5, with codes at
    // 2 and 6 and the rest from 7.
    std::memmove(t + end + 2, t + end, static_cast<std::size_t>(n - end));
    t[end + 1] = TextCode::kHighlight;
    std::memmove(t + start + 1, t + start, static_cast<std::size_t>(end - start));
    t[start] = TextCode::kHighlight;
    line_.length = static_cast<int16_t>(n + 2);
    t[line_.length] = 0;
    line_.wordStart[i] = static_cast<int16_t>(start + 1);
    // Later words lie behind both codes and move by two; the marked one lies behind the first
    // only.
    for (int32_t k = i + 1; k < lineWords_; ++k)
        line_.wordStart[k] = static_cast<int16_t>(line_.wordStart[k] + 2);
}

void TextFormat::measureLine()
{
    int32_t column = line_.indent;
    const int32_t n = line_.length;
    // Without literals and tabs every byte is a column.
    if (n <= 0 || literalOrTab_ == 0) {
        column += n > 0 ? n : 0;
        line_.displayWidth = static_cast<int16_t>(column > 32767 ? 32767 : column);
        return;
    }
    // A literal pair takes one column, a tab goes to the next stop, and each other byte, codes
    // included, takes one. From an indent of 4, a literal pair and three letters give 8.
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = line_.text[i];
        if (c == TextCode::kLiteral) {
            ++i;
            ++column;
        } else if (c == TextCode::kTab) {
            column = nextTab(column);
        } else {
            ++column;
        }
    }
    line_.displayWidth = static_cast<int16_t>(column > 32767 ? 32767 : column);
}

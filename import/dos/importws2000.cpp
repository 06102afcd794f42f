/*
 * Turns the bytes of a WordStar 2000 document into formatted lines. readLine() feeds the formatter
 * from getChar() until a line is complete; a 0x7F byte passes control to code(), which lets
 * ruler() replace the margins and stops, or consumes the code's text and acts on its kind.
 * Footnote brackets go into pushback_ and so come back through the same loop as ordinary text.
 * pushback_ and footnoteOpen_ are state beside the source's position, so rewinding and position
 * handling must deal with them too.
 */
#include "import/dos/importws2000.h"

#include "io/inputbuffer.h"

#include <cstring>

namespace {

constexpr int kCode = 0x7F;
constexpr int kRuler = '[';
constexpr int kHeaderKind = ' ';
constexpr char kHeaderText[] = "WS2000\xff";
// Counts the six letters and digits and the 0xFF, not the literal's closing zero.
constexpr int32_t kHeaderTextLength = 7;
constexpr int32_t kRulerTrailer = 2;
constexpr int32_t kRulerLeftMargin = 64;
constexpr int32_t kRulerRightMargin = 65;
constexpr int32_t kRulerFirstTab = 67;

// Code kinds.
constexpr int kEnd = 0x01;
constexpr int kBlank = 0x03;
constexpr int kCentre = 0x13;
constexpr int kIndentNext = 0x14;
constexpr int kIndentBoth = 0x15;
constexpr int kIndentPrev = 0x16;
constexpr int kRightIndentPrev = 0x17;
constexpr int kFootnote = 0x1A;
constexpr int kPageBreak1 = 0x47;
constexpr int kPageBreak2 = 0x48;

} // namespace

ImportWS2000::ImportWS2000(InputBuffer *source) : ImportText(source, kPushbackSize)
{
    ImportWS2000::checkHeader();
}

ImportWS2000::~ImportWS2000() = default;

int ImportWS2000::checkHeader()
{
    if (source_ == nullptr)
        return -1;
    // Text still waiting here would be delivered ahead of the file's first byte.
    pushback_.clear();
    source_->seek(0);
    if (getChar() == kCode && getChar() == kHeaderKind) {
        char text[kMaxCodeText + 1];
        // The length is tested first because a shorter text leaves the rest of the array unset.
        if (readCodeText(kHeaderKind, text) >= kHeaderTextLength &&
            std::memcmp(text, kHeaderText, kHeaderTextLength) == 0)
            return 0;
    }
    source_->seek(0);
    return -1;
}

void ImportWS2000::rewind()
{
    // Cleared here as well, since checkHeader() returns before its own clear when there is no
    // source.
    pushback_.clear();
    format_.reset();
    footnoteOpen_ = 0;
    checkHeader();
}

int ImportWS2000::getPosition(ImportPosition &position)
{
    const int result = ImportText::getPosition(position);
    return (footnoteOpen_ || pushback_.count() > 0) ? -1 : result;
}

void ImportWS2000::setPosition(const ImportPosition &position)
{
    // Positions are only handed out outside footnotes.
    footnoteOpen_ = 0;
    ImportText::setPosition(position);
}

int ImportWS2000::readLine()
{
    format_.startLine();
    while (!format_.lineDone()) {
        const int c = getChar();
        // The order of the tests matters: 0, 9, 10 and 13 must be caught before the test for bytes
        // below 27, which would show them as literals.
        if (c >= 32 && c <= 126)
            format_.putChar(static_cast<uint8_t>(c));
        else if (c == 10 || c == 13)
            format_.putChar(TextCode::kNewParagraph);
        else if (c == 0)
            format_.putChar(TextCode::kEndOfDocument);
        else if (c == 9)
            format_.putChar(TextCode::kTab);
        else if (c == kCode)
            code();
        else if (c < 27)
            format_.putLiteral(static_cast<uint8_t>(c));
        else
            format_.putChar(static_cast<uint8_t>(c));
    }
    return format_.endReached() ? -1 : 0;
}

int32_t ImportWS2000::readCodeText(int k, char *text)
{
    int32_t n = 0;
    int previous = -1;
    for (;;) {
        const int c = getChar();
        // The k before the closing 0x7F is already stored by then: "AB" in a code of kind 3 gives
        // three bytes, the last one 3. At the limit of 199 the 200th byte is consumed but dropped,
        // and what follows is read as document text.
        if (c == 0 || (c == kCode && previous == k) || n == kMaxCodeText)
            break;
        text[n++] = static_cast<char>(c);
        previous = c;
    }
    text[n] = '\0';
    return n;
}

void ImportWS2000::ruler()
{
    uint8_t data[kRulerSize];
    for (uint8_t &d : data)
        d = static_cast<uint8_t>(getChar());
    for (int32_t i = 0; i < kRulerTrailer; ++i)
        getChar();
    // The paragraph format only: the document's counters go on.
    format_.TextFormatDef::reset();
    format_.setLeftMargin(data[kRulerLeftMargin]);
    // The stored value is one less than the margin: 64 gives 65.
    format_.setRightMargin(data[kRulerRightMargin] + 1);
    // An unused stop is 0: taken as a stop, it would remove every stop
    // before it (stops are kept in ascending order).
    for (int32_t i = kRulerFirstTab; i < kRulerSize; i += 2)
        if (data[i] != 0)
            format_.addTab(data[i]);
}

void ImportWS2000::code()
{
    const int k = getChar();
    // A ruler has a fixed length and no end mark. Its unused stops are 0 bytes, at which
    // readCodeText() would stop too early.
    if (k == kRuler) {
        ruler();
        return;
    }
    char text[kMaxCodeText + 1];
    // The text is read only to move past it; without this it would appear in the document, for
    // codes of unknown kind too.
    readCodeText(k, text);
    switch (k) {
    case kEnd:
        format_.putChar(TextCode::kEndOfDocument);
        break;
    case kBlank:
        format_.putChar(TextCode::kCarriageReturn);
        break;
    case kCentre:
        format_.requestCenter();
        break;
    case kIndentNext:
        format_.indentToNextTab();
        break;
    case kIndentBoth:
        format_.indentToNextTab();
        format_.rightIndentToPrevTab();
        break;
    case kIndentPrev:
        format_.indentToPrevTab();
        // As for the other indents, an empty line starts at the new place.
        format_.setIndent(format_.getIndent());
        break;
    case kRightIndentPrev:
        format_.rightIndentToPrevTab();
        break;
    case kFootnote:
        // The flag still tells the state before this code: the first 0x1A pushes the opening text,
        // the second the closing bracket. The line feeds put the note into a paragraph of its own.
        pushback_.pushString(footnoteOpen_ ? "]\n" : "\n[Footnote: ");
        footnoteOpen_ = footnoteOpen_ ? 0 : 1;
        break;
    case kPageBreak1:
    case kPageBreak2:
        format_.putChar(TextCode::kPageBreak);
        break;
    default:
        break;
    }
}

/*
 * Turns the tagged text of a document into formatted lines. checkHeader finds where the text
 * begins, rewind seeks there and clears the reading state, and readLine feeds the inherited
 * formatter until a line is full or the input ends. Bytes come through nextByte, which empties the
 * pushback before it turns to the source; readTag uses this to slip a note's label in front of the
 * note's text. openBrackets_ links readTag, which counts a note as opened, to closeBracket, which
 * writes the ']' for it.
 */
#include "import/dos/importami.h"

#include "import/builtinviewer.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "io/inputbuffer.h"
#include "objects/strings/cstrings.h"

#include <cstring>

namespace {

constexpr const char kSignature[] = "[ver]\r\n\t";
// The five characters of "[ver]" and the three after them, without the literal's NUL.
constexpr int16_t kSignatureLength = 8;
constexpr int16_t kConfidence = 100;
constexpr const char *kTextLine = "[edoc]";
constexpr const char *kFootnoteLabel = " [Footnote: ";
constexpr const char *kNoteLabel = "[Note: ";

// A number of an indent tag, clamped so that no twip count overflows.
int32_t parseNumber(const char *&p)
{
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    int32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // The test comes before the multiplication, so the largest result is 99999999 * 10 + 9 =
        // 999999999, which fits 32 bits. Further digits are consumed but ignored.
        if (value < 100000000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return negative ? -value : value;
}

} // namespace

ImportAmi::ImportAmi(InputBuffer *source) : ImportText(source, kPushbackSize) {}

ImportAmi::~ImportAmi() = default;

int ImportAmi::checkHeader()
{
    textStart_ = -1;
    if (source_ == nullptr)
        return -1;
    source_->seek(0);
    char line[kMaxTagText + 1];
    while (source_->readLine(line, sizeof line) >= 0) {
        if (std::strcmp(line, kTextLine) == 0) {
            textStart_ = source_->position();
            return 0;
        }
    }
    return -1;
}

void ImportAmi::rewind()
{
    if (textStart_ == -1)
        checkHeader();
    if (textStart_ > 0 && source_ != nullptr)
        source_->seek(textStart_);
    format_.reset();
    openBrackets_ = 0;
    pushback_.clear();
}

int ImportAmi::getPosition(ImportPosition &position)
{
    // The base call runs in either case, so callers must go by the result and not by what position
    // holds.
    const int r = ImportText::getPosition(position);
    return (openBrackets_ > 0 || pushback_.count() > 0) ? -1 : r;
}

void ImportAmi::setPosition(const ImportPosition &position)
{
    ImportText::setPosition(position);
    // getPosition refuses positions inside a note, so at one it accepted no ']' is due.
    openBrackets_ = 0;
}

int ImportAmi::nextByte()
{
    if (pushback_.count() > 0)
        return pushback_.pop();
    return source_ == nullptr ? -1 : source_->nextByte();
}

bool ImportAmi::sourceExhausted()
{
    return pushback_.count() == 0 &&
           (source_ == nullptr || source_->position() >= source_->getLength());
}

void ImportAmi::putTextChar(uint8_t c)
{
    // The formatter takes some low byte values as operations (tab, new paragraph, end of text). A
    // document byte with such a value has to go in as a literal, or it would trigger the
    // operation.
    if (isImportControl(c))
        format_.putLiteral(c);
    else
        format_.putChar(c);
}

int ImportAmi::readLine()
{
    if (format_.endReached())
        return -1;
    if (sourceExhausted()) {
        // The formatter may still hold input carried over from a broken
        // line, and a document that ended at a line end still needs its
        // end-of-document line (else the line before would come twice).
        format_.startLine();
        if (!format_.lineDone())
            format_.putChar(TextCode::kEndOfText);
        return format_.endReached() ? -1 : 0;
    }
    format_.startLine();
    bool lineFeedSeen = false;
    while (!format_.lineDone()) {
        const int c = nextByte();
        if (c < 0) {
            format_.putChar(TextCode::kEndOfText);
            break;
        }
        // A carriage return must not clear the flag: in "a \r\n\r\nb" the first line feed sets it,
        // the '\r' leaves it alone, and the second line feed then ends the paragraph.
        if (c != '\n' && c != '\r')
            lineFeedSeen = false;
        switch (c) {
        case '<':
            readTag();
            break;
        case '@':
            readAtSign();
            break;
        case '>':
            closeBracket();
            break;
        case 0:
            format_.putChar(' ');
            break;
        case '\t':
            format_.putChar(TextCode::kTab);
            break;
        case '\n':
            // Text lines are wrapped after a blank: a line feed after text
            // joins, one that follows it with nothing between (an empty
            // line) ends the paragraph.
            if (lineFeedSeen)
                format_.putChar(TextCode::kNewParagraph);
            lineFeedSeen = true;
            break;
        case '\r':
            break;
        default:
            putTextChar(static_cast<uint8_t>(c));
        }
    }
    return format_.endReached() ? -1 : 0;
}

void ImportAmi::readAtSign()
{
    int c = nextByte();
    if (c == '@') {
        format_.putChar('@');
        return;
    }
    // Counting starts at 1 because c already holds the first skipped byte. The limit keeps an '@'
    // without a partner from swallowing the rest of the document.
    for (int32_t skipped = 1; c >= 0 && c != '@' && skipped < kMaxAtSkip; ++skipped)
        c = nextByte();
}

void ImportAmi::closeBracket()
{
    if (openBrackets_ > 0) {
        format_.putChar(']');
        --openBrackets_;
        return;
    }
    // The byte after a '>' is consumed whatever it is; when it is not a second '>', the document
    // ends here, so it is not put back.
    if (nextByte() == '>')
        format_.putChar('>');
    else
        format_.putChar(TextCode::kEndOfDocument);
}

void ImportAmi::readTagText(char (&text)[kMaxTagText + 1])
{
    int32_t n = 0;
    for (;;) {
        const int c = nextByte();
        if (c <= 0 || c == '>')
            break;
        // Bytes beyond the limit are still read, just not kept; otherwise the tail of a long tag
        // would show up as text.
        if (n < kMaxTagText)
            text[n++] = static_cast<char>(c);
    }
    text[n] = '\0';
}

void ImportAmi::dropTag(int first)
{
    // The tag's own '<' is already consumed, hence depth 1. In "<:Xa<b>c>" the inner '<' raises it
    // to 2, the first '>' lowers it to 1 and the last one ends the tag. The end of input, a 0 byte
    // or a byte above 127 ends the skipping early, so an unclosed tag does not hide everything
    // after it.
    int32_t depth = 1;
    for (int c = first;; c = nextByte()) {
        if (c <= 0 || c > 127)
            return;
        if (c == '<') {
            ++depth;
        } else if (c == '>' && --depth == 0) {
            return;
        }
    }
}

void ImportAmi::readIndents()
{
    char text[kMaxTagText + 1];
    readTagText(text);
    int32_t numbers[4] = {0, 0, 0, 0};
    const char *p = text;
    for (int32_t i = 0; i < 4 && *p != '\0'; ++i) {
        while (*p == ' ')
            ++p;
        numbers[i] = parseNumber(p);
        while (*p != '\0' && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
    const int32_t left = (numbers[0] != 0 ? numbers[0] : numbers[2]) / kTwipsPerColumn;
    format_.setIndent(left);
    format_.setRightIndent(numbers[3] / kTwipsPerColumn);
    format_.setTempIndent(numbers[1] / kTwipsPerColumn - left);
}

void ImportAmi::readTag()
{
    const int k = nextByte();
    switch (k) {
    case '<':
        format_.putChar('<');
        return;
    case ';':
        nextByte();
        format_.putChar('>');
        return;
    case '+': {
        char text[kMaxTagText + 1];
        readTagText(text);
        const int32_t justification = text[0] == 'A'   ? TextFormatDef::kJustifyRight
                                      : text[0] == 'B' ? TextFormatDef::kJustifyCenter
                                      : text[0] == 'C' ? TextFormatDef::kJustifyLeft
                                                       : -1;
        if (justification >= 0) {
            format_.setJustification(justification);
            format_.putChar(' ');
        }
        return;
    }
    case '*':
    case '/':
    case '\\': {
        char text[kMaxTagText + 1];
        readTagText(text);
        // The sum wraps at 256: '*' with 'A' is 0xE0 + 0x41 = 0x121, which becomes 0x21. An empty
        // tag text leaves text[0] as NUL and yields the base value itself.
        const int base = k == '*' ? 0xE0 : (k == '/' ? 0x40 : 0x80);
        putTextChar(static_cast<uint8_t>((base + static_cast<uint8_t>(text[0])) & 0xFF));
        return;
    }
    case ':': {
        const int kind = nextByte();
        if (kind == 'F') {
            // The label is read back through nextByte like document text, ahead of the note's own
            // bytes; until it is used up, getPosition returns -1.
            pushback_.pushString(kFootnoteLabel);
            ++openBrackets_;
        } else if (kind == 'N') {
            // The rest of the line names the note's author and date.
            for (int c = nextByte(); c > 0 && c != '\n';)
                c = nextByte();
            pushback_.pushString(kNoteLabel);
            ++openBrackets_;
        } else if (kind == 'I') {
            readIndents();
        } else {
            dropTag(kind);
        }
        return;
    }
    default:
        dropTag(k);
    }
}

void *makeAmiImport(trvInputSource *source) { return makeBuiltinImport<ImportAmi>(source); }

void registerAmiProViewer()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Ami Pro", TypeCode::kAmiPro, trvViewerBuiltIn, makeAmiImport);
    setBuiltinSignature(info, kSignature, kSignatureLength, 0, kConfidence);
    _trvRegisterViewer(&info);
}

/*
 * Reads a document byte by byte, classing each byte outside plain ASCII text through a fixed
 * 256-entry table. readLine passes text to the formatter and hands functions to fixedFunction or
 * variableFunction, which consume the bytes that belong to them. Footnotes and comments appear
 * inline: their bracket text is pushed back, so that getChar returns it before the source goes on.
 * note_ holds the code of the open note until the same code closes it.
 */
#include "import/wordperfect/importwp42.h"

#include "import/builtinviewer.h"
#include "import/importposition.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "io/inputbuffer.h"
#include "objects/strings/casetable.h"

namespace {

constexpr int32_t kVariable = -1;
constexpr uint8_t kFootnote = 0xE2;
constexpr uint8_t kComment = 0xF2;
constexpr uint8_t kExtendedChar = 0xE1;
constexpr uint8_t kFootnoteDataEnd = 0xFF;
constexpr int32_t kFootnoteTail = 2;   // bytes after the 0xFF that ends the footnote's data
constexpr int32_t kCommentHead = 4;

// A positive entry is the code to pass to the formatter, 0 means ignore the byte, -1 a function of
// variable length, and anything lower a fixed length negated. The fixed lengths are all at least
// 3, so none collides with -1.
struct ByteTable {
    int16_t code[256];
    constexpr ByteTable() : code()
    {
        for (int c = 0x01; c <= 0x0A; ++c)
            code[c] = static_cast<int16_t>(c);
        code[0x01] = kVariable;   // ends at the next 0x01
        code[0x0B] = TextCode::kPageBreak;
        code[0x0C] = TextCode::kPageBreak;
        code[0x0D] = TextCode::kNewParagraph;
        code[0x0E] = 0x0E;
        code[0x0F] = 0x0F;
        for (int c = 0x10; c <= 0x1F; ++c)
            code[c] = static_cast<int16_t>(c);
        for (int c = 0x20; c <= 0x7F; ++c)
            code[c] = static_cast<int16_t>(c);
        code[0x8C] = TextCode::kNewParagraph;
        code[0xA0] = ' ';
        // Hard hyphens; 0xAC and 0xAD are the soft hyphens of a word broken
        // at a line's end and leave the word whole.
        for (int c = 0xA9; c <= 0xAE; ++c)
            code[c] = '-';
        code[0xAC] = 0;
        code[0xAD] = 0;
        code[0xFF] = '!';
        const struct {
            uint8_t b;
            int16_t length;
        } fixed[] = {
            {0xC0, 6},  {0xC1, 4},   {0xC2, 3},   {0xC3, 5},  {0xC4, 5},  {0xC5, 6},  {0xC6, 4},  {0xC7, 6},
            {0xC8, 8},  {0xC9, 42},  {0xCA, 3},   {0xCB, 6},  {0xCC, 4},  {0xCD, 3},  {0xCE, 4},  {0xCF, 3},
            {0xD0, 6},  {0xD3, 4},   {0xD4, 4},   {0xD5, 4},  {0xD6, 6},  {0xD8, 4},  {0xD9, 4},  {0xDA, 4},
            {0xDB, 4},  {0xDD, 24},  {0xDE, 4},   {0xE0, 4},  {0xE1, 3},  {0xE3, 150}, {0xE4, 6}, {0xE5, 23},
            {0xE6, 11}, {0xE8, 3},   {0xEB, 32},  {0xEC, 4},  {0xEE, 44}, {0xEF, 18}, {0xF0, 6},  {0xF1, 106},
            {0xF3, 100}, {0xF4, 4},  {0xF6, 5},
        };
        for (const auto &f : fixed)
            code[f.b] = static_cast<int16_t>(-f.length);
        for (int c : {0xD1, 0xD2, 0xD7, 0xDC, 0xDF, 0xE2, 0xE7, 0xE9, 0xEA, 0xED, 0xF2, 0xF5, 0xF7, 0xF8})
            code[c] = kVariable;
    }
};
constexpr ByteTable kBytes;

constexpr int32_t kFirstVisible = 27;   // codes below go through putLiteral

} // namespace

ImportWP42::ImportWP42(InputBuffer *source) : ImportText(source, kPushbackSize) { ImportWP42::rewind(); }

ImportWP42::~ImportWP42() = default;

int32_t ImportWP42::classOf(uint8_t b) { return kBytes.code[b]; }

void ImportWP42::rewind()
{
    if (source_ != nullptr)
        source_->seek(0);
    format_.reset();
    pushback_.clear();
    // A note left open by an earlier pass would take the next footnote's
    // code for its close.
    note_ = 0;
}

int ImportWP42::getPosition(ImportPosition &position)
{
    const int result = ImportText::getPosition(position);
    // A position taken here could not be resumed, because setPosition drops the open note and the
    // pushed-back text.
    return (note_ != 0 || pushback_.count() > 0) ? -1 : result;
}

void ImportWP42::setPosition(const ImportPosition &position)
{
    note_ = 0;
    pushback_.clear();
    ImportText::setPosition(position);
}

bool ImportWP42::exhausted()
{
    return pushback_.count() == 0 && (source_ == nullptr || source_->position() >= source_->getLength());
}

void ImportWP42::skip(int32_t n)
{
    for (int32_t i = 0; i < n && !exhausted(); ++i)
        getChar();
}

void ImportWP42::skipPast(uint8_t b)
{
    while (!exhausted())
        if (static_cast<uint8_t>(getChar()) == b)
            return;
}

void ImportWP42::fixedFunction(uint8_t b, int32_t length)
{
    uint8_t first = 0;
    // length includes the code byte that readLine has already taken, so counting starts at 1: for
    // 0xC0, with entry -6, five more bytes are read.
    for (int32_t i = 1; i < length && !exhausted(); ++i) {
        const uint8_t c = static_cast<uint8_t>(getChar());
        if (i == 1)
            first = c;
    }
    switch (b) {
    case 0xC3:
    case 0xC4:
    case 0xCC:
    case 0xE0:
        format_.putChar(TextCode::kTab);
        break;
    case kExtendedChar: {
        // The first byte after the code is the character, in the OEM set; the one after it is only
        // passed over.
        const uint8_t c = static_cast<uint8_t>(oemToAnsiChar(static_cast<char>(first)));
        if (c < kFirstVisible)
            format_.putLiteral(c);
        else
            format_.putChar(c);
        break;
    }
    default:
        break;
    }
}

void ImportWP42::variableFunction(uint8_t b)
{
    // Tested before the opening cases because one byte both opens and closes a note: the first
    // 0xE2 sets note_, the next one matches it and pushes back the closing bracket.
    if (note_ != 0 && b == note_) {
        note_ = 0;
        pushback_.pushString("]\n");
        return;
    }
    if (b == kFootnote) {
        // The skipping comes before the push, since getChar would otherwise consume the
        // pushed-back text instead of the function's data.
        skipPast(kFootnoteDataEnd);
        skip(kFootnoteTail);
        pushback_.pushString("\n[Footnote: ");
        note_ = kFootnote;
    } else if (b == kComment) {
        skip(kCommentHead);
        pushback_.pushString("\n[Comment: ");
        note_ = kComment;
    } else {
        // Other functions end at a repeat of their own code byte, as 0xD1 runs to the next 0xD1.
        skipPast(b);
    }
}

int ImportWP42::readLine()
{
    format_.startLine();
    if (exhausted() && !format_.endReached()) {
        format_.putChar(TextCode::kEndOfDocument);
        return -1;
    }
    while (!format_.lineDone()) {
        // Running out in mid-line still delivers the text gathered so far, and endReached then
        // makes the result -1.
        if (exhausted()) {
            format_.putChar(TextCode::kEndOfDocument);
            break;
        }
        const uint8_t b = static_cast<uint8_t>(getChar());
        if (b >= 32 && b <= 127) {
            format_.putChar(b);
            continue;
        }
        const int32_t code = classOf(b);
        if (code == 0)
            continue;
        // -1 is split off before the lower values, whose sign is turned back into a length. The
        // named control codes come before the test against 27, or those below it would go out as
        // literals.
        if (code == kVariable)
            variableFunction(b);
        else if (code < kVariable)
            fixedFunction(b, -code);
        else if (code == TextCode::kTab || code == TextCode::kNewParagraph || code == TextCode::kPageBreak ||
                 code == TextCode::kCarriageReturn)
            format_.putChar(static_cast<uint8_t>(code));
        else if (code < kFirstVisible)
            format_.putLiteral(static_cast<uint8_t>(code));
        else
            format_.putChar(static_cast<uint8_t>(code));
    }
    return format_.endReached() ? -1 : 0;
}

void registerWP42Viewer()
{
    // Neither a signature nor a recognizer is set here, unlike in the 6.x registration.
    trvViewerInfo info;
    fillBuiltinRecord(info, "WordPerfect 4.2", TypeCode::kWordPerfect42, trvViewerBuiltIn, makeWP42Import);
    _trvRegisterViewer(&info);
}

void *makeWP42Import(trvInputSource *source) { return makeBuiltinImport<ImportWP42>(source); }

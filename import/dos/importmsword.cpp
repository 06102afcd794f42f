/*
 * Reads the text part of a word-processor file line by line and registers two viewers for it.
 * checkHeader does the setup: it takes the end of the text and the character set from the header,
 * builds the translation table and limits the source to the text. It has to run before readLine,
 * which the constructor sees to, and rewind simply runs it again. readLine then passes each byte
 * through the table to the formatter; at a field begin it calls readField, which may leave
 * translated text in the pushback for readLine to take first.
 */
#include "import/dos/importmsword.h"

#include "import/builtinviewer.h"
#include "import/textline.h"
#include "import/typecodes.h"
#include "io/inputbuffer.h"
#include "objects/strings/casetable.h"
#include "platform/byteorder.h"

#include <cstring>

namespace {

constexpr uint8_t kFieldBegin = 19;
constexpr uint8_t kFieldSeparator = 20;
constexpr uint8_t kFieldEnd = 21;
constexpr int32_t kEndOffset = 14;
constexpr int32_t kWriteOffset = 96;
constexpr char kSignature[] = "\x31\xBE\x00\x00\x00\xAB";
// Has to be given explicitly: the signature contains zero bytes, so a string length would stop
// after two.
constexpr int16_t kSignatureLength = 6;
constexpr int16_t kConfidence = 100;
constexpr char kFormText[] = " FORMTEXTO ";

uint8_t upperAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// The 16-bit value at offset 96 of the source, or -1 when the source is
// shorter than the header or cannot be read.
int32_t writeMark(trvInputSource *source)
{
    // All failures give -1, which neither recognizer accepts: one wants exactly 0, the other a
    // value above 0.
    if (source == nullptr || source->seek == nullptr || source->read == nullptr)
        return -1;
    uint8_t header[ImportMSWord::kHeaderSize] = {};
    if (source->seek(source->userData, 0) != 0)
        return -1;
    if (source->read(source->userData, header, sizeof header) != static_cast<int32_t>(sizeof header))
        return -1;
    return getU16(header + kWriteOffset, header + sizeof header);
}

} // namespace

ImportMSWord::ImportMSWord(InputBuffer *source) : ImportText(source, kPushbackSize)
{
    // Taken before checkHeader, which shortens the source to the text; later header checks still
    // compare the end offset with the full length.
    fileLength_ = source_ != nullptr ? source_->getLength() : 0;
    ImportMSWord::checkHeader();
}

ImportMSWord::~ImportMSWord() = default;

void ImportMSWord::buildCharTable()
{
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        charTable_[i] = static_cast<uint8_t>(ansi_ ? c : CaseTable::oemToAnsi(c));
    }
    // These come after the loop because it writes all 256 entries and would overwrite them.
    charTable_[7] = ' ';
    charTable_[255] = ' ';
    charTable_[11] = '\n';
    charTable_[13] = '\n';
    charTable_[14] = '\n';
    charTable_[15] = '-';
    charTable_[31] = '-';
    charTable_[196] = '-';
    charTable_[146] = '\'';
}

int ImportMSWord::checkHeader()
{
    format_.reset();
    pushback_.clear();
    if (source_ == nullptr)
        return -1;
    uint8_t header[kHeaderSize] = {};
    source_->seek(0);
    const int32_t got = source_->read(header, sizeof header);
    // Marks the end of the bytes really read, which bounds the two header values fetched below
    // when the file is short.
    const uint8_t *end = header + (got > 0 ? got : 0);
    textStart_ = kTextStart;
    textEnd_ = getI32(header + kEndOffset, end);
    ansi_ = getU16(header + kWriteOffset, end) != 0 ? 1 : 0;
    buildCharTable();
    const bool bytesOk = got == kHeaderSize && header[2] == 0 && header[3] == 0 && header[4] == 0 && header[5] == 0xAB;
    if (!bytesOk || textEnd_ <= kTextStart || textEnd_ > fileLength_)
        return -1;
    format_.reset();
    // From here the source ends where the text does, so the formatting data behind it is never
    // read as text. The limit is above 128, so a later rewind can still read the whole 98-byte
    // header.
    source_->setLength(textEnd_);
    source_->seek(textStart_);
    return 0;
}

void ImportMSWord::rewind() { checkHeader(); }

int ImportMSWord::getPosition(ImportPosition &position)
{
    const int result = ImportText::getPosition(position);
    return pushback_.count() > 0 ? -1 : result;
}

void ImportMSWord::readField()
{
    if (source_ == nullptr)
        return;
    const int32_t resume = source_->position();
    uint8_t field[kMaxField];
    int32_t count = 0;
    int32_t separator = -1;
    int32_t depth = 1;
    bool closed = false;
    // The end byte must be met while count is below the limit: a field with 255 bytes between
    // begin and end is closed, one with 256 is not. Nested begins and ends are stored too and
    // count towards this.
    while (count < kMaxField) {
        const int c = source_->getc();
        if (c == 0 && source_->atEnd())
            break;
        if (c == kFieldBegin) {
            ++depth;
        } else if (c == kFieldEnd && --depth == 0) {
            closed = true;
            // Only the first separator at the outermost level counts; one inside a nested field
            // belongs to that field.
            break;
        } else if (c == kFieldSeparator && depth == 1 && separator < 0) {
            separator = count;
        }
        field[count++] = charTable_[c];
    }
    if (!closed) {
        // No end within reach: the begin was a stray byte, and what follows
        // it is the document's text.
        source_->seek(resume);
        return;
    }
    const int32_t codeLength = static_cast<int32_t>(sizeof kFormText) - 1;
    if (separator < 0 || count < codeLength)
        return;
    for (int32_t i = 0; i < codeLength; ++i)
        if (upperAscii(field[i]) != static_cast<uint8_t>(kFormText[i]))
            return;
    // With the 11-character code, the separator at index 11 and the result "abc", count is 15, so
    // 15 - 11 - 1 = 3 bytes are pushed from index 12. At most 255 characters were collected, so
    // the result fits the 512-byte pushback.
    pushback_.pushBytes(field + separator + 1, count - separator - 1);
}

int ImportMSWord::readLine()
{
    format_.startLine();
    while (!format_.lineDone()) {
        // These bytes went through charTable_ in readField and must not be translated a second
        // time.
        if (pushback_.count() > 0) {
            format_.putChar(pushback_.pop());
            continue;
        }
        if (source_ == nullptr) {
            format_.putChar(TextCode::kEndOfDocument);
            continue;
        }
        const int c = source_->getc();
        if (c >= 27) {
            format_.putChar(charTable_[c]);
            continue;
        }
        switch (c) {
        case 13:
            format_.putChar(TextCode::kNewParagraph);
            break;
        case 10:
            break;
        case 12:
        case 9:
            format_.putChar(static_cast<uint8_t>(c));
            break;
        case kFieldBegin:
            readField();
            break;
        default: {
            // A 0 byte alone does not mean the end, since the text may contain one; only together
            // with atEnd does it finish the document.
            if (c == 0 && source_->atEnd()) {
                format_.putChar(TextCode::kEndOfDocument);
                break;
            }
            // A translated value below 27 could be taken for a formatter operation, so it goes in
            // as a literal.
            const uint8_t m = charTable_[c];
            if (m < 27)
                format_.putLiteral(m);
            else
                format_.putChar(m);
            break;
        }
        }
    }
    return format_.endReached() ? -1 : 0;
}

void *makeImportMSWord(trvInputSource *source) { return makeBuiltinImport<ImportMSWord>(source); }

int32_t recognizeWordForDos(trvInputSource *source) { return writeMark(source) == 0 ? 100 : 0; }

int32_t recognizeWrite(trvInputSource *source) { return writeMark(source) > 0 ? 100 : 0; }

void registerMSWordViewers()
{
    trvViewerInfo info;
    fillBuiltinRecord(info, "Microsoft Word for DOS", TypeCode::kWord, trvViewerBuiltIn, makeImportMSWord);
    setBuiltinSignature(info, kSignature, kSignatureLength, 0, kConfidence);
    // Both viewers carry the same signature, so this function is what tells the two formats apart.
    info.recognize = recognizeWordForDos;
    _trvRegisterViewer(&info);

    fillBuiltinRecord(info, "Microsoft Write", TypeCode::kWrite, trvViewerBuiltIn, makeImportMSWord);
    setBuiltinSignature(info, kSignature, kSignatureLength, 0, kConfidence);
    info.recognize = recognizeWrite;
    _trvRegisterViewer(&info);
}

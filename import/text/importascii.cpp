#include "import/text/importascii.h"

#include "io/inputbuffer.h"
#include "objects/strings/casetable.h"

ImportAscii::ImportAscii(InputBuffer *source) : ImportText(source, kPushbackSize) {}

ImportAscii::~ImportAscii() = default;

int ImportAscii::nextByte()
{
    if (source_ == nullptr)
        return -1;
    const int byte = source_->nextByte();
    return byte < 0 ? -1 : static_cast<uint8_t>(oemToAnsiChar(static_cast<char>(byte)));
}

bool ImportAscii::bytesRemain()
{
    return source_ != nullptr && source_->position() < source_->getLength();
}

void ImportAscii::putControl(uint8_t byte)
{
    format_.putLiteral(byte);
}

int ImportAscii::readLine()
{
    if (!bytesRemain()) {
        // Nothing is left to read, but the formatter may still hold input
        // carried over from a broken line, and a document that ended exactly
        // at a line end still needs its end-of-document line (else the line
        // before would be handed out twice).
        if (format_.endReached())
            return -1;
        format_.startLine();
        if (!format_.lineDone())
            format_.putChar(0);
        return format_.endReached() ? -1 : 0;
    }
    format_.startLine();
    while (!format_.lineDone()) {
        const int byte = nextByte();
        if (byte < 0) {
            format_.putChar(0);
            break;
        }
        switch (byte) {
        case 0:
            format_.putChar(' ');
            break;
        case 9:
        case 10:
        case 12:
        case 13:
            format_.putChar(static_cast<uint8_t>(byte));
            break;
        default:
            if (byte < 28)
                putControl(static_cast<uint8_t>(byte));
            else
                format_.putChar(static_cast<uint8_t>(byte));
        }
    }
    return format_.endReached() ? -1 : 0;
}

void ImportAscii::rewind()
{
    pushback_.clear();
    if (source_ != nullptr)
        source_->seek(0);
    format_.reset();
}

ImportAnsi::ImportAnsi(InputBuffer *source) : ImportAscii(source) {}

ImportAnsi::~ImportAnsi() = default;

int ImportAnsi::nextByte()
{
    return source_ == nullptr ? -1 : source_->nextByte();
}

void ImportAnsi::putControl(uint8_t byte)
{
    // The formatter ignores an escape given as a character.
    if (byte == 27)
        format_.putChar(byte);
    else
        format_.putLiteral(byte);
}

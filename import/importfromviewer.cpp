/*
 * Feeds a viewer's text byte by byte into the formatter until it reports a finished line. Bytes of
 * OEM text are converted first, then sorted into control codes, literals and characters. input_
 * points to the same object that ImportText received, and this class does not delete it.
 */
#include "import/importfromviewer.h"

#include "import/inputfromviewer.h"
#include "platform/codepage.h"

ImportFromViewer::ImportFromViewer(InputFromViewer *input, int32_t ansi)
    : ImportText(input, 0), input_(input), ansi_(ansi)
{
}

ImportFromViewer::~ImportFromViewer() = default;

int ImportFromViewer::readLine()
{
    if (input_ == nullptr)
        return -1;
    if (input_->atEnd() && input_->ended())
        return -1;
    format_.startLine();
    while (!format_.lineDone()) {
        char c = static_cast<char>(input_->getc());
        // Bytes below 128 pass unchanged; the cast is needed because a signed char is never 128 or
        // more.
        if (!ansi_ && static_cast<uint8_t>(c) >= 128)
            OemToCharBuffA(&c, &c, 1);
        const uint8_t byte = static_cast<uint8_t>(c);
        if (byte == 0) {
            // A NUL inside the document is a blank; at its end it ends it.
            if (!input_->atEnd() && input_->position() < input_->getLength())
                format_.putChar(' ');
            else
                format_.putControl(TextCode::kEndOfDocument);
        } else if (byte == 9 || byte == 10 || byte == 12 || byte == 13) {
            format_.putControl(byte);
        } else if (byte < 27) {
            format_.putLiteral(byte);
        } else {
            format_.putChar(byte);
        }
    }
    return format_.endReached() ? -1 : 0;
}

void ImportFromViewer::rewind()
{
    if (input_ != nullptr)
        input_->rewind();
    format_.reset();
}

int ImportFromViewer::getPosition(ImportPosition &position)
{
    ImportText::getPosition(position);
    return -1;
}

void ImportFromViewer::setPosition(const ImportPosition &position)
{
    rewind();
    // Counters are restored only for the start of the input. The stored line count is one higher
    // than the formatter's, so 5 becomes 4.
    if (position.pointer == 0)
        format_.setCounters(position.page, position.line, position.lineCount > 0 ? position.lineCount - 1 : 0,
                            position.wordCount);
}

int32_t ImportFromViewer::progress() { return input_ != nullptr ? input_->progress() : 1; }

int32_t ImportFromViewer::control(int32_t code, int32_t a, int32_t b)
{
    if (code == 17 && input_ != nullptr) {
        ImportPosition position;
        // The offset travels as a signed argument and is turned back into an unsigned one here.
        position.pointer = static_cast<uint32_t>(a);
        format_.reset();
        return input_->control(code, position);
    }
    return ImportText::control(code, a, b);
}

/*
 * Keeps a drawn flag for each line of a page and blanks the lines without one. Drawing sets no
 * flag here: markLine has to be called while the line index still names the drawn line.
 */
#include "objects/status/textdrawbuf.h"

#include <cstring>

TextDrawBuf::TextDrawBuf() : lineCount_(kDefaultLineCount) { clearMarks(); }

TextDrawBuf::~TextDrawBuf() = default;

void TextDrawBuf::showPage() {}

int32_t TextDrawBuf::canShow() { return 1; }

void TextDrawBuf::markLine() {
    const int32_t line = lineIndex();
    if (line >= 0 && line < kMarkCount) marks_[line] = 1;
}

void TextDrawBuf::clearMarks() { std::memset(marks_, 0, sizeof marks_); }

bool TextDrawBuf::isMarked(int32_t line) const {
    return line >= 0 && line < kMarkCount && marks_[line] != 0;
}

void TextDrawBuf::fillBlankLines() {
    for (int32_t line = 0; line < lineCount_ && line < kMarkCount; ++line) {
        if (marks_[line] != 0) continue;
        setLineIndex(line);
        // drawLine pads the blank to the full width and passes the line to the derived output.
        drawLine(" ");
    }
}

void TextDrawBuf::setLineCount(int32_t count) {
    if (count < 0) count = 0;
    if (count > kMarkCount) count = kMarkCount;
    lineCount_ = count;
}

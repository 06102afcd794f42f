/*
 * Builds one line of attributed text in data_ as length-prefixed runs and walks them for reading
 * or overwriting. beginRun writes a header, addText appends behind it, and closeRun fixes the
 * length and terminator; the other adding methods go through addText. used_ counts headers and
 * terminators too, while textLength_ counts characters only, which is why padding measures with
 * the latter. drawLine goes through the whole cycle, from reset to the virtual output.
 */
#include "objects/status/textdrawbase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The drawing attributes shared by every line of the process.
uint8_t gAttributes[TextDrawBase::kAttributeCount] = {
    0x17, 0x1E, 0x1A, 0x1C, 0x70, 0x2E, 0x2E, 0x70, 0x70,
};

}  // namespace

TextDrawBase::TextDrawBase()
    : used_(0), openRun_(-1), attribute_(gAttributes[1]), lineIndex_(0), width_(80),
      textLength_(0) {
    std::memset(data_, 0, sizeof data_);
    reset();
}

TextDrawBase::~TextDrawBase() = default;

void TextDrawBase::output() { closeRun(); }

void TextDrawBase::useAttribute(int32_t index) {
    // The value is copied into the run, so a later setAttributeValue does not recolour text
    // already added.
    if (index >= 0 && index < kAttributeCount) setAttribute(gAttributes[index]);
}

void TextDrawBase::setAttributeValue(int32_t index, uint8_t value) {
    if (index >= 0 && index < kAttributeCount) gAttributes[index] = value;
}

uint8_t TextDrawBase::attributeValue(int32_t index) {
    return index >= 0 && index < kAttributeCount ? gAttributes[index] : 0;
}

void TextDrawBase::setAttribute(uint8_t value) {
    if (value != attribute_) beginRun(value);
}

void TextDrawBase::reset() {
    used_ = 0;
    textLength_ = 0;
    // This must precede beginRun: its closeRun would otherwise measure the old run against a used_
    // of 0 and write a wrong length.
    openRun_ = -1;
    beginRun(attribute_);
}

void TextDrawBase::beginRun(uint8_t attribute) {
    // Closing first gives back the header of an empty run, so several attribute changes in a row
    // without text take no space.
    closeRun();
    attribute_ = attribute;
    if (used_ + 2 > kMaxUsed) return;   // no room for another run header
    data_[used_] = 0;
    data_[used_ + 1] = attribute;
    openRun_ = used_;
    used_ += 2;
}

void TextDrawBase::closeRun() {
    if (openRun_ < 0) return;
    const int32_t length = used_ - openRun_ - 2;
    if (length == 0) {
        used_ = openRun_;
    } else {
        data_[openRun_] = static_cast<uint8_t>(length);
        // An open run ends at byte 511 at the latest, so used_ reaches at most 512 here.
        data_[used_++] = 0;
    }
    openRun_ = -1;
}

int32_t TextDrawBase::addText(const char *bytes, int32_t count) {
    if (bytes == nullptr || count < 0) count = 0;
    if (count > kMaxRunText) count = kMaxRunText;
    if (openRun_ < 0) {
        beginRun(attribute_);
        if (openRun_ < 0) return used_ > kMaxUsed ? -1 : 0;
    }
    int32_t added = 0;
    // Adding 100 bytes to a first run that holds 200: 55 bytes fill it to 255, its terminator goes
    // to offset 257, and a new run at offset 258 takes the other 45.
    while (count > 0) {
        const int32_t runText = used_ - openRun_ - 2;
        if (runText >= kMaxRunText) {
            // The length byte is full: go on in a fresh run of the same kind.
            const uint8_t kind = data_[openRun_ + 1];
            closeRun();
            beginRun(kind);
            if (openRun_ < 0) break;
            continue;
        }
        int32_t n = count;
        if (n > kMaxUsed - used_) n = kMaxUsed - used_;
        if (n > kMaxRunText - runText) n = kMaxRunText - runText;
        if (n <= 0) break;
        std::memcpy(data_ + used_, bytes + added, static_cast<size_t>(n));
        used_ += n;
        textLength_ += n;
        // The length byte is kept current while the run is open, so a walk finds this text before
        // closeRun.
        data_[openRun_] = static_cast<uint8_t>(runText + n);
        added += n;
        count -= n;
    }
    return added;
}

int32_t TextDrawBase::addString(const char *text) {
    if (text == nullptr) return 0;
    return addText(text, static_cast<int32_t>(std::strlen(text)));
}

int32_t TextDrawBase::addRepeated(char c, int32_t count) {
    if (count < 1) return 0;
    if (count > kMaxRunText) count = kMaxRunText;
    char block[kMaxRunText];
    std::memset(block, c, static_cast<size_t>(count));
    return addText(block, count);
}

int32_t TextDrawBase::padTo(int32_t column) {
    const int32_t limit = column < width_ ? column : width_;
    if (textLength_ >= limit) return 0;
    const int32_t added = addRepeated(' ', limit - textLength_);
    return added > 0 ? added : 0;
}

int32_t TextDrawBase::overwriteAt(const char *text, int32_t column) {
    if (openRun_ < 0) beginRun(attribute_);
    if (openRun_ >= 0) data_[openRun_] = static_cast<uint8_t>(used_ - openRun_ - 2);
    if (column < 0 || text == nullptr) return 0;

    const int32_t length = static_cast<int32_t>(std::strlen(text));
    int32_t placed = 0;
    int32_t runColumn = 0;   // column of the current run's first character
    // With runs "abc" and "def", writing "XYZ" at column 2 puts X into the first run and YZ into
    // the second, giving "abX" and "YZf". Each run keeps its length and attribute.
    for (const uint8_t *run = firstRun(); run != nullptr && placed < length;
         run = nextRun(run)) {
        const int32_t runChars = runLength(run);
        if (column < runColumn + runChars) {
            const int32_t start = column - runColumn;
            int32_t n = runChars - start;
            if (n > length - placed) n = length - placed;
            uint8_t *target = data_ + (run - data_) + 2 + start;
            std::memcpy(target, text + placed, static_cast<size_t>(n));
            placed += n;
            column += n;
        }
        runColumn += runChars;
    }
    // The rest goes directly behind the last character; no blanks are added when column lies
    // beyond the text.
    if (placed < length) {
        closeRun();
        beginRun(attribute_);
        const int32_t added = addString(text + placed);
        if (added > 0) placed += added;
    }
    return placed;
}

const uint8_t *TextDrawBase::validRun(int32_t offset) const {
    // An open run without text starts at used_ - 2, and the end of a closed line is used_ itself;
    // both give null.
    return offset < used_ - 2 ? data_ + offset : nullptr;
}

const uint8_t *TextDrawBase::firstRun() const { return validRun(0); }

const uint8_t *TextDrawBase::nextRun(const uint8_t *run) const {
    if (run == nullptr) return nullptr;
    // The step is the text plus 3 bytes, two of header and one terminator: a run of 5 characters
    // at offset 0 is followed by one at offset 8.
    return validRun(static_cast<int32_t>(run - data_) + run[0] + 3);
}

int32_t TextDrawBase::drawLine(const char *text) {
    reset();
    addString(text);
    padToWidth();
    output();
    // A short text in a line of width 80 gives 83 if output leaves the run closed: 2 header bytes,
    // 80 columns and the terminator.
    return used_;
}

int32_t TextDrawBase::drawText(const char *text) {
    reset();
    const char *newline = text != nullptr ? std::strchr(text, '\n') : nullptr;
    if (newline != nullptr) {
        addText(text, static_cast<int32_t>(newline - text));
        padToWidth();
        output();
        // Only the header of a new empty run remains, so the result is 2 in this branch.
        reset();
    } else {
        addString(text);
    }
    return used_;
}

int32_t TextDrawBase::printLine(const char *format, ...) {
    char line[kPrintLineSize];
    line[0] = '\0';
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    drawText(line);
    // Measured after the cut, so the result is at most 255.
    return static_cast<int32_t>(std::strlen(line));
}

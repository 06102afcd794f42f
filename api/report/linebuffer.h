// LineBuffer: the last lines a search report read, in a ring of fixed
// capacity, so that a passage in paragraph mode can begin some paragraphs
// before the hit's line. Each line carries the paragraph stamp its reader
// gave it (TextLine::spare).
#ifndef API_REPORT_LINEBUFFER_H
#define API_REPORT_LINEBUFFER_H

#include "import/textline.h"

#include <cstdint>
#include <vector>

class LineBuffer {
public:
    // REQUIRES: capacity >= 1.
    explicit LineBuffer(int32_t capacity);

    // The line goes into the next free slot, or over the oldest when the
    // ring is full.
    void add(const TextLine &line);
    // The index (from the oldest) of the first line stamped with paragraph
    // p whose text is not blank; -1 when none.
    int32_t findParagraph(int32_t p) const;
    int32_t count() const { return count_; }
    // REQUIRES: 0 <= i < count(); counted from the oldest.
    const TextLine &get(int32_t i) const;
    void clear();

private:
    std::vector<TextLine> lines_;
    int32_t count_ = 0;
    int32_t oldest_ = 0;
};

// True when the line shows any character but blanks.
bool lineHasText(const TextLine &line);

#endif

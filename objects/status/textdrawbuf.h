// TextDrawBuf: a drawing line that belongs to a page of 20 lines, with a
// flag per line telling whether it has been drawn, so that a display can
// blank the lines nothing was drawn on. Where the lines go is left to the
// derived class (output()).
#ifndef OBJECTS_TEXTDRAWBUF_H
#define OBJECTS_TEXTDRAWBUF_H

#include <cstdint>

#include "objects/status/textdrawbase.h"

class TextDrawBuf : public TextDrawBase {
public:
    static constexpr int32_t kMarkCount = 80;
    static constexpr int32_t kDefaultLineCount = 20;

    TextDrawBuf();
    ~TextDrawBuf() override;

    void output() override = 0;

    // Hooks for a display that shows the page: showPage does nothing here,
    // canShow answers 1 (the page may be drawn). Nothing in the engine
    // depends on what a derived display makes of them.
    virtual void showPage();
    virtual int32_t canShow();

    // Sets the drawn flag of the current line index (ignored outside 0-79).
    void markLine();
    void clearMarks();
    bool isMarked(int32_t line) const;   // false outside 0-79
    // Draws a single blank on every line below the line count whose flag is
    // clear; the line index is left at the last line drawn.
    void fillBlankLines();

    int32_t lineCount() const { return lineCount_; }
    // Lines on the page, 0 to 80 (clamped).
    void setLineCount(int32_t count);

private:
    int32_t lineCount_;
    uint8_t marks_[kMarkCount];
};

#endif
